// Writes of the autosave file. One file never has two writes in flight: content handed in while
// a write runs waits, and only the newest waiting content is written next, so a slow write can
// neither be overtaken by an older one nor overwrite a newer one.
import { APPDATA_BASE_DIR, loadFileService } from './services';

export function autosavePath(sessionId: string): string {
  return `quillstreak/autosave_${sessionId}.txt`;
}

interface Lane {
  waiting: string | undefined;
  drained: Promise<void>;
}

const lanes = new Map<string, Lane>();

async function writeOnce(path: string, content: string): Promise<void> {
  try {
    const files = await loadFileService();
    await files.mkdir('quillstreak', { baseDir: APPDATA_BASE_DIR, recursive: true }).catch(() => undefined);
    await files.writeTextFile(path, content, { baseDir: APPDATA_BASE_DIR });
  } catch (error) {
    // The one place autosave failures end: no retry, no fallback copy, nothing shown.
    console.warn('[useAutoSave] write failed:', error);
  }
}

async function drain(path: string, lane: Lane): Promise<void> {
  while (lane.waiting !== undefined) {
    const content = lane.waiting;
    lane.waiting = undefined;
    await writeOnce(path, content);
  }
  lanes.delete(path);
}

/** Resolves when this content, or a newer one that replaced it, has been written or has failed. */
export function writeAutosave(path: string, content: string): Promise<void> {
  const lane = lanes.get(path);
  if (lane) {
    lane.waiting = content;
    return lane.drained;
  }
  const fresh: Lane = { waiting: content, drained: Promise.resolve() };
  lanes.set(path, fresh);
  fresh.drained = drain(path, fresh);
  return fresh.drained;
}
