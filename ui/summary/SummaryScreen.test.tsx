import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { SessionRecord } from '../session/sessionRecord';
import { DEFAULT_CONFIG } from '../session/config';
import { useAppStore } from '../shell/store';
import { addUnsaved, markSaveFailed, markSaved } from '../records/unsavedSessions';
import { endedSession } from './sessionFixture.testing';
import { SummaryScreen } from './SummaryScreen';

const storage = vi.hoisted(() => ({
  getSessions: vi.fn(),
  getStats: vi.fn(),
  whenSessionSaved: vi.fn(),
  lastSavedHistory: vi.fn(),
  exportSession: vi.fn(),
}));
vi.mock('../records/appStorage', () => ({ appStorage: { getSessions: storage.getSessions, getStats: storage.getStats } }));
vi.mock('../records/sessionStore', () => ({ whenSessionSaved: storage.whenSessionSaved, lastSavedHistory: storage.lastSavedHistory }));
vi.mock('./exportSession', () => ({ exportSession: storage.exportSession }));

function show(record: SessionRecord | null, sessionTitle = '') {
  useAppStore.setState({ completedSession: record, config: { ...DEFAULT_CONFIG, sessionTitle } });
  const onNewSession = vi.fn();
  const view = render(<SummaryScreen onNewSession={onNewSession} />);
  return { ...view, onNewSession };
}

const text = (selector: string) => Array.from(document.querySelectorAll(selector), (el) => el.textContent);
const settle = () => act(async () => { await new Promise((done) => setTimeout(done, 0)); });

beforeEach(() => {
  storage.whenSessionSaved.mockResolvedValue(undefined);
  storage.lastSavedHistory.mockReturnValue(null);
  storage.getSessions.mockResolvedValue([]);
  storage.getStats.mockResolvedValue({ totalSessions: 0, totalWords: 0, currentStreak: 0, longestStreak: 0, lastSessionDate: null });
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('SummaryScreen', () => {
  test('1234 words over 25:00 in pressure mode', async () => {
    show(endedSession({ wordCount: 1234, durationSec: 1500, charCount: 6789 }));
    await settle();
    expect(text('.heroNum')).toEqual(['1,234']);
    expect(text('.heroSub')).toEqual(['in 25:00 · pressure mode']);
    expect(text('.heroLabel')).toEqual(['Words written']);
    expect(text('.topbarTitle')).toEqual(['Session summary']);
    expect(document.querySelector('.page')?.getAttribute('data-screen')).toBe('summary');
    expect(document.querySelector('.page')?.getAttribute('data-theme')).toBe('light');
  });

  test('the detail rows come from the record, Penalty last', async () => {
    const config = { ...DEFAULT_CONFIG, wordGoal: 750, timeLimit: 30, gracePeriod: 7, penaltyStyle: 'glitch' as const };
    show(endedSession({ config, durationSec: 245, charCount: 12345 }));
    await settle();
    expect(Array.from(document.querySelectorAll('.detailRow'), (row) => [row.children[0].textContent, row.children[1].textContent])).toEqual([
      ['Duration', '4:05'], ['Characters', '12,345'], ['Mode', 'pressure'], ['Word goal', '750 words'],
      ['Time limit', '30 min'], ['Grace period', '7s'], ['Penalty', 'glitch'],
    ]);
  });

  test('a kamikaze session has six rows, without Penalty', async () => {
    show(endedSession({ config: { ...DEFAULT_CONFIG, mode: 'kamikaze' } }));
    await settle();
    expect(text('.detailLbl')).toEqual(['Duration', 'Characters', 'Mode', 'Word goal', 'Time limit', 'Grace period']);
  });

  test.each([
    [500, 500, true],
    [499, 500, false],
    [0, 0, true],
  ])('%i words against a goal of %i: badge %s', async (wordCount, wordGoal, shown) => {
    show(endedSession({ wordCount, config: { ...DEFAULT_CONFIG, wordGoal, timeLimit: 20 } }));
    await settle();
    expect(text('.goalBadge')).toEqual(shown ? [`Goal reached — ${wordGoal} words in 20 min`] : []);
  });

  test('the four figures are plain numbers', async () => {
    show(endedSession({ avgWpm: 1200, bestWpm: 71, pauseCount: 2, graceHits: 3 }));
    await settle();
    expect(text('.mcard')).toEqual(['1200avg WPM', '71best WPM', '2pauses', '3grace hits']);
  });

  test.each([
    [[10, 20, 5], ['50%', '100%', '25%']],
    [[0, 0], ['0%', '0%']],
  ])('pace samples %j draw bars of %j', async (wpms, widths) => {
    show(endedSession({ paceSamples: wpms.map((wpm, i) => ({ label: `${i * 5}m`, wpm })) }));
    await settle();
    expect(Array.from(document.querySelectorAll<HTMLElement>('.paceFill'), (el) => el.style.width)).toEqual(widths);
    expect(text('.paceVal')).toEqual(wpms.map((wpm) => `${wpm} wpm`));
  });

  test('without pace samples: "Not enough data yet."', async () => {
    show(endedSession({ paceSamples: [] }));
    await settle();
    expect(screen.getByText('Not enough data yet.').className).toBe('empty');
    expect(document.querySelectorAll('.paceRow')).toHaveLength(0);
  });

  test('the export buttons export their format', async () => {
    show(endedSession());
    await settle();
    expect(text('.expBtn')).toEqual(['.txtPlain text', '.mdMarkdown', '.docxWord doc']);
    for (const button of document.querySelectorAll('.expBtn')) fireEvent.click(button);
    expect(storage.exportSession.mock.calls).toEqual([['txt'], ['md'], ['docx']]);
  });

  test('an export that could not be written says so beside its button, until one of that format succeeds', async () => {
    show(endedSession());
    await settle();
    const button = (caption: string) => screen.getByRole('button', { name: new RegExp(caption) });
    storage.exportSession.mockResolvedValue('failed');
    await act(async () => { fireEvent.click(button('Word doc')); });
    expect(text('.expFailed')).toEqual(['', '', 'Could not save the file']);
    storage.exportSession.mockResolvedValue('cancelled');
    await act(async () => { fireEvent.click(button('Word doc')); });
    expect(text('.expFailed')).toEqual(['', '', 'Could not save the file']);
    storage.exportSession.mockResolvedValue('written');
    await act(async () => { fireEvent.click(button('Word doc')); });
    expect(text('.expFailed')).toEqual(['', '', '']);
  });

  test('a session whose save failed is said so, quietly, until a save stores it; one merely on its way is not', async () => {
    const record = endedSession();
    addUnsaved([record]);
    show(record);
    await settle();
    expect(document.querySelector('.unsavedNote')).toBeNull();
    act(() => markSaveFailed([record]));
    expect(document.querySelector('.unsavedNote')?.textContent).toBe(
      'Not saved yet: this session will be stored in sessions.json as soon as it can be written.',
    );
    act(() => markSaved([record]));
    expect(document.querySelector('.unsavedNote')).toBeNull();
  });

  test.each([
    ['the top bar', 'New session'],
    ['the start button', 'Start new session'],
  ])('%s asks for a new session', async (_name, label) => {
    const { onNewSession } = show(endedSession());
    await settle();
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect(onNewSession).toHaveBeenCalledTimes(1);
  });

  test('without a record: only the note and "Back"', async () => {
    const { onNewSession } = show(null);
    await settle();
    const root = document.querySelector('.page')!;
    expect(Array.from(root.children, (el) => [el.className, el.textContent])).toEqual([['empty', 'No session data.'], ['startBtn', 'Back']]);
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(onNewSession).toHaveBeenCalledTimes(1);
    expect(storage.getSessions).toHaveBeenCalledTimes(1);
  });
});

describe('the title', () => {
  test('an empty title shows "Untitled session"; editing shows the field empty with its placeholder', async () => {
    show(endedSession());
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Untitled session' }));
    const field = screen.getByPlaceholderText('Session title') as HTMLInputElement;
    expect([field.value, field.maxLength, document.activeElement === field]).toEqual(['', 80, true]);
  });

  test('every change goes to the store untrimmed; Enter ends editing, Escape does not', async () => {
    show(endedSession(), 'Draft');
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Draft' }));
    const field = screen.getByDisplayValue('Draft');
    fireEvent.change(field, { target: { value: ' Draft two ' } });
    expect(useAppStore.getState().config.sessionTitle).toBe(' Draft two ');
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(field.isConnected).toBe(true);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(field.isConnected).toBe(false);
    expect(document.querySelector('.titleDisplay')?.textContent).toBe(' Draft two ');
  });

  test('emptying the field and leaving it shows "Untitled session" again', async () => {
    show(endedSession(), 'Draft');
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Draft' }));
    const field = screen.getByDisplayValue('Draft');
    fireEvent.change(field, { target: { value: '' } });
    fireEvent.blur(field);
    expect(document.querySelector('.titleDisplay')?.textContent).toBe('Untitled session');
    expect(document.querySelector('.titleDisplay svg')).not.toBeNull();
  });
});

describe('the history', () => {
  test('shows the list the save just wrote, without reading it back', async () => {
    const today = new Date();
    storage.lastSavedHistory.mockReturnValue({
      list: [{ createdAt: today.toISOString(), wordCount: 640 }],
      stats: { totalSessions: 1, totalWords: 640, currentStreak: 3, longestStreak: 3, lastSessionDate: null },
    });
    show(endedSession());
    await settle();
    expect(storage.getSessions).not.toHaveBeenCalled();
    expect(storage.getStats).not.toHaveBeenCalled();
    expect(text('.historyStat')).toEqual(['640words', '1sessions', '3days streak']);
  });

  test('is read only after the ended session has been saved', async () => {
    let saved!: () => void;
    storage.whenSessionSaved.mockReturnValue(new Promise<void>((done) => { saved = done; }));
    const today = new Date();
    storage.getSessions.mockResolvedValue([endedSession({ createdAt: today.toISOString(), wordCount: 1500 })]);
    storage.getStats.mockResolvedValue({ totalSessions: 1, totalWords: 1500, currentStreak: 1, longestStreak: 1, lastSessionDate: null });
    show(endedSession());
    await settle();
    expect(storage.getSessions).not.toHaveBeenCalled();
    expect(storage.getStats).not.toHaveBeenCalled();
    expect(text('.historyStat')).toEqual(['0words', '0sessions', '0days streak']);

    await act(async () => saved());
    await settle();
    expect(storage.getSessions).toHaveBeenCalledTimes(1);
    expect(storage.getStats).toHaveBeenCalledTimes(1);
    expect(text('.historyStat')).toEqual(['1,500words', '1sessions', '1day streak']);
  });

  test('a failed read is logged and leaves the empty history', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    storage.getSessions.mockRejectedValue('disk on fire');
    storage.getStats.mockResolvedValue({ totalSessions: 3, totalWords: 9, currentStreak: 4, longestStreak: 4, lastSessionDate: null });
    show(endedSession());
    await settle();
    expect(errors).toHaveBeenCalledWith('disk on fire');
    expect(text('.historyStat')).toEqual(['0words', '0sessions', '4days streak']);
    errors.mockRestore();
  });
});
