// The fixed choices of the setup screen and the words shown with them.
import type { FontId, ModeId, PenaltyId, SoundId, ThemeId } from '../session/config';

export const WORD_GOAL_PRESETS = [250, 500, 750, 1000, 1500, 2000] as const;
export const TIME_LIMIT_PRESETS = [5, 10, 15, 20, 25, 30, 45, 60] as const;

export interface SliderRange {
  min: number;
  max: number;
  step: number;
}

export const WORD_GOAL_RANGE: SliderRange = { min: 100, max: 5000, step: 50 };
export const TIME_LIMIT_RANGE: SliderRange = { min: 5, max: 120, step: 5 };
export const GRACE_RANGE: SliderRange = { min: 5, max: 40, step: 1 };
export const FONT_SIZE_RANGE: SliderRange = { min: 12, max: 24, step: 1 };

export const MODES: readonly { id: ModeId; label: string; description: string }[] = [
  { id: 'zen', label: 'Zen', description: 'No penalties. Just you and the words.' },
  { id: 'pressure', label: 'Pressure', description: 'A penalty hits if you stop typing.' },
  { id: 'kamikaze', label: 'Kamikaze', description: 'Text gets deleted if you stop typing.' },
];

export const PENALTIES: readonly { id: PenaltyId; label: string; description: string }[] = [
  { id: 'red', label: 'Red screen', description: 'Edges turn red.' },
  { id: 'shake', label: 'Shake', description: 'Screen trembles.' },
  { id: 'blackout', label: 'Blackout', description: 'TV flicker then black.' },
  { id: 'glitch', label: 'Glitch', description: 'No signal static.' },
  { id: 'bugs', label: 'Bugs', description: 'Insects fall down.' },
];

export const SOUNDS: readonly { id: SoundId; label: string; description: string }[] = [
  { id: 'none', label: 'None', description: 'Silent.' },
  { id: 'tick', label: 'Tick', description: 'Clock tick, faster.' },
  { id: 'alarm', label: 'Alarm', description: 'Beep on danger.' },
  { id: 'static', label: 'Static', description: 'TV noise.' },
];

/** Sepia's swatch is its page background; the card surface would be too close to light's. */
export const THEMES: readonly { id: ThemeId; label: string; swatch: string }[] = [
  { id: 'light', label: 'Light', swatch: '#FFFFFF' },
  { id: 'dark', label: 'Dark', swatch: '#1E1D1B' },
  { id: 'sepia', label: 'Sepia', swatch: '#F2EAD3' },
  { id: 'forest', label: 'Forest', swatch: '#182018' },
];

export const FONTS: readonly { id: FontId; label: string; font: string }[] = [
  { id: 'sans', label: 'Sans-serif', font: 'var(--font-sans)' },
  { id: 'serif', label: 'Serif', font: 'Georgia, serif' },
  { id: 'mono', label: 'Mono', font: 'Consolas, monospace' },
];

export type OptionMember = 'allowPause' | 'autoSave';

export const OPTIONS: readonly { member: OptionMember; label: string }[] = [
  { member: 'allowPause', label: 'Allow pause' },
  { member: 'autoSave', label: 'Auto-save' },
];

export const PREVIEW_TEXT = 'The cursor blinks. The fingers wait. Begin.';

const PREVIEW_CLASSES: Partial<Record<string, string>> = { red: 'prevRed', blackout: 'prevDark', glitch: 'prevGlitch' };

export function penaltyPreviewClass(id: string): string | undefined {
  return Object.hasOwn(PREVIEW_CLASSES, id) ? PREVIEW_CLASSES[id] : undefined;
}
