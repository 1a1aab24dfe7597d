// Page-side wrapper of the host's save dialog. Loaded on first use as a chunk of its own
// (see services.ts); nothing else in the page may import it statically.
import { invoke } from './hostBridge';

export interface FileFilter {
  name: string;
  extensions: string[];
}

/** Resolves with the chosen absolute path, or null when the user cancels. */
export async function save(options: { defaultPath: string; filters: FileFilter[] }): Promise<string | null> {
  const chosen = await invoke<string | null>('plugin:dialog|save', {
    options: { defaultPath: options.defaultPath, filters: options.filters },
  });
  return chosen ?? null;
}
