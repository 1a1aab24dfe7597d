// An export never fails towards its caller: every failure is logged here and answered as
// "failed", so the button can say that the file was not written; a cancelled dialog ends it
// without a word.
import { insideHost } from '../storage/hostBridge';
import { loadDialogService, loadFileService } from '../storage/services';
import { useAppStore } from '../shell/store';
import { buildExportFile, type ExportFile } from './exportFile';
import type { ExportFormat } from './exportFileName';
import { titleOrUntitled } from './sessionTitle';

export type ExportOutcome = 'written' | 'cancelled' | 'downloaded' | 'failed';

export async function exportSession(format: ExportFormat): Promise<ExportOutcome> {
  try {
    // Read before the first wait: a title edited while the file is built belongs to the next export.
    const { config, completedSession } = useAppStore.getState();
    if (!completedSession) throw new Error('there is no ended session to export');
    const file = await buildExportFile(format, completedSession, titleOrUntitled(config.sessionTitle));
    if (insideHost()) return await saveThroughHost(file, format);
    download(file);
    return 'downloaded';
  } catch (error) {
    console.error('Export failed:', error);
    return 'failed';
  }
}

async function saveThroughHost(file: ExportFile, format: ExportFormat): Promise<ExportOutcome> {
  const dialog = await loadDialogService();
  const files = await loadFileService();
  const path = await dialog.save({ defaultPath: file.name, filters: [{ name: format.toUpperCase(), extensions: [format] }] });
  if (!path) return 'cancelled';
  await files.writeFile(path, file.bytes);
  return 'written';
}

function download(file: ExportFile): void {
  const url = URL.createObjectURL(new Blob([file.bytes], { type: file.mediaType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = file.name;
  link.click();
  URL.revokeObjectURL(url);
}
