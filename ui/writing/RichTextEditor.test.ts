// The HTML is what every session stores and every export reads, and the plain text is what
// the words and characters are counted from, so both are pinned here for every kind of node,
// and the counts the screen hears are those of exactly that text.
import { Editor, type JSONContent } from '@tiptap/core';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { countText } from '../session/format';
import { documentCounter } from './documentCount';
import { editorHtml } from './editorHtml';
import { richTextOptions, type EditorUpdate } from './RichTextEditor';

let editors: Editor[] = [];
afterEach(() => {
  editors.forEach((e) => e.destroy());
  editors = [];
});

function makeEditor(forward: EditorUpdate = () => {}): Editor {
  const editor = new Editor({ ...richTextOptions(forward), element: document.createElement('div') });
  editors.push(editor);
  return editor;
}

const text = (value: string, marks: JSONContent['marks'] = undefined): JSONContent => (marks ? { type: 'text', text: value, marks } : { type: 'text', text: value });
const p = (...content: JSONContent[]): JSONContent => ({ type: 'paragraph', content });
const item = (...content: JSONContent[]): JSONContent => ({ type: 'listItem', content });
const LINK_ATTRS = 'target="_blank" rel="noopener noreferrer nofollow"';

const DOCUMENTS: [name: string, blocks: JSONContent[], html: string, plain: string][] = [
  ['two paragraphs', [p(text('ab')), p(text('cd'))], '<p>ab</p><p>cd</p>', 'ab\n\ncd'],
  ['a heading keeps its level', [{ type: 'heading', attrs: { level: 3 }, content: [text('T')] }, p(text('x'))], '<h3>T</h3><p>x</p>', 'T\n\nx'],
  ['a heading last gets a paragraph after it', [{ type: 'heading', attrs: { level: 1 }, content: [text('T')] }], '<h1>T</h1><p></p>', 'T\n\n'],
  ['a quote', [{ type: 'blockquote', content: [p(text('q'))] }], '<blockquote><p>q</p></blockquote><p></p>', '\n\nq\n\n'],
  ['the bullet list of one x', [{ type: 'bulletList', content: [item(p(text('x')))] }], '<ul><li><p>x</p></li></ul><p></p>', '\n\n\n\nx\n\n'],
  [
    'a nested list counts every level',
    [{ type: 'bulletList', content: [item(p(text('a')), { type: 'bulletList', content: [item(p(text('b')))] })] }],
    '<ul><li><p>a</p><ul><li><p>b</p></li></ul></li></ul><p></p>',
    '\n\n\n\na\n\n\n\n\n\nb\n\n',
  ],
  ['a numbered list from 1 has no start', [{ type: 'orderedList', content: [item(p(text('a')))] }, p()], '<ol><li><p>a</p></li></ol><p></p>', '\n\n\n\na\n\n'],
  ['a numbered list from 3', [{ type: 'orderedList', attrs: { start: 3 }, content: [item(p(text('a')))] }, p()], '<ol start="3"><li><p>a</p></li></ol><p></p>', '\n\n\n\na\n\n'],
  [
    'a code block with its language, line feeds kept',
    [{ type: 'codeBlock', attrs: { language: 'js' }, content: [text('a < b\nc')] }],
    '<pre><code class="language-js">a &lt; b\nc</code></pre><p></p>',
    'a < b\nc\n\n',
  ],
  ['a code block without language', [{ type: 'codeBlock', content: [text('x')] }, p()], '<pre><code>x</code></pre><p></p>', 'x\n\n'],
  ['a rule adds only its separator', [p(text('a')), { type: 'horizontalRule' }, p(text('b'))], '<p>a</p><hr><p>b</p>', 'a\n\n\n\nb'],
  ['a rule last gets a paragraph after it', [p(text('a')), { type: 'horizontalRule' }], '<p>a</p><hr><p></p>', 'a\n\n\n\n'],
  ['two line breaks', [p(text('a'), { type: 'hardBreak' }, { type: 'hardBreak' }, text('b'))], '<p>a<br><br>b</p>', 'a\n\nb'],
  ['bold italic is em inside strong', [p(text('x', [{ type: 'italic' }, { type: 'bold' }]))], '<p><strong><em>x</em></strong></p>', 'x'],
  [
    'a link around bold',
    [p(text('go', [{ type: 'bold' }, { type: 'link', attrs: { href: 'https://example.org' } }]))],
    `<p><a ${LINK_ATTRS} href="https://example.org"><strong>go</strong></a></p>`,
    'go',
  ],
  [
    'every inline style in its fixed order',
    [p(text('x', [{ type: 'underline' }, { type: 'strike' }, { type: 'italic' }, { type: 'bold' }, { type: 'link', attrs: { href: 'mailto:a@b.org' } }]))],
    `<p><a ${LINK_ATTRS} href="mailto:a@b.org"><strong><em><s><u>x</u></s></em></strong></a></p>`,
    'x',
  ],
  ['a style over several pieces opens once', [p(text('a', [{ type: 'bold' }]), text('b', [{ type: 'bold' }, { type: 'italic' }]))], '<p><strong>a<em>b</em></strong></p>', 'ab'],
  ['inline code', [p(text('a'), text('c', [{ type: 'code' }]))], '<p>a<code>c</code></p>', 'ac'],
  ['a link with a forbidden scheme keeps an empty href', [p(text('x', [{ type: 'link', attrs: { href: 'javascript:alert(1)' } }]))], `<p><a ${LINK_ATTRS} href="">x</a></p>`, 'x'],
  [
    'aligned and never aligned paragraphs',
    [p(text('n')), { type: 'paragraph', attrs: { textAlign: 'center' }, content: [text('c')] }, { type: 'heading', attrs: { level: 2, textAlign: 'right' }, content: [text('r')] }, p()],
    '<p>n</p><p style="text-align: center">c</p><h2 style="text-align: right">r</h2><p></p>',
    'n\n\nc\n\nr\n\n',
  ],
  ['text is escaped', [p(text('a & b < c > d\u00a0e "q"'))], '<p>a &amp; b &lt; c &gt; d&nbsp;e "q"</p>', 'a & b < c > d\u00a0e "q"'],
];

describe('stored HTML and counted text', () => {
  test('the empty editor is one empty paragraph and no text', () => {
    const editor = makeEditor();
    expect(editorHtml(editor)).toBe('<p></p>');
    expect(editor.getText()).toBe('');
  });

  test.each(DOCUMENTS)('%s', (_name, blocks, html, plain) => {
    const forward = vi.fn();
    const editor = makeEditor(forward);
    editor.commands.setContent({ type: 'doc', content: blocks });
    expect(editorHtml(editor)).toBe(html);
    expect(editor.getText()).toBe(plain);
    expect(forward).toHaveBeenLastCalledWith(countText(plain));
  });

  test.each([
    ['bold first', ['toggleBold', 'toggleItalic']],
    ['italic first', ['toggleItalic', 'toggleBold']],
  ] as const)('bold italic made through the commands, %s, is em inside strong', (_name, order) => {
    const editor = makeEditor();
    editor.commands.insertContent('word');
    editor.commands.selectAll();
    for (const command of order) editor.commands[command]();
    expect(editorHtml(editor)).toBe('<p><strong><em>word</em></strong></p>');
  });
});

describe('counts taken from the document', () => {
  // A small random generator, so that a failure can be replayed from its seed.
  const generator = (seed: number) => () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  const PIECES = ['a', 'b c', ' ', '\u00a0', 'x\u200by', '\n', '\t', 'w\u3000v', "don't", '\u{1F600}'];
  const EDITS: ((editor: Editor, pick: () => number) => void)[] = [
    (e, pick) => e.chain().setTextSelection(1 + Math.floor(pick() * e.state.doc.content.size)).insertContent(PIECES[Math.floor(pick() * PIECES.length)]).run(),
    (e, pick) => e.chain().setTextSelection(1 + Math.floor(pick() * e.state.doc.content.size)).enter().run(),
    (e, pick) => e.chain().setTextSelection(1 + Math.floor(pick() * e.state.doc.content.size)).setHardBreak().run(),
    (e, pick) => {
      const size = e.state.doc.content.size;
      const from = 1 + Math.floor(pick() * size);
      e.chain().setTextSelection({ from, to: Math.min(size, from + Math.floor(pick() * 6)) }).deleteSelection().run();
    },
    (e, pick) => e.chain().setTextSelection(1 + Math.floor(pick() * e.state.doc.content.size)).toggleBulletList().run(),
    (e, pick) => e.chain().setTextSelection(1 + Math.floor(pick() * e.state.doc.content.size)).toggleCodeBlock().run(),
    (e, pick) => e.chain().setTextSelection(1 + Math.floor(pick() * e.state.doc.content.size)).setHorizontalRule().run(),
    (e, pick) => e.chain().selectAll().toggleBold().setTextSelection(1 + Math.floor(pick() * e.state.doc.content.size)).run(),
    (e) => e.commands.undo(),
  ];

  test.each([1, 2, 3, 4, 5, 6, 7, 8])('after every edit of a random run the counts are those of getText (seed %i)', (seed) => {
    const pick = generator(seed);
    const forward = vi.fn();
    const editor = makeEditor(forward);
    for (let step = 0; step < 150; step++) {
      try {
        EDITS[Math.floor(pick() * EDITS.length)](editor, pick);
      } catch {
        // An edit the document cannot take at that place (a join the schema refuses) is left out.
      }
      expect(forward).toHaveBeenLastCalledWith(countText(editor.getText()));
    }
  });

  test('a second counter, with nothing remembered, agrees with the one that followed the edits', () => {
    const editor = makeEditor();
    editor.commands.setContent({ type: 'doc', content: DOCUMENTS.flatMap(([, blocks]) => blocks) });
    const fresh = documentCounter(editor.schema)(editor.state.doc);
    expect(fresh).toEqual(countText(editor.getText()));
  });
});

describe('content element', () => {
  test('carries the screen class, no spell checking and the hint text', () => {
    const dom = makeEditor().view.dom;
    expect(dom.classList.contains('editor')).toBe(true);
    expect(dom.getAttribute('spellcheck')).toBe('false');
    expect(dom.getAttribute('data-placeholder')).toBe('Start writing\u2026');
  });

  test('is a text box named by the hint, also once the hint is gone', () => {
    const editor = makeEditor();
    editor.commands.insertContent('words');
    expect(editor.view.dom.getAttribute('role')).toBe('textbox');
    expect(editor.view.dom.getAttribute('aria-label')).toBe('Start writing\u2026');
  });

  test('marks the first paragraph only while the document is empty, and never in the HTML', () => {
    const editor = makeEditor();
    const first = () => editor.view.dom.firstElementChild!;
    expect(first().classList.contains('is-editor-empty')).toBe(true);
    expect(first().getAttribute('data-placeholder')).toBe('Start writing\u2026');
    expect(editorHtml(editor)).toBe('<p></p>');

    editor.commands.insertContent('a');
    expect(first().classList.contains('is-editor-empty')).toBe(false);
    expect(editorHtml(editor)).toBe('<p>a</p>');
  });

  test.each([
    ['two empty paragraphs', [p(), p()], true],
    ['a line break', [p({ type: 'hardBreak' })], false],
    ['a rule', [{ type: 'horizontalRule' }, p()], false],
    ['an empty heading', [{ type: 'heading', attrs: { level: 1 } }, p()], false],
  ])('with %s the document counts as empty: %s', (_name, blocks, empty) => {
    const editor = makeEditor();
    editor.commands.setContent({ type: 'doc', content: blocks });
    expect(editor.view.dom.querySelectorAll('.is-editor-empty').length).toBe(empty ? 1 : 0);
  });
});

describe('updates and editability', () => {
  test('every document change forwards the plain text; a selection change does not', () => {
    const forward = vi.fn();
    const editor = makeEditor(forward);
    editor.commands.insertContent('hello');
    expect(forward).toHaveBeenLastCalledWith({ words: 1, chars: 5 });
    forward.mockClear();
    editor.commands.setTextSelection(2);
    expect(forward).not.toHaveBeenCalled();
  });

  test('setting the editability forwards the text each time, also when it does not change', () => {
    const forward = vi.fn();
    const editor = makeEditor(forward);
    editor.setEditable(true);
    editor.setEditable(false);
    editor.setEditable(false);
    expect(forward).toHaveBeenCalledTimes(3);
    expect(forward).toHaveBeenCalledWith({ words: 0, chars: 0 });
    expect(editor.isEditable).toBe(false);
  });

  test('the program\u2019s own commands still change a read-only document', () => {
    const editor = makeEditor();
    editor.commands.insertContent('word');
    editor.setEditable(false);
    editor.chain().selectAll().toggleBold().setTextAlign('justify').run();
    expect(editorHtml(editor)).toBe('<p style="text-align: justify"><strong>word</strong></p>');
  });
});

describe('alignment', () => {
  test('an alignment outside the four is refused and changes nothing', () => {
    const editor = makeEditor();
    editor.commands.insertContent('a');
    expect(editor.commands.setTextAlign('middle')).toBe(false);
    expect(editorHtml(editor)).toBe('<p>a</p>');
  });

  test('text never aligned lights no alignment, left included; set left, it is left', () => {
    const editor = makeEditor();
    editor.commands.insertContent('a');
    const active = () => ['left', 'center', 'right', 'justify'].filter((a) => editor.isActive({ textAlign: a }));
    expect(active()).toEqual([]);
    editor.commands.setTextAlign('left');
    expect(active()).toEqual(['left']);
    expect(editorHtml(editor)).toBe('<p style="text-align: left">a</p>');
  });

  test('Enter passes the alignment on to the new block', () => {
    const editor = makeEditor();
    editor.commands.insertContent('a');
    editor.commands.setTextAlign('right');
    editor.commands.enter();
    editor.commands.insertContent('b');
    expect(editorHtml(editor)).toBe('<p style="text-align: right">a</p><p style="text-align: right">b</p>');
  });
});
