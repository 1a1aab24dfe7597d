import { describe, expect, test } from 'vitest';
import { buildDocxDocument, buildDocxParagraphs, packDocx } from './exportDocx';
import { parseBody } from './exportFile';
import { docxParagraphs, docxParts, xml, type ReadRun } from './docxReading.testing';

async function exportDocx(html: string, title = 'Draft', words = 1234, seconds = 1500, mode = 'pressure') {
  const bytes = await packDocx(buildDocxDocument(buildDocxParagraphs(parseBody(html), title, words, seconds, mode)));
  const parts = docxParts(bytes);
  return { bytes, parts, paragraphs: docxParagraphs(parts['word/document.xml']) };
}

const CALIBRI = { 'font.ascii': 'Calibri', 'font.hAnsi': 'Calibri', 'font.eastAsia': 'Calibri', 'font.cs': 'Calibri', sz: '24', szCs: '24' };
const plain = (text: string): ReadRun => ({ text, breaks: 0, props: CALIBRI });
const marked = (text: string, bold: boolean, italics: boolean): ReadRun => ({
  text,
  breaks: 0,
  props: { ...CALIBRI, b: bold ? 'on' : 'false', bCs: bold ? 'on' : 'false', i: italics ? 'on' : 'false', iCs: italics ? 'on' : 'false' },
});
const lineBreak = (props: Record<string, string> = CALIBRI): ReadRun => ({ text: '', breaks: 1, props });
const bodyRuns = async (html: string) => (await exportDocx(html)).paragraphs.slice(2).map((p) => p.runs);

describe('buildDocxParagraphs', () => {
  test('the title and the count line for 1234 words in 25:00 pressure', async () => {
    const [title, count] = (await exportDocx('<p>x</p>')).paragraphs;
    expect(title).toEqual({ style: 'Heading1', after: '300', runs: [{ text: 'Draft', breaks: 0, props: {} }] });
    expect(count).toEqual({ style: null, after: '600', runs: [{ text: '1234 words · 25:00 · pressure', breaks: 0, props: { color: '888888', sz: '20', szCs: '20' } }] });
  });

  test('an empty document gives the title, the count line and one empty paragraph', async () => {
    const { paragraphs } = await exportDocx('<p></p>', 'Untitled session', 0, 0, 'zen');
    expect(paragraphs.map((p) => p.runs.map((r) => r.text).join(''))).toEqual(['Untitled session', '0 words · 0:00 · zen', '']);
    expect(paragraphs[2]).toEqual({ style: null, after: '200', runs: [{ text: '', breaks: 0, props: { sz: '24', szCs: '24' } }] });
  });

  test.each([
    ['text nodes are plain, elements state bold and italics either way', '<p>a <strong>b</strong> <em>c</em><s>d</s></p>',
      [[plain('a '), marked('b', true, false), plain(' '), marked('c', false, true), marked('d', false, false)]]],
    ['bold-and-italic comes out bold only', '<p><strong><em>both</em></strong></p>', [[marked('both', true, false)]]],
    ['bold inside a link comes out plain', '<p><a target="_blank" rel="noopener noreferrer nofollow" href="https://x.org">see <strong>site</strong></a></p>', [[marked('see site', false, false)]]],
    ['blanks are kept', '<p>  two  </p>', [[plain('  two  ')]]],
    ['list items and quotations become plain paragraphs', '<ul><li><p>a</p></li></ul><blockquote><p>b</p></blockquote><p></p>', [[plain('a')], [plain('b')], [{ text: '', breaks: 0, props: { sz: '24', szCs: '24' } }]]],
  ])('%s', async (_name, html, runs) => {
    expect(await bodyRuns(html)).toEqual(runs);
  });

  test('run texts are flagged to keep their blanks', async () => {
    const { parts } = await exportDocx('<p>  two  </p>');
    const texts = Array.from(xml(parts['word/document.xml']).getElementsByTagName('w:t'));
    expect(texts.every((t) => t.getAttribute('xml:space') === 'preserve')).toBe(true);
  });

  // Mended: headings, code blocks and hard breaks used to be dropped or glued together.
  test('headings become heading paragraphs of their level, with only the marks typed', async () => {
    const { paragraphs } = await exportDocx('<h1>One</h1><h3>Three <strong>bold</strong></h3><p>after</p>');
    expect(paragraphs.slice(2).map((p) => [p.style, p.runs])).toEqual([
      ['Heading1', [{ text: 'One', breaks: 0, props: {} }]],
      ['Heading3', [{ text: 'Three ', breaks: 0, props: {} }, { text: 'bold', breaks: 0, props: { b: 'on', bCs: 'on' } }]],
      [null, [plain('after')]],
    ]);
  });

  test('a code block gives one paragraph per line, blank lines included', async () => {
    const { paragraphs } = await exportDocx('<pre><code>let a;\n\n  a++;</code></pre><p>x</p>');
    const mono = { 'font.ascii': 'Courier New', 'font.hAnsi': 'Courier New', 'font.eastAsia': 'Courier New', 'font.cs': 'Courier New', sz: '24', szCs: '24' };
    expect(paragraphs.slice(2)).toEqual([
      { style: null, after: '0', runs: [{ text: 'let a;', breaks: 0, props: mono }] },
      { style: null, after: '0', runs: [{ text: '', breaks: 0, props: { sz: '24', szCs: '24' } }] },
      { style: null, after: '200', runs: [{ text: '  a++;', breaks: 0, props: mono }] },
      { style: null, after: '200', runs: [plain('x')] },
    ]);
  });

  test.each([
    ['between two texts', '<p>x<br>y</p>', [plain('x'), lineBreak(), plain('y')]],
    ['inside bold text', '<p><strong>x<br>y</strong></p>', [marked('x', true, false), lineBreak(marked('', true, false).props), marked('y', true, false)]],
    ['alone in a paragraph', '<p><br></p>', [lineBreak()]],
  ])('a hard line break is a break run: %s', async (_name, html, runs) => {
    expect((await bodyRuns(html))[0]).toEqual(runs);
  });
});

describe('the package', () => {
  test('is a DEFLATE zip with its parts', async () => {
    const { bytes, parts } = await exportDocx('<p>x</p>');
    expect([bytes[0], bytes[1]]).toEqual([0x50, 0x4b]);
    // Compression method of the first local header: 8 is DEFLATE.
    expect(bytes[8] | (bytes[9] << 8)).toBe(8);
    expect(Object.keys(parts)).toEqual(expect.arrayContaining(['[Content_Types].xml', 'word/document.xml', 'word/styles.xml', 'word/settings.xml', 'docProps/core.xml']));
  });

  test('one A4 portrait section with the margins and the line grid', async () => {
    const doc = xml((await exportDocx('<p>x</p>')).parts['word/document.xml']);
    const sections = doc.getElementsByTagName('w:sectPr');
    expect(sections).toHaveLength(1);
    const attrs = (name: string) => Object.fromEntries(Array.from(sections[0].getElementsByTagName(name)[0].attributes, (a) => [a.name, a.value]));
    expect(attrs('w:pgSz')).toEqual({ 'w:w': '11906', 'w:h': '16838', 'w:orient': 'portrait' });
    expect(attrs('w:pgMar')).toEqual({ 'w:top': '1440', 'w:right': '1440', 'w:bottom': '1440', 'w:left': '1440', 'w:header': '708', 'w:footer': '708', 'w:gutter': '0' });
    expect(attrs('w:docGrid')).toEqual({ 'w:linePitch': '360' });
    expect(sections[0].getElementsByTagName('w:headerReference')).toHaveLength(0);
    expect(sections[0].getElementsByTagName('w:footerReference')).toHaveLength(0);
  });

  test('the Heading1 style and empty document defaults', async () => {
    const styles = xml((await exportDocx('<p>x</p>')).parts['word/styles.xml']);
    const heading = Array.from(styles.getElementsByTagName('w:style')).filter((s) => s.getAttribute('w:styleId') === 'Heading1');
    expect(heading).toHaveLength(1);
    const value = (name: string) => heading[0].getElementsByTagName(name)[0]?.getAttribute('w:val');
    expect(heading[0].getAttribute('w:type')).toBe('paragraph');
    expect([value('w:name'), value('w:basedOn'), value('w:next'), value('w:color'), value('w:sz')]).toEqual(['Heading 1', 'Normal', 'Normal', '2E74B5', '32']);
    expect(heading[0].getElementsByTagName('w:qFormat')).toHaveLength(1);
    const defaults = styles.getElementsByTagName('w:docDefaults')[0];
    expect(defaults.getElementsByTagName('w:rPrDefault')[0].children).toHaveLength(0);
    expect(defaults.getElementsByTagName('w:pPrDefault')[0].children).toHaveLength(0);
  });

  test('compatibility mode 15', async () => {
    const settings = xml((await exportDocx('<p>x</p>')).parts['word/settings.xml']);
    const compat = Array.from(settings.getElementsByTagName('w:compatSetting')).find((s) => s.getAttribute('w:name') === 'compatibilityMode');
    expect(compat?.getAttribute('w:val')).toBe('15');
  });

  test('core properties: Un-named, revision 1, created and modified now', async () => {
    const before = Date.now();
    const core = xml((await exportDocx('<p>x</p>')).parts['docProps/core.xml']);
    const text = (name: string) => core.getElementsByTagName(name)[0]?.textContent;
    expect([text('dc:creator'), text('cp:lastModifiedBy'), text('cp:revision')]).toEqual(['Un-named', 'Un-named', '1']);
    for (const name of ['dcterms:created', 'dcterms:modified']) {
      const stamp = core.getElementsByTagName(name)[0];
      expect(stamp.getAttribute('xsi:type')).toBe('dcterms:W3CDTF');
      expect(stamp.textContent).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
      expect(Date.parse(stamp.textContent!)).toBeGreaterThanOrEqual(before - 1000);
    }
    for (const absent of ['dc:title', 'dc:subject', 'cp:keywords', 'dc:description']) expect(core.getElementsByTagName(absent)).toHaveLength(0);
  });
});
