// The Markdown-style export: a heading with the title, an italic count line, then the
// paragraphs with the bold and italic of their direct children. Text is written as typed,
// without escaping; only hard line breaks and code fences get the marks they need so that a
// Markdown reader shows the writer's words the way the editor did.
import { formatDuration } from '../session/format';
import { exportBlocks, inlineParts, LINE_BREAK, type ExportBlock, type Piece } from './exportBlocks';

const DELIMITERS: Record<string, string> = { strong: '**', em: '*' };

// A backslash before the line end is the hard line break every CommonMark reader keeps;
// trailing blanks would do the same but vanish in most editors.
const HARD_BREAK = '\\\n';

export function buildMarkdown(body: Element, title: string, wordCount: number, durationSec: number): string {
  return `# ${title}\n\n_${wordCount} words · ${formatDuration(durationSec)}_\n\n${buildMdBody(body)}`;
}

export function buildMdBody(body: Element): string {
  return exportBlocks(body).map(blockText).join('\n\n');
}

function blockText(block: ExportBlock): string {
  switch (block.kind) {
    case 'paragraph':
      return inlineText(block.element, HARD_BREAK);
    case 'heading': {
      // A heading line cannot hold a line break; a blank keeps the words on both sides apart.
      const text = inlineText(block.element, ' ');
      return '#'.repeat(block.level) + (text === '' ? '' : ` ${text}`);
    }
    case 'code':
      return fencedBlock(block.text, block.language);
  }
}

function inlineText(element: Element, lineBreak: string): string {
  const pieces: Piece[] = inlineParts(element).flatMap(({ element: tag, pieces }) => {
    const delimiter = tag === null ? undefined : DELIMITERS[tag];
    return delimiter ? delimit(pieces, delimiter) : pieces;
  });
  // A break with nothing after it ends the block anyway, and a trailing backslash would show.
  let end = pieces.length;
  while (end > 0 && (pieces[end - 1] === LINE_BREAK || pieces[end - 1] === '')) end--;
  return pieces.slice(0, end).map((piece) => (piece === LINE_BREAK ? lineBreak : piece)).join('');
}

/** Marks each line of a formatted run on its own: emphasis may not open or close at a break. */
function delimit(pieces: Piece[], delimiter: string): Piece[] {
  const lines: string[] = [''];
  for (const piece of pieces) {
    if (piece === LINE_BREAK) lines.push('');
    else lines[lines.length - 1] += piece;
  }
  return lines.flatMap((line, index): Piece[] => {
    const marked = line === '' && lines.length > 1 ? [] : [delimiter + line + delimiter];
    return index === 0 ? marked : [LINE_BREAK, ...marked];
  });
}

/** The fence outgrows any run of backticks in the code, so the code cannot close it early. */
function fencedBlock(text: string, language: string): string {
  const longestRun = Math.max(0, ...(text.match(/`+/g) ?? []).map((run) => run.length));
  const fence = '`'.repeat(Math.max(3, longestRun + 1));
  const info = language.includes('`') ? '' : language;
  return text === '' ? `${fence}${info}\n${fence}` : `${fence}${info}\n${text}\n${fence}`;
}
