// The word-processing export: the title as a Heading 1, a grey count line, then one paragraph
// per paragraph of the text (and per heading, and per line of a code block). Runs carry their
// font and size themselves; the document defaults stay empty so that the title and the count
// line take whatever the reading application uses by default.
import { Document, HeadingLevel, Packer, PageOrientation, Paragraph, TextRun, type IRunOptions } from 'docx';
import { formatDuration } from '../session/format';
import { exportBlocks, inlineParts, LINE_BREAK, type ExportBlock } from './exportBlocks';

type RunLook = Pick<IRunOptions, 'font' | 'size' | 'bold' | 'italics'>;

const BODY_LOOK: RunLook = { font: 'Calibri', size: 24 };
const CODE_LOOK: RunLook = { font: 'Courier New', size: 24 };
// A paragraph with no run at all would collapse; this one stands as an empty line.
const EMPTY_RUN_LOOK: RunLook = { size: 24 };

const HEADINGS = [
  HeadingLevel.HEADING_1,
  HeadingLevel.HEADING_2,
  HeadingLevel.HEADING_3,
  HeadingLevel.HEADING_4,
  HeadingLevel.HEADING_5,
  HeadingLevel.HEADING_6,
] as const;

export function buildDocxParagraphs(body: Element, title: string, wordCount: number, durationSec: number, mode: unknown): Paragraph[] {
  return [
    new Paragraph({ style: 'Heading1', spacing: { after: 300 }, children: [new TextRun(title)] }),
    new Paragraph({
      spacing: { after: 600 },
      children: [new TextRun({ text: `${wordCount} words · ${formatDuration(durationSec)} · ${String(mode)}`, color: '888888', size: 20 })],
    }),
    ...exportBlocks(body).flatMap(blockParagraphs),
  ];
}

function blockParagraphs(block: ExportBlock): Paragraph[] {
  switch (block.kind) {
    case 'paragraph': {
      const runs = inlineRuns(block.element, BODY_LOOK, true);
      return [new Paragraph({ spacing: { after: 200 }, children: runs.length ? runs : [new TextRun({ text: '', ...EMPTY_RUN_LOOK })] })];
    }
    case 'heading':
      // The heading style gives the look; runs only add the bold or italics that were typed.
      return [new Paragraph({ heading: HEADINGS[block.level - 1], spacing: { after: 200 }, children: inlineRuns(block.element, {}, false) })];
    case 'code': {
      const lines = block.text.split('\n');
      return lines.map((line, index) => new Paragraph({
        spacing: { after: index === lines.length - 1 ? 200 : 0 },
        children: [line === '' ? new TextRun({ text: '', ...EMPTY_RUN_LOOK }) : new TextRun({ text: line, ...CODE_LOOK })],
      }));
    }
  }
}

/**
 * In body paragraphs an element's run states bold and italics either way, so that only the
 * outer formatting counts; text nodes carry neither.
 */
function inlineRuns(element: Element, look: RunLook, stateMarks: boolean): TextRun[] {
  const runs: TextRun[] = [];
  for (const { element: tag, pieces } of inlineParts(element)) {
    const marks: RunLook = tag === null || tag === 'br' ? {}
      : stateMarks ? { bold: tag === 'strong', italics: tag === 'em' }
      : { ...(tag === 'strong' && { bold: true }), ...(tag === 'em' && { italics: true }) };
    for (const piece of pieces) {
      if (piece === LINE_BREAK) runs.push(new TextRun({ break: 1, ...look, ...marks }));
      else if (piece !== '') runs.push(new TextRun({ text: piece, ...look, ...marks }));
    }
  }
  return runs;
}

export function buildDocxDocument(paragraphs: Paragraph[]): Document {
  return new Document({
    creator: 'Un-named',
    lastModifiedBy: 'Un-named',
    revision: 1,
    compatibility: { version: 15 },
    styles: { default: { heading1: { run: { color: '2E74B5', size: 32 } } } },
    sections: [{
      properties: {
        page: {
          size: { width: 11906, height: 16838, orientation: PageOrientation.PORTRAIT },
          margin: { top: 1440, right: 1440, bottom: 1440, left: 1440, header: 708, footer: 708, gutter: 0 },
        },
        grid: { linePitch: 360 },
      },
      children: paragraphs,
    }],
  });
}

export async function packDocx(document: Document): Promise<Uint8Array<ArrayBuffer>> {
  return new Uint8Array(await Packer.toArrayBuffer(document));
}
