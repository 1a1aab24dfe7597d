// Builds the whole file of an export in memory, before anything is shown or written. The
// word-processing writer is a chunk of its own, fetched at the first .docx export.
import type { SessionRecord } from '../session/sessionRecord';
import { exportFileName, type ExportFormat } from './exportFileName';
import { buildMarkdown } from './exportMarkdown';
import { buildPlainText } from './exportPlainText';

export interface ExportFile {
  name: string;
  mediaType: string;
  bytes: Uint8Array<ArrayBuffer>;
}

const DOCX_MEDIA_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

/** The editor's HTML read as a complete document, as the web view's own parser reads it. */
export function parseBody(html: string): HTMLElement {
  return new DOMParser().parseFromString(html, 'text/html').body;
}

export async function buildExportFile(format: ExportFormat, record: SessionRecord, title: string): Promise<ExportFile> {
  const name = exportFileName(title, record.createdAt, format);
  const body = parseBody(record.text);
  switch (format) {
    case 'txt':
      return { name, mediaType: 'text/plain', bytes: utf8(buildPlainText(body)) };
    case 'md':
      return { name, mediaType: 'text/plain', bytes: utf8(buildMarkdown(body, title, record.wordCount, record.durationSec)) };
    case 'docx': {
      const { buildDocxDocument, buildDocxParagraphs, packDocx } = await import('./exportDocx');
      const paragraphs = buildDocxParagraphs(body, title, record.wordCount, record.durationSec, record.config.mode);
      return { name, mediaType: DOCX_MEDIA_TYPE, bytes: await packDocx(buildDocxDocument(paragraphs)) };
    }
  }
}

function utf8(text: string): Uint8Array<ArrayBuffer> {
  return new TextEncoder().encode(text);
}
