// Real readers of the exported files: LibreOffice opens the .docx (and must find the text, the
// heading and the line breaks in it), and the pages it prints are kept for a look. LibreOffice
// runs without blocking the test's worker: a loaded machine takes it a minute, and a worker that
// cannot answer its runner for that long fails the whole run.
import { execFile, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { buildDocxDocument, buildDocxParagraphs, packDocx } from './exportDocx';
import { parseBody } from './exportFile';

const SOFFICE = '/usr/bin/soffice';
const BODY = '<h2>Chapter one</h2><p>First <strong>bold</strong> and <em>italic</em> words.</p>'
  + '<p>line one<br>line two</p><pre><code>code line 1\n  code line 2</code></pre>'
  + '<ul><li><p>an item</p></li></ul><p></p>';

let dir: string;

const run = promisify(execFile);

async function convert(to: string, outExt: string): Promise<string> {
  await run(SOFFICE, [
    `-env:UserInstallation=file://${join(dir, 'profile')}`,
    '--headless', '--convert-to', to, '--outdir', dir, join(dir, 'export.docx'),
  ], { timeout: 120_000 });
  return join(dir, `export.${outExt}`);
}

describe.skipIf(!existsSync(SOFFICE))('LibreOffice reads the .docx', () => {
  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'quillstreak-export-'));
    const paragraphs = buildDocxParagraphs(parseBody(BODY), 'Reader check', 1234, 1500, 'pressure');
    writeFileSync(join(dir, 'export.docx'), await packDocx(buildDocxDocument(paragraphs)));
  });
  afterAll(() => {
    // Set EXPORT_KEEP_DIR to keep the PDF (and a PNG of its page) for a look.
    if (process.env.EXPORT_KEEP_DIR) {
      execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '1', join(dir, 'export.pdf'), join(process.env.EXPORT_KEEP_DIR, 'export-docx')]);
      execFileSync('cp', [join(dir, 'export.pdf'), join(dir, 'export.docx'), process.env.EXPORT_KEEP_DIR]);
    }
    rmSync(dir, { recursive: true, force: true });
  });

  test('as text: every word, each line of the code and both sides of the break', async () => {
    const text = readFileSync(await convert('txt:Text', 'txt'), 'utf8').replace(/^\uFEFF/, '');
    expect(text.split(/\r?\n/).filter((line) => line !== '')).toEqual([
      'Reader check',
      '1234 words · 25:00 · pressure',
      'Chapter one',
      'First bold and italic words.',
      'line one',
      'line two',
      'code line 1',
      '  code line 2',
      'an item',
    ]);
  }, 120_000);

  test('as a page: one A4 page whose headings are headings and whose break is a break', async () => {
    const pdf = await convert('pdf', 'pdf');
    const { stdout: info } = await run('pdfinfo', [pdf], { encoding: 'utf8' });
    expect(info).toMatch(/Pages:\s+1\n/);
    expect(info).toMatch(/Page size:\s+595\.\d+ x 841\.\d+ pts \(A4\)/);
    // The HTML writer wraps its lines; only the element structure matters here.
    const html = readFileSync(await convert('html', 'html'), 'utf8').replace(/\s+/g, ' ');
    expect(html).toMatch(/<h1[^>]*> ?Reader check<\/h1>/);
    expect(html).toMatch(/<h2[^>]*> ?Chapter one<\/h2>/);
    expect(html).toMatch(/<b>bold<\/b>/);
    expect(html).toMatch(/line one<br\/> ?line two/);
  }, 240_000);
});
