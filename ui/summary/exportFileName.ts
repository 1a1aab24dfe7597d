import { localDateKey } from '../records/dateKey';

export type ExportFormat = 'txt' | 'md' | 'docx';

const NAME_LENGTH = 40;

/**
 * A file name that every file system accepts: ASCII letters and digits only, the start date
 * keeping exports of the same title apart. The date is the local day of the start, so a session
 * begun late at night and exported next morning keeps the day it was written on.
 */
export function exportFileName(title: string, createdAt: string, format: ExportFormat): string {
  let base = title.toLowerCase().replace(/[^a-z0-9]+/g, '_');
  if (base.startsWith('_')) base = base.slice(1);
  if (base.endsWith('_')) base = base.slice(0, -1);
  // Cut after the trim: a cut that ends on a word gap keeps its "_".
  base = base.slice(0, NAME_LENGTH) || 'session';
  return `${base}_${localDateKey(createdAt)}.${format}`;
}
