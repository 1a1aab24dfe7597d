// The numbers of the danger sounds, as functions of the raw danger progress.

/** Below this change the looping sounds are left alone, so they are not retuned every frame. */
export const SIGNIFICANT_STEP = 0.015;

export function isSignificant(progress: number, remembered: number): boolean {
  return Math.abs(progress - remembered) >= SIGNIFICANT_STEP || progress >= 1;
}

/** Silent up to 0.1, then swelling with the square of the remaining way. */
export function staticGain(progress: number): number {
  if (progress < 0.1) return 0;
  const t = (progress - 0.1) / 0.9;
  return t * t * 0.4;
}

export const ALARM_FROM = 0.1;
export const alarmRate = (progress: number) => 0.5 + 0.5 * progress;
export const alarmStartGain = (progress: number) => 0.05 + 0.7 * progress;
export const alarmTargetGain = (progress: number) => 0.1 + 0.7 * progress;

export const TICK_FROM = 0.15;
export const tickRate = (progress: number) => 0.7 + 0.4 * progress;
export const tickGain = (progress: number) => 0.2 + 0.6 * progress;

/** From one beat every 2 s at the start of ticking to one every 120 ms at full danger. */
export function tickGapMs(progress: number): number {
  return Math.round(2000 - Math.max(0, (progress - TICK_FROM) / (1 - TICK_FROM)) * 1880);
}

export const STATIC_GLIDE_S = 0.3;
export const ALARM_GLIDE_S = 0.5;
export const NOISE_SECONDS = 2;
