// The service wrappers are separate chunks of the build, fetched only when first needed. A chunk
// that fails to load is not remembered as failed: the next operation tries again.

/** The base-folder code of the application-data folder, the only one the page uses. */
export const APPDATA_BASE_DIR = 14;

export type FileService = typeof import('./fileService');
export type DialogService = typeof import('./dialogService');

function loadOnce<T>(load: () => Promise<T>): () => Promise<T> {
  let loading: Promise<T> | undefined;
  return () => {
    loading ??= load().catch((error: unknown) => {
      loading = undefined;
      throw error;
    });
    return loading;
  };
}

export const loadFileService: () => Promise<FileService> = loadOnce(() => import('./fileService'));
export const loadDialogService: () => Promise<DialogService> = loadOnce(() => import('./dialogService'));
