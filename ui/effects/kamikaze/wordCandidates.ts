import type { Node as DocNode } from '@tiptap/pm/model';
import type { Mappable } from '@tiptap/pm/transform';

export interface CandidateWord {
  from: number;
  to: number;
  word: string;
}

// Deliberately ASCII: without the Unicode flag \w knows only A-Z, a-z, 0-9 and the underscore.
const WORD = /\b\w+\b/g;

/**
 * Every word the bomb may hit, in document order. Words are found inside one text node at a
 * time, so a word whose letters carry different marks counts as one candidate per part.
 */
export function findCandidates(doc: DocNode): CandidateWord[] {
  const found: CandidateWord[] = [];
  doc.descendants((node, pos) => {
    if (!node.isText || !node.text) return;
    for (const match of node.text.matchAll(WORD)) {
      const from = pos + match.index;
      found.push({ from, to: from + match[0].length, word: match[0] });
    }
  });
  return found;
}

/** Uniform over all matches: a word that occurs three times is three times as likely. */
export function pickCandidate(candidates: readonly CandidateWord[], random: () => number = Math.random): CandidateWord | undefined {
  return candidates[Math.floor(random() * candidates.length)];
}

/**
 * Where the chosen word stands now, after the changes in `mapping`, or null when it no longer
 * stands there as a whole word. Requiring it to still be a candidate at the mapped place means a
 * word that was edited, merged with typed letters or removed is never replaced by other text.
 */
export function locateWord(chosen: CandidateWord, mapping: Mappable, doc: DocNode): CandidateWord | null {
  const from = mapping.map(chosen.from, 1);
  const to = mapping.map(chosen.to, -1);
  if (to <= from) return null;
  const still = findCandidates(doc).some((c) => c.from === from && c.to === to && c.word === chosen.word);
  return still ? { from, to, word: chosen.word } : null;
}
