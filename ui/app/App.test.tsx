import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { FakeHost } from '../tests/fakeHost';
import { DEFAULT_CONFIG } from '../session/config';
import { useAppStore } from '../shell/store';
import { App } from './App';
import type { SessionRecord } from '../session/sessionRecord';

// Stand-ins for the writing and summary screens that only use their one way out.
const warm = vi.hoisted(() => ({ runs: 0 }));
vi.mock('../writing/writingChunk', async () => {
  const { useAppStore: store } = await import('../shell/store');
  return {
    warmEditorCode: () => { warm.runs += 1; },
    SessionScreen: ({ onEnd }: { onEnd: (record: SessionRecord) => void }) => (
      <div data-screen="session">
        <button onClick={() => {
          const record = { id: 'ended' } as SessionRecord;
          store.getState().setCompletedSession(record);
          onEnd(record);
        }}>End session</button>
      </div>
    ),
  };
});
vi.mock('../summary/SummaryScreen', () => ({
  SummaryScreen: ({ onNewSession }: { onNewSession: () => void }) => (
    <div data-screen="summary"><button onClick={onNewSession}>New session</button></div>
  ),
}));

const PATH = 'quillstreak/settings.json';
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
let host: FakeHost;

const colors = () => host.calls.filter((c) => c.command === 'set_window_colors').map((c) => (c.args as { hex: string }).hex);

beforeEach(async () => {
  // Reset the page's one store with no host present, and let that write land before starting.
  useAppStore.setState({ config: { ...DEFAULT_CONFIG }, completedSession: null });
  await flush();
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
  host = new FakeHost().install();
});

afterEach(async () => {
  cleanup();
  // The stand-in writing screens never take the keys held for their editor.
  (await import('../shell/keysAhead')).takeHeldKeys();
});

test('a stored dark theme: the frame goes light before the file is read, then dark', async () => {
  host.setText(PATH, '{"theme":"dark"}');
  const { container } = render(<App />);
  await waitFor(() => expect(document.documentElement.dataset.theme).toBe('dark'));
  expect(colors()).toEqual(['#FFFFFF', '#1E1D1B']);
  const commands = host.calls.map((c) => c.command);
  expect(commands.indexOf('set_window_colors')).toBeLessThan(commands.indexOf('plugin:fs|read_text_file'));
  expect(host.calls[0].options).toBeUndefined();
  expect(container.querySelector('.shellRoot')!.getAttribute('data-theme')).toBe('dark');
  expect(container.querySelector('[data-screen="setup"]')!.getAttribute('data-theme')).toBe('dark');
});

test('no settings file: one window colour at start, then one per theme change', async () => {
  render(<App />);
  await act(flush);
  expect(colors()).toEqual(['#FFFFFF']);
  expect(document.documentElement.dataset.theme).toBe('light');

  for (const label of ['Dark', 'Sepia', 'Forest', 'Light', 'Light']) {
    fireEvent.click(screen.getByRole('button', { name: label }));
  }
  expect(colors()).toEqual(['#FFFFFF', '#1E1D1B', '#FAF4E4', '#182018', '#FFFFFF']);
});

test('an unknown stored theme colours the frame with the fallback and matches no rule set', async () => {
  host.setText(PATH, '{"theme":"blue"}');
  render(<App />);
  await waitFor(() => expect(colors()).toEqual(['#FFFFFF', '#141412']));
  expect(document.documentElement.dataset.theme).toBe('blue');
});

test('a refused window colour is ignored', async () => {
  host.hook = (call) => (call.command === 'set_window_colors' ? Promise.reject('refused') : undefined);
  const errors = vi.spyOn(console, 'error');
  render(<App />);
  await act(flush);
  fireEvent.click(screen.getByRole('button', { name: 'Dark' }));
  await act(flush);
  expect(errors).not.toHaveBeenCalled();
  errors.mockRestore();
});

test('without a host the theme still applies and nothing is sent', async () => {
  host.uninstall();
  render(<App />);
  await act(flush);
  fireEvent.click(screen.getByRole('button', { name: 'Sepia' }));
  expect(document.documentElement.dataset.theme).toBe('sepia');
  expect(host.calls).toEqual([]);
});

test('setup, session, summary and back: each screen created anew, title and record cleared', async () => {
  const { container } = render(<App />);
  await act(flush);
  fireEvent.change(screen.getByPlaceholderText('Session title (optional)'), { target: { value: 'Draft' } });
  const setupWrapper = container.querySelector('.shellScreen');

  fireEvent.click(screen.getByRole('button', { name: 'Start writing' }));
  await screen.findByRole('button', { name: 'End session' });
  expect(container.querySelector('[data-screen="setup"]')).toBeNull();
  expect(container.querySelector('.shellScreen')).not.toBe(setupWrapper);

  fireEvent.click(screen.getByRole('button', { name: 'End session' }));
  expect(await screen.findByRole('button', { name: 'New session' })).not.toBeNull();
  expect(useAppStore.getState().completedSession).toEqual({ id: 'ended' });

  const writesBefore = host.calls.filter((c) => c.command === 'plugin:fs|write_text_file').length;
  fireEvent.click(screen.getByRole('button', { name: 'New session' }));
  expect(useAppStore.getState().completedSession).toBeNull();
  expect(useAppStore.getState().config.sessionTitle).toBe('');
  expect(screen.getByPlaceholderText<HTMLInputElement>('Session title (optional)').value).toBe('');
  await waitFor(() => expect(host.calls.filter((c) => c.command === 'plugin:fs|write_text_file').length).toBeGreaterThan(writesBefore));
});

test('each next screen is requested once the screen before it has been painted, and then shows at once', async () => {
  // A page that has just loaded: neither chunk requested yet.
  vi.resetModules();
  const chunks = await import('./screenChunks');
  const writing = vi.spyOn(chunks.writingScreen, 'preload');
  const summary = vi.spyOn(chunks.summaryScreen, 'preload');
  const fresh = await import('./App');
  const warmed = warm.runs;
  const { container } = render(<fresh.App />);
  // Not with the setup screen's own script: only after its first frame.
  expect(writing).not.toHaveBeenCalled();
  await waitFor(() => expect(writing).toHaveBeenCalledTimes(1));
  expect(summary).not.toHaveBeenCalled();
  // Its editor is run once, unseen, after it has arrived.
  await waitFor(() => expect(warm.runs).toBe(warmed + 1));

  fireEvent.click(screen.getByRole('button', { name: 'Start writing' }));
  expect(container.querySelector('[data-screen="session"]')).not.toBeNull();
  await waitFor(() => expect(summary).toHaveBeenCalledTimes(1));
  await act(flush);
  fireEvent.click(screen.getByRole('button', { name: 'End session' }));
  expect(container.querySelector('[data-screen="summary"]')).not.toBeNull();
});

describe('while the next screen\'s chunk is on its way', () => {
  // A page that has just loaded, whose chunks come only when the test lets them.
  const gate = vi.hoisted(() => ({ writing: [] as (() => void)[], failWriting: 0, failSummary: 0 }));
  const held = () => new Promise<void>((go) => gate.writing.push(go));

  async function freshApp() {
    vi.resetModules();
    vi.doMock('../writing/writingChunk', async () => {
      if (gate.failWriting > 0) {
        gate.failWriting -= 1;
        throw new TypeError('Failed to fetch dynamically imported module');
      }
      await held();
      const { useAppStore: store } = await import('../shell/store');
      return {
        warmEditorCode: () => {},
        SessionScreen: ({ onEnd }: { onEnd: (record: SessionRecord) => void }) => (
          <div data-screen="session">
            <button onClick={() => {
              const record = { id: 'ended' } as SessionRecord;
              store.getState().setCompletedSession(record);
              onEnd(record);
            }}>End session</button>
          </div>
        ),
      };
    });
    vi.doMock('../summary/SummaryScreen', async () => {
      if (gate.failSummary > 0) {
        gate.failSummary -= 1;
        throw new TypeError('Failed to fetch dynamically imported module');
      }
      return { SummaryScreen: () => <div data-screen="summary" /> };
    });
    const fresh = await import('./App');
    return { ...render(<fresh.App />), NEXT_SCREEN_UNREACHABLE: fresh.NEXT_SCREEN_UNREACHABLE };
  }
  const release = async () => {
    await waitFor(() => expect(gate.writing.length).toBeGreaterThan(0));
    await act(async () => { gate.writing.splice(0).forEach((go) => go()); });
  };

  beforeEach(() => {
    gate.writing = [];
    gate.failWriting = 0;
    gate.failSummary = 0;
  });
  afterEach(() => {
    vi.doUnmock('../writing/writingChunk');
    vi.doUnmock('../summary/SummaryScreen');
  });

  test('the setup screen stays up until the writing screen can be drawn, and the keys typed meanwhile are held', async () => {
    const { container } = await freshApp();
    const start = screen.getByRole('button', { name: 'Start writing' });
    fireEvent.click(start);
    const typed = fireEvent.keyDown(start, { key: 'a' });
    await act(flush);
    expect(typed).toBe(false);
    expect(container.querySelector('[data-screen="setup"]')).not.toBeNull();
    expect(container.querySelector('[data-screen="session"]')).toBeNull();
    await release();
    await waitFor(() => expect(container.querySelector('[data-screen="session"]')).not.toBeNull());
    expect(container.querySelector('[data-screen="setup"]')).toBeNull();
  });

  test('a writing chunk that cannot be fetched: the setup screen stays with its line, keys go free, and a new click tries again', async () => {
    gate.failWriting = 3;
    const { container, NEXT_SCREEN_UNREACHABLE } = await freshApp();
    await act(flush);
    const start = screen.getByRole('button', { name: 'Start writing' });
    fireEvent.click(start);
    expect(await screen.findByRole('alert', {}, { timeout: 5000 })).toHaveProperty('textContent', NEXT_SCREEN_UNREACHABLE);
    expect(container.querySelector('[data-screen="setup"]')).not.toBeNull();
    expect(fireEvent.keyDown(start, { key: 'a' })).toBe(true);

    fireEvent.click(start);
    expect(screen.queryByRole('alert')).toBeNull();
    await release();
    await waitFor(() => expect(container.querySelector('[data-screen="session"]')).not.toBeNull());
  });

  test('a summary chunk that cannot be fetched: the writing screen stays with the line, the ended session in the store', async () => {
    gate.failSummary = 3;
    const { container, NEXT_SCREEN_UNREACHABLE } = await freshApp();
    fireEvent.click(screen.getByRole('button', { name: 'Start writing' }));
    await release();
    fireEvent.click(await screen.findByRole('button', { name: 'End session' }));
    expect(await screen.findByRole('alert', {}, { timeout: 5000 })).toHaveProperty('textContent', NEXT_SCREEN_UNREACHABLE);
    expect(container.querySelector('[data-screen="session"]')).not.toBeNull();
    const { useAppStore: store } = await import('../shell/store');
    expect(store.getState().completedSession).toEqual({ id: 'ended' });
  });
});
