// Days are local calendar dates of the machine's time zone.

function pad(n: number, width: number): string {
  return String(n).padStart(width, '0');
}

/** The local calendar day of an instant, as YYYY-MM-DD. */
export function localDateKey(instant: Date | number | string): string {
  const d = instant instanceof Date ? instant : new Date(instant);
  return `${pad(d.getFullYear(), 4)}-${pad(d.getMonth() + 1, 2)}-${pad(d.getDate(), 2)}`;
}
