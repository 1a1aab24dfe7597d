// Writes of the autosave file go through the one write serialiser: one file never has two
// writes in flight, and only the newest waiting content is written next, so a slow write can
// neither be overtaken by an older one nor overwrite a newer one.
import { writeFile } from './fileStore';

/** Resolves when this content, or a newer one that replaced it, has been written or has failed. */
export async function writeAutosave(path: string, content: string): Promise<void> {
  try {
    await writeFile(path, content);
  } catch (error) {
    // The one place autosave failures end: no retry, no fallback copy, nothing shown.
    console.warn('[useAutoSave] write failed:', error);
  }
}
