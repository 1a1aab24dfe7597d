import { Parser, HtmlRenderer } from 'commonmark';
import { describe, expect, test } from 'vitest';
import { buildExportFile, parseBody } from './exportFile';
import { endedSession } from './sessionFixture.testing';
import { buildMarkdown, buildMdBody } from './exportMarkdown';
import { buildPlainText } from './exportPlainText';

const PLAN = '<h1>Plan</h1><p>One <strong>two</strong></p><ul><li><p>a</p></li><li><p>b</p></li></ul><p>x<br>y</p>';

const txt = (html: string) => buildPlainText(parseBody(html));
const md = (html: string) => buildMdBody(parseBody(html));
const render = (markdown: string) => new HtmlRenderer().render(new Parser().parse(markdown));

describe('buildPlainText', () => {
  test('heading, paragraphs, list items and a hard break give the ten lines', () => {
    expect(txt(PLAN).split('\n')).toEqual(['Plan', '', 'One two', '', 'a', '', 'b', '', 'x', 'y']);
  });

  test.each([
    ['an empty document is empty', '<p></p>', ''],
    ['no text at all', '', ''],
    ['headings and code blocks meet with one line feed', '<h2>A</h2><h3>B</h3><pre><code>c\n  d</code></pre><pre><code>e</code></pre><p></p>', 'A\nB\nc\n  d\ne'],
    ['a rule adds nothing of its own', '<p>a</p><hr><p>b</p>', 'a\n\nb'],
    ['empty paragraphs leave no trace', '<p>a</p><p></p><p></p><p>b</p>', 'a\n\nb'],
    ['blanks are kept and inline elements add nothing', '<p>  two  <em>spaced</em>  <a href="x">link</a> <code>c</code><s>s</s><u>u</u></p>', '  two  spaced  link csu'],
    ['a quotation holds paragraphs', '<blockquote><p>q</p></blockquote><h1>H</h1>', 'q\n\nH'],
    ['a break at the end of a paragraph stays', '<p>x<br></p><p>y</p>', 'x\n\n\ny'],
  ])('%s', (_name, html, text) => {
    expect(txt(html)).toBe(text);
  });
});

describe('buildMarkdown', () => {
  test('header lines for 1234 words in 25:00, without grouping', () => {
    expect(buildMarkdown(parseBody('<p>Hi</p>'), 'Draft', 1234, 1500)).toBe('# Draft\n\n_1234 words · 25:00_\n\nHi');
  });

  test('an empty document ends with the two line feeds after the count line', () => {
    expect(buildMarkdown(parseBody('<p></p>'), 'Untitled session', 0, 0)).toBe('# Untitled session\n\n_0 words · 0:00_\n\n');
  });

  test('title and text are written unescaped', () => {
    expect(buildMarkdown(parseBody('<p>a_b *c* #d</p>'), '   ', 3, 65)).toBe('#    \n\n_3 words · 1:05_\n\na_b *c* #d');
  });
});

describe('buildMdBody', () => {
  test.each([
    ['bold and italic of direct children', '<p>a <strong>b</strong> <em>c</em></p>', 'a **b** *c*'],
    ['bold-and-italic keeps the outer asterisks only', '<p><strong><em>both</em></strong></p>', '**both**'],
    ['bold inside a link is plain', '<p><a target="_blank" rel="noopener noreferrer nofollow" href="https://x.org"><strong>site</strong></a></p>', 'site'],
    ['strike, underline and inline code are plain text', '<p><s>s</s><u>u</u><code>c</code></p>', 'suc'],
    ['list items and quotations become plain paragraphs', '<ul><li><p>a</p></li></ul><ol><li><p>b</p></li></ol><blockquote><p>c</p></blockquote>', 'a\n\nb\n\nc'],
    ['an empty paragraph is an empty entry', '<p>a</p><p></p><p>b</p>', 'a\n\n\n\nb'],
    ['a rule is left out', '<p>a</p><hr><p>b</p>', 'a\n\nb'],
  ])('%s', (_name, html, body) => {
    expect(md(html)).toBe(body);
  });

  // Mended: headings, code blocks and hard line breaks used to lose or glue the writer's words.
  test.each([
    ['headings are "#" lines of their level', '<h1>One</h1><h3>Three <strong>bold</strong></h3><h6>Six</h6><p></p>', '# One\n\n### Three **bold**\n\n###### Six\n\n'],
    ['an empty heading is its marks alone', '<h2></h2><p>a</p>', '##\n\na'],
    ['a code block is fenced, keeping its lines and language', '<pre><code class="language-js">let a = 1;\n  a++;</code></pre><p></p>', '```js\nlet a = 1;\n  a++;\n```\n\n'],
    ['the fence outgrows backticks inside the code', '<pre><code>```\nx</code></pre>', '````\n```\nx\n````'],
    ['an empty code block', '<pre><code></code></pre>', '```\n```'],
    ['a hard break is a backslash line end', '<p>x<br>y</p>', 'x\\\ny'],
    ['a break inside bold closes and reopens the asterisks', '<p><strong>x<br>y</strong></p>', '**x**\\\n**y**'],
    ['a break at the end of bold text', '<p><strong>x<br></strong>y</p>', '**x**\\\ny'],
    ['a break at the end of a paragraph is dropped', '<p>x<br></p>', 'x'],
    ['a break in a heading becomes a blank', '<h2>x<br>y</h2>', '## x y'],
  ])('%s', (_name, html, body) => {
    expect(md(html)).toBe(body);
  });
});

describe('a CommonMark reader', () => {
  test('shows headings, bold, italic, line breaks and code as the editor did', () => {
    const html = '<h2>Plan B</h2><p>One <strong>two</strong> <em>three</em><br>four</p><p><em>x<br>y</em></p>'
      + '<pre><code class="language-js">a\n b</code></pre><ul><li><p>item</p></li></ul><p></p>';
    expect(render(buildMarkdown(parseBody(html), 'My draft', 7, 300))).toBe([
      '<h1>My draft</h1>',
      '<p><em>7 words · 5:00</em></p>',
      '<h2>Plan B</h2>',
      '<p>One <strong>two</strong> <em>three</em><br />',
      'four</p>',
      '<p><em>x</em><br />',
      '<em>y</em></p>',
      '<pre><code class="language-js">a',
      ' b',
      '</code></pre>',
      '<p>item</p>',
      '',
    ].join('\n'));
  });
});

describe('the bytes of a text export', () => {
  test('an empty document gives a 0-byte .txt and an .md ending in two line feeds, neither with a byte-order mark', async () => {
    const record = endedSession({ text: '<p></p>', wordCount: 0, durationSec: 0 });
    const txt = await buildExportFile('txt', record, 'Untitled session');
    const md = await buildExportFile('md', record, 'Untitled session');
    expect(txt.bytes.length).toBe(0);
    expect(Array.from(md.bytes.slice(0, 2))).toEqual([0x23, 0x20]);
    expect(new TextDecoder().decode(md.bytes)).toBe('# Untitled session\n\n_0 words · 0:00_\n\n');
  });
});
