// The service wrappers are separate chunks of the build, fetched only when first needed. A chunk
// that fails to load is not remembered as failed: the next operation tries again.

/** The base-folder code of the application-data folder, the only one the page uses. */
export const APPDATA_BASE_DIR = 14;

export type FileService = typeof import('./fileService');
export type DialogService = typeof import('./dialogService');

interface Loader<T> {
  (): Promise<T>;
  /** The chunk once it has loaded, so that a caller can send its request without a turn of waiting. */
  loaded: () => T | undefined;
}

function loadOnce<T>(load: () => Promise<T>): Loader<T> {
  let loading: Promise<T> | undefined;
  let loaded: T | undefined;
  const loader = () => {
    loading ??= load().then(
      (chunk) => (loaded = chunk),
      (error: unknown) => {
        loading = undefined;
        throw error;
      },
    );
    return loading;
  };
  return Object.assign(loader, { loaded: () => loaded });
}

export const loadFileService: Loader<FileService> = loadOnce(() => import('./fileService'));
export const loadDialogService: Loader<DialogService> = loadOnce(() => import('./dialogService'));
