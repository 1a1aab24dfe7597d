import type { Editor } from '@tiptap/core';
import type { Transaction } from '@tiptap/pm/state';
import { Mapping } from '@tiptap/pm/transform';
import { locateWord, type CandidateWord } from './wordCandidates';

export interface WordTracker {
  /** Where the word stands now, or null when it does not stand there any more. */
  locate(): CandidateWord | null;
  stop(): void;
}

/**
 * Follows a chosen word through every change the editor makes until `stop`. A document that
 * changed by any other road than the followed transactions (a replaced state) gives up.
 */
export function trackWord(editor: Editor, chosen: CandidateWord): WordTracker {
  const mapping = new Mapping();
  let followedDoc = editor.state.doc;
  const follow = ({ transaction, appendedTransactions }: { transaction: Transaction; appendedTransactions: Transaction[] }) => {
    for (const tr of [transaction, ...appendedTransactions]) mapping.appendMapping(tr.mapping);
    followedDoc = editor.state.doc;
  };
  editor.on('transaction', follow);
  return {
    locate() {
      const doc = editor.state.doc;
      return doc === followedDoc ? locateWord(chosen, mapping, doc) : null;
    },
    stop() {
      editor.off('transaction', follow);
    },
  };
}
