// What the summary derives from the ended session's record. The record's own configuration
// counts here (the settings the session ran with), not the store's current one.
import { formatDuration } from '../session/format';
import type { PaceSample, SessionRecord } from '../session/sessionRecord';

export type DetailRow = readonly [label: string, value: string];

export function detailRows(record: SessionRecord): DetailRow[] {
  const { config } = record;
  const rows: DetailRow[] = [
    ['Duration', formatDuration(record.durationSec)],
    ['Characters', record.charCount.toLocaleString()],
    ['Mode', String(config.mode)],
    ['Word goal', `${config.wordGoal} words`],
    ['Time limit', `${config.timeLimit} min`],
    ['Grace period', `${config.gracePeriod}s`],
  ];
  // Kamikaze deletes words instead of showing a penalty effect.
  if (config.mode !== 'kamikaze') rows.push(['Penalty', String(config.penaltyStyle)]);
  return rows;
}

export function goalReached(record: SessionRecord): boolean {
  return record.wordCount >= record.config.wordGoal;
}

/** At least 1, so that a session of idle slices draws empty bars rather than dividing by 0. */
export function paceMaximum(samples: readonly PaceSample[]): number {
  return Math.max(1, ...samples.map((sample) => sample.wpm));
}

export function paceWidth(wpm: number, maximum: number): string {
  return `${Math.round((wpm / maximum) * 100)}%`;
}
