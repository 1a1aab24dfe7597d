// The plain-text export follows the line-break rules of the HTML standard's rendered text
// (what innerText gives), written out here because the export parses the document without
// laying it out: blank lines around paragraphs, single line feeds around other blocks, and
// neighbouring requests merged to the largest of them rather than added up.

const TEXT_NODE = 3;
const ELEMENT_NODE = 1;

const LINE_BLOCKS = new Set(['h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'ul', 'ol', 'li', 'blockquote', 'pre', 'hr']);

/** A number is a request for that many line feeds at a block boundary. */
type Item = string | number;

export function buildPlainText(body: Element): string {
  const items: Item[] = [];
  walk(body, items);
  return joinItems(items.filter((item) => item !== ''));
}

function walk(node: Node, items: Item[]): void {
  node.childNodes.forEach((child) => {
    if (child.nodeType === TEXT_NODE) {
      items.push((child as Text).data);
    } else if (child.nodeType === ELEMENT_NODE) {
      const tag = (child as Element).localName;
      if (tag === 'br') {
        items.push('\n');
        return;
      }
      const request = tag === 'p' ? 2 : LINE_BLOCKS.has(tag) ? 1 : 0;
      if (request) items.push(request);
      walk(child, items);
      if (request) items.push(request);
    }
  });
}

function joinItems(items: Item[]): string {
  let text = '';
  let pending = 0;
  let started = false;
  for (const item of items) {
    if (typeof item === 'number') {
      pending = Math.max(pending, item);
      continue;
    }
    // Requests before the first text and after the last one are dropped.
    if (started) text += '\n'.repeat(pending);
    text += item;
    pending = 0;
    started = true;
  }
  return text;
}
