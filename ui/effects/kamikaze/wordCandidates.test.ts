import { afterEach, describe, expect, test } from 'vitest';
import type { Editor } from '@tiptap/core';
import { EditorState } from '@tiptap/pm/state';
import { findCandidates, pickCandidate } from './wordCandidates';
import { trackWord } from './wordTracker';
import { makeEditor } from './testing/editor';

let editor: Editor | undefined;
afterEach(() => editor?.destroy());

function candidatesOf(html: string) {
  editor = makeEditor(html);
  return findCandidates(editor.state.doc);
}

describe('findCandidates', () => {
  test.each([
    ["<p>don't stop</p>", [['don', 1, 4], ['t', 5, 6], ['stop', 7, 11]]],
    ['<p>naïve</p>', [['na', 1, 3], ['ve', 4, 6]]],
    ['<p>snake_case</p>', [['snake_case', 1, 11]]],
    ['<p>2024</p>', [['2024', 1, 5]]],
    ['<p>bo<strong>ld</strong> move</p>', [['bo', 1, 3], ['ld', 3, 5], ['move', 6, 10]]],
    ['<p>well-known</p>', [['well', 1, 5], ['known', 6, 11]]],
    ['<h2>Title</h2><ul><li><p>item</p></li></ul>', [['Title', 1, 6], ['item', 10, 14]]],
    ['<p>a a a</p>', [['a', 1, 2], ['a', 3, 4], ['a', 5, 6]]],
    ['<p></p>', []],
    ['<p>… — ¿¡ éàü</p>', []],
  ])('%s', (html, expected) => {
    expect(candidatesOf(html).map((c) => [c.word, c.from, c.to])).toEqual(expected);
  });

  test('positions cover exactly the word in the document', () => {
    for (const c of candidatesOf('<p>one <em>two</em></p><p>three</p>')) {
      expect(editor!.state.doc.textBetween(c.from, c.to)).toBe(c.word);
    }
  });
});

test('pickCandidate is uniform over matches', () => {
  const list = candidatesOf('<p>a b c d</p>');
  expect(pickCandidate(list, () => 0)?.word).toBe('a');
  expect(pickCandidate(list, () => 0.5)?.word).toBe('c');
  expect(pickCandidate(list, () => 0.9999)?.word).toBe('d');
  expect(pickCandidate([], () => 0)).toBeUndefined();
});

describe('following the chosen word while the writer changes the document', () => {
  /** Picks the candidate at `index`, applies `change` and follows the word through it. */
  function follow(html: string, index: number, change: (e: Editor) => void) {
    editor = makeEditor(html);
    const tracker = trackWord(editor, findCandidates(editor.state.doc)[index]);
    change(editor);
    tracker.stop();
    const found = tracker.locate();
    return found && editor.state.doc.textBetween(found.from, found.to);
  }

  test.each([
    ['nothing changed', '<p>keep going</p>', 1, () => {}, 'going'],
    ['text typed before the word', '<p>keep going</p>', 1, (e: Editor) => e.commands.insertContentAt(1, 'so '), 'going'],
    ['a paragraph added above', '<p>keep going</p>', 0, (e: Editor) => e.commands.insertContentAt(0, '<p>new</p>'), 'keep'],
    ['a letter typed inside the word', '<p>keep going</p>', 1, (e: Editor) => e.commands.insertContentAt(8, 'x'), null],
    ['a letter typed right after it', '<p>keep going</p>', 0, (e: Editor) => e.commands.insertContentAt(5, 's'), null],
    ['a letter typed right before it', '<p>aa aa</p>', 0, (e: Editor) => e.commands.insertContentAt(1, 'a'), null],
    ['the word deleted', '<p>keep going</p>', 1, (e: Editor) => e.commands.deleteRange({ from: 6, to: 11 }), null],
    ['everything replaced', '<p>keep going</p>', 1, (e: Editor) => e.commands.setContent('<p>keep going</p>'), null],
    [
      'the state swapped without a transaction',
      '<p>keep going</p>',
      1,
      (e: Editor) => e.view.updateState(EditorState.create({ doc: e.schema.nodeFromJSON(e.getJSON()), plugins: e.state.plugins })),
      null,
    ],
  ])('%s', (_label, html, index, change, expected) => {
    expect(follow(html, index, change)).toBe(expected);
  });
});
