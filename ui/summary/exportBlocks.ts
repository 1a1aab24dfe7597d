// What the Markdown and document exports take from the editor's HTML: every paragraph at any
// depth (those of list items and quotations too, without bullets or quote signs), every
// heading and every code block, in document order. Inline content is read from the block's
// direct children only, so nested formatting keeps the outer element's marks alone.

const TEXT_NODE = 3;
const ELEMENT_NODE = 1;

/** A hard line break inside inline text, kept apart from the characters around it. */
export const LINE_BREAK: unique symbol = Symbol('line break');
export type Piece = string | typeof LINE_BREAK;

export type ExportBlock =
  | { kind: 'paragraph'; element: Element }
  | { kind: 'heading'; level: number; element: Element }
  | { kind: 'code'; text: string; language: string };

/** One direct child of a block: a text node (`element` null) or an element by its tag name. */
export interface InlinePart {
  element: string | null;
  pieces: Piece[];
}

const BLOCK_SELECTOR = 'p, h1, h2, h3, h4, h5, h6, pre';

export function exportBlocks(body: Element): ExportBlock[] {
  return Array.from(body.querySelectorAll(BLOCK_SELECTOR), (element): ExportBlock => {
    const tag = element.localName;
    if (tag === 'p') return { kind: 'paragraph', element };
    if (tag === 'pre') return { kind: 'code', text: element.textContent ?? '', language: codeLanguage(element) };
    return { kind: 'heading', level: Number(tag.slice(1)), element };
  });
}

export function inlineParts(block: Element): InlinePart[] {
  const parts: InlinePart[] = [];
  block.childNodes.forEach((child) => {
    if (child.nodeType === TEXT_NODE) parts.push({ element: null, pieces: [(child as Text).data] });
    else if (child.nodeType === ELEMENT_NODE) parts.push({ element: (child as Element).localName, pieces: textPieces(child) });
  });
  return parts;
}

/** The whole text of a node, adjacent characters joined, each `br` a piece of its own. */
export function textPieces(node: Node): Piece[] {
  const out: Piece[] = [];
  const visit = (current: Node) => {
    if (current.nodeType === TEXT_NODE) {
      const text = (current as Text).data;
      const last = out.length - 1;
      if (typeof out[last] === 'string') out[last] += text;
      else out.push(text);
    } else if (current.nodeType === ELEMENT_NODE) {
      if ((current as Element).localName === 'br') out.push(LINE_BREAK);
      else current.childNodes.forEach(visit);
    }
  };
  visit(node);
  return out;
}

function codeLanguage(pre: Element): string {
  const code = pre.querySelector('code');
  const marker = Array.from(code?.classList ?? []).find((name) => name.startsWith('language-'));
  return marker ? marker.slice('language-'.length) : '';
}
