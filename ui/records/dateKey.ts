// Days are local calendar dates of the machine's time zone.

function pad(n: number, width: number): string {
  return String(n).padStart(width, '0');
}

/** A calendar date as YYYY-MM-DD; `month` counts from 0, as Date's does. */
export function dateKey(year: number, month: number, day: number): string {
  return `${pad(year, 4)}-${pad(month + 1, 2)}-${pad(day, 2)}`;
}

/** The local calendar day of an instant, as YYYY-MM-DD. */
export function localDateKey(instant: Date | number | string): string {
  const d = instant instanceof Date ? instant : new Date(instant);
  return dateKey(d.getFullYear(), d.getMonth(), d.getDate());
}
