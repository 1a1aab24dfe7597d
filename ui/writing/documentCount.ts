// The counts of the editor's plain text (the kit's getText: every block but the first preceded
// by two line feeds, a node with a text form of its own written as that form, text as it is),
// taken from the document itself instead of from the text. Document nodes are immutable and an
// edit replaces only the nodes on its path, so each keystroke counts the nodes it changed and
// reuses the earlier counts of all the others: in a long document a key costs about the length
// of the changed text node, not the length of the document.
import { getTextSerializersFromSchema } from '@tiptap/core';
import type { Node as ProseMirrorNode, Schema } from '@tiptap/pm/model';
import { EMPTY_RUN, joinRuns, textRun, type TextCount, type TextRun } from '../session/format';

const BLOCK_SEPARATOR = '\n\n';
const SEPARATOR_RUN = textRun(BLOCK_SEPARATOR);

/** A counter for documents of `schema`; it remembers the nodes it has counted. */
export function documentCounter(schema: Schema): (doc: ProseMirrorNode) => TextCount {
  const serializers = getTextSerializersFromSchema(schema);
  // A node's run, with the separator before it when it is a block.
  const runs = new WeakMap<ProseMirrorNode, TextRun>();

  const runOf = (node: ProseMirrorNode, parent: ProseMirrorNode, index: number): TextRun => {
    const known = runs.get(node);
    if (known) return known;
    const serializer = serializers[node.type.name];
    let inner = EMPTY_RUN;
    if (serializer) {
      // The schema's text forms (a line break's line feed) depend on the node alone.
      inner = textRun(serializer({ node, pos: 0, parent, index, range: { from: 0, to: node.nodeSize } }));
    } else if (node.isText) {
      inner = textRun(node.text ?? '');
    } else {
      node.forEach((child, _offset, i) => {
        inner = joinRuns(inner, runOf(child, node, i));
      });
    }
    const run = node.isBlock ? joinRuns(SEPARATOR_RUN, inner) : inner;
    runs.set(node, run);
    return run;
  };

  return (doc) => {
    let total = EMPTY_RUN;
    doc.forEach((child, _offset, i) => {
      total = joinRuns(total, runOf(child, doc, i));
    });
    // The first block stands at the document's start, where no separator goes.
    const first = doc.firstChild;
    const chars = first?.isBlock ? total.chars - BLOCK_SEPARATOR.length : total.chars;
    return { words: total.words, chars };
  };
}
