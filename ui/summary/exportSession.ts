// An export never reports back: the buttons that start it show nothing, so every failure is
// logged here and swallowed, and a cancelled dialog ends it without a word.
import { insideHost } from '../storage/hostBridge';
import { loadDialogService, loadFileService } from '../storage/services';
import { useAppStore } from '../shell/store';
import { buildExportFile, type ExportFile } from './exportFile';
import type { ExportFormat } from './exportFileName';
import { titleOrUntitled } from './sessionTitle';

export async function exportSession(format: ExportFormat): Promise<void> {
  try {
    // Read before the first wait: a title edited while the file is built belongs to the next export.
    const { config, completedSession } = useAppStore.getState();
    if (!completedSession) throw new Error('there is no ended session to export');
    const file = await buildExportFile(format, completedSession, titleOrUntitled(config.sessionTitle));
    if (insideHost()) await saveThroughHost(file, format);
    else download(file);
  } catch (error) {
    console.error('Export failed:', error);
  }
}

async function saveThroughHost(file: ExportFile, format: ExportFormat): Promise<void> {
  const dialog = await loadDialogService();
  const files = await loadFileService();
  const path = await dialog.save({ defaultPath: file.name, filters: [{ name: format.toUpperCase(), extensions: [format] }] });
  if (!path) return;
  await files.writeFile(path, file.bytes);
}

function download(file: ExportFile): void {
  const url = URL.createObjectURL(new Blob([file.bytes], { type: file.mediaType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = file.name;
  link.click();
  URL.revokeObjectURL(url);
}
