import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../session/config';
import { useAppStore } from '../shell/store';
import { FakeHost } from '../tests/fakeHost';
import { exportSession } from './exportSession';
import { endedSession } from './sessionFixture.testing';

const record = endedSession({ text: '<p>Hello <em>there</em></p>' });
let errors: ReturnType<typeof vi.spyOn>;

function showSummary(sessionTitle: string) {
  useAppStore.setState({ config: { ...DEFAULT_CONFIG, sessionTitle }, completedSession: record });
}

beforeEach(() => {
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  useAppStore.setState({ completedSession: null });
});

describe('inside the host', () => {
  let host: FakeHost;
  let dialogReply: unknown;
  let written: Uint8Array | undefined;
  beforeEach(() => {
    dialogReply = '/home/me/Documents/out.md';
    written = undefined;
    host = new FakeHost().install();
    // The body is taken here rather than by the fake: under jsdom, TextEncoder's bytes come
    // from another realm and fail the fake's instanceof test.
    host.hook = (call) => {
      if (call.command === 'plugin:dialog|save') return Promise.resolve(dialogReply);
      if (call.command === 'plugin:fs|write_file') {
        written = call.args as Uint8Array;
        return Promise.resolve(null);
      }
      return undefined;
    };
  });
  const requests = () => host.calls.filter((call) => call.command.startsWith('plugin:dialog') || call.command === 'plugin:fs|write_file');

  test('asks where to save under the file name with one filter, then writes the bytes there', async () => {
    showSummary('Morning pages');
    await expect(exportSession('md')).resolves.toBe('written');
    const [dialog, write] = requests();
    expect(dialog.args).toEqual({ options: { defaultPath: 'morning_pages_2024-05-01.md', filters: [{ name: 'MD', extensions: ['md'] }] } });
    expect(write.options).toEqual({ headers: { path: encodeURIComponent('/home/me/Documents/out.md'), options: 'undefined' } });
    expect(new TextDecoder().decode(written)).toBe('# Morning pages\n\n_1234 words · 25:00_\n\nHello *there*');
    expect(errors).not.toHaveBeenCalled();
  });

  test('writes a .docx package with its filter', async () => {
    showSummary('');
    dialogReply = '/tmp/x.docx';
    await exportSession('docx');
    expect(requests()[0].args).toEqual({ options: { defaultPath: 'untitled_session_2024-05-01.docx', filters: [{ name: 'DOCX', extensions: ['docx'] }] } });
    expect(Array.from(written!.slice(0, 2))).toEqual([0x50, 0x4b]);
  });

  test('a cancelled dialog writes nothing and logs nothing', async () => {
    showSummary('x');
    dialogReply = null;
    await expect(exportSession('txt')).resolves.toBe('cancelled');
    expect(requests().map((call) => call.command)).toEqual(['plugin:dialog|save']);
    expect(errors).not.toHaveBeenCalled();
  });

  test.each([
    ['the dialog', 'plugin:dialog|save'],
    ['the write', 'plugin:fs|write_file'],
  ])('a refusal of %s is logged as an export failure and not thrown', async (_name, refused) => {
    showSummary('x');
    host.hook = (call) => {
      if (call.command === refused) return Promise.reject('not allowed');
      return call.command === 'plugin:dialog|save' ? Promise.resolve('/tmp/x.txt') : undefined;
    };
    await expect(exportSession('txt')).resolves.toBe('failed');
    expect(errors).toHaveBeenCalledWith('Export failed:', 'not allowed');
  });

  test('the title at the click is the one exported', async () => {
    showSummary('First');
    const started = exportSession('txt');
    useAppStore.getState().setConfig({ sessionTitle: 'Second' });
    await started;
    expect((requests()[0].args as { options: { defaultPath: string } }).options.defaultPath).toBe('first_2024-05-01.txt');
  });
});

// jsdom's Blob has no text(); its FileReader reads it.
function blobText(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error);
    reader.readAsText(blob);
  });
}

describe('in a plain browser', () => {
  // jsdom has no object URLs; these stand-ins record what the download was handed.
  function captureDownloads() {
    const blobs: Blob[] = [];
    const revoked: string[] = [];
    const clicks: HTMLAnchorElement[] = [];
    URL.createObjectURL = (blob: Blob) => { blobs.push(blob); return 'blob:export'; };
    URL.revokeObjectURL = (url: string) => { revoked.push(url); };
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) { clicks.push(this); });
    return { blobs, revoked, clicks };
  }

  test.each([
    ['txt', 'text/plain', 'Hello there'],
    ['md', 'text/plain', '# Draft\n\n_1234 words · 25:00_\n\nHello *there*'],
    ['docx', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', undefined],
  ] as const)('%s is downloaded under its file name', async (format, type, text) => {
    showSummary('Draft');
    const { blobs, revoked, clicks } = captureDownloads();

    await exportSession(format);

    expect(clicks).toHaveLength(1);
    expect([clicks[0].download, clicks[0].href, clicks[0].isConnected]).toEqual([`draft_2024-05-01.${format}`, 'blob:export', false]);
    expect(revoked).toEqual(['blob:export']);
    expect(blobs[0].type).toBe(type);
    if (text !== undefined) expect(await blobText(blobs[0])).toBe(text);
    expect(errors).not.toHaveBeenCalled();
  });
});
