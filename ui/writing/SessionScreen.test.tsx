// The screen's wiring to the controller, the store, the stings and the overlays. The
// controller is replaced by a stand-in so the test sees exactly what the screen hands it.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { SessionControls, SessionOptions } from '../session/useSession';
import type { SessionRecord } from '../session/sessionRecord';
import { DEFAULT_CONFIG } from '../session/config';
import { useAppStore } from '../shell/store';

const session = vi.hoisted(() => ({
  options: [] as SessionOptions[],
  updates: [] as unknown[],
  paused: false,
  goalReached: false,
}));

vi.mock('../session/useSession', () => ({
  useSession: (options: SessionOptions): SessionControls => {
    session.options.push(options);
    return {
      paused: session.paused,
      togglePause: () => {},
      dangerProgress: 0,
      wordPct: 0,
      timePct: 0,
      elapsed: 0,
      words: 7,
      goalReached: session.goalReached,
      endSession: () => {},
      handleEditorUpdate: (text) => session.updates.push(text),
      onKamikazeRef: { current: null },
    };
  },
}));

const stats = vi.hoisted(() => ({ getStats: vi.fn(), saveSession: vi.fn() }));
vi.mock('../records/appStorage', () => ({ appStorage: stats }));
const autosave = vi.hoisted(() => ({ options: [] as { getContent: () => string; enabled: boolean; sessionId: string }[] }));
vi.mock('./useAutoSave', () => ({ useAutoSave: (options: (typeof autosave.options)[number]) => { autosave.options.push(options); } }));

const stings = vi.hoisted(() => ({ played: [] as string[] }));
vi.mock('./playSting', async (original) => ({
  ...(await original<typeof import('./playSting')>()),
  playSting: async (url: string) => { stings.played.push(url); },
}));

vi.mock('../effects/penalties/PenaltyLayer', () => ({ PenaltyLayer: (p: { penalty: string }) => <div data-layer={`penalty-${p.penalty}`} /> }));
const bomb = vi.hoisted(() => ({ editors: [] as unknown[] }));
vi.mock('../effects/kamikaze/KamikazeBomb', () => ({
  KamikazeBomb: (p: { editor: unknown }) => {
    bomb.editors.push(p.editor);
    return <div data-layer={p.editor ? 'bomb-with-editor' : 'bomb'} />;
  },
}));
const overlay = (name: string) => (p: { onContinue: () => void }) => <button data-layer={name} onClick={p.onContinue}>{name}</button>;
vi.mock('../effects/overlays/GoalReachedOverlay', () => ({ GoalReachedOverlay: overlay('goal') }));
vi.mock('../effects/overlays/DefeatOverlay', () => ({ DefeatOverlay: overlay('defeat') }));
vi.mock('../effects/overlays/TimeUpOverlay', () => ({ TimeUpOverlay: overlay('timeup') }));
vi.mock('../effects/sound/useDangerSound', () => ({ useDangerSound: () => {} }));

const { SessionScreen } = await import('./SessionScreen');

const latest = () => session.options[session.options.length - 1];
// The counts of the empty document's plain text.
const EMPTY = { words: 0, chars: 0 };
const layers = () => [...document.querySelectorAll('#editor-wrap > *')].map((el) => el.getAttribute('data-layer') ?? el.className);

function show(config: Partial<typeof DEFAULT_CONFIG> = {}, onEnd = vi.fn()) {
  useAppStore.setState({ config: { ...DEFAULT_CONFIG, ...config }, completedSession: null });
  const view = render(<SessionScreen onEnd={onEnd} />);
  return { ...view, onEnd };
}

beforeEach(() => {
  session.options = [];
  session.updates = [];
  session.paused = false;
  session.goalReached = false;
  stings.played = [];
  stats.getStats.mockReset().mockResolvedValue({ currentStreak: 0 });
  stats.saveSession.mockReset().mockResolvedValue(undefined);
  autosave.options = [];
});
afterEach(() => cleanup());

describe('at mount', () => {
  test('the controller gets the empty text once, through the refreshed forwarder', async () => {
    show();
    expect(session.updates).toEqual([EMPTY]);
    expect(latest().getContent()).toBe('<p></p>');
  });

  test('the grace slider feeds the controller but never the store', () => {
    show({ gracePeriod: 10, fontSize: 18 });
    expect(latest().config).toMatchObject({ gracePeriod: 10, fontSize: 18 });
    fireEvent.change(screen.getByRole('slider', { name: /Grace/ }), { target: { value: '31' } });
    fireEvent.change(screen.getByRole('slider', { name: /Font size/ }), { target: { value: '23' } });
    expect(latest().config).toMatchObject({ gracePeriod: 31, fontSize: 18 });
    expect(Object.keys(latest().config)).toEqual(Object.keys(DEFAULT_CONFIG));
    expect(useAppStore.getState().config).toMatchObject({ gracePeriod: 10, fontSize: 18 });
  });

  test.each([
    [1, '1 day'],
    [4, '4 days'],
  ])('reads the streak once: %i shows %s', async (days, text) => {
    stats.getStats.mockResolvedValue({ currentStreak: days });
    show();
    expect(await screen.findByText(text)).toBeTruthy();
    expect(stats.getStats).toHaveBeenCalledTimes(1);
  });

  test('an unreadable streak is logged and shows 0 days', async () => {
    const failure = new Error('broken stats');
    stats.getStats.mockRejectedValue(failure);
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    show();
    await vi.waitFor(() => expect(logged).toHaveBeenCalledWith(failure));
    expect(screen.getByText('0 days')).toBeTruthy();
    logged.mockRestore();
  });
});

describe('pause', () => {
  test('each change of the pause flag switches the editability and sends the text again', () => {
    const { rerender, container } = show();
    const content = () => container.querySelector('.editor')!;
    session.paused = true;
    rerender(<SessionScreen onEnd={vi.fn()} />);
    expect(content().getAttribute('contenteditable')).toBe('false');
    expect(container.querySelector('.pauseBar')!.classList.contains('pauseBarVisible')).toBe(true);
    expect(session.updates).toEqual([EMPTY, EMPTY]);

    session.paused = false;
    rerender(<SessionScreen onEnd={vi.fn()} />);
    expect(content().getAttribute('contenteditable')).toBe('true');
    expect(session.updates).toEqual([EMPTY, EMPTY, EMPTY]);
  });
});

describe('end of the session', () => {
  test('the record is queued for saving, then goes into the store, before the shell hears of it', () => {
    const seen: (SessionRecord | null)[] = [];
    stats.saveSession.mockImplementation(async () => { seen.push(useAppStore.getState().completedSession); });
    const onEnd = vi.fn(() => seen.push(useAppStore.getState().completedSession));
    show({}, onEnd);
    const record = { id: 'r1' } as SessionRecord;
    act(() => latest().onEnd(record));
    expect(stats.saveSession).toHaveBeenCalledExactlyOnceWith(record);
    expect(onEnd).toHaveBeenCalledWith(record);
    expect(seen).toEqual([null, record]);
  });

  test.each([
    ['rejects', () => stats.saveSession.mockRejectedValue(new Error('disk on fire'))],
    ['throws', () => stats.saveSession.mockImplementation(() => { throw new Error('disk on fire'); })],
  ])('a save that %s is logged; the summary still gets the record', async (_how, fail) => {
    fail();
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { onEnd } = show();
    const record = { id: 'r2' } as SessionRecord;
    act(() => latest().onEnd(record));
    expect(onEnd).toHaveBeenCalledWith(record);
    await vi.waitFor(() => expect(logged).toHaveBeenCalledWith('[useSession] save failed:', expect.any(Error)));
    logged.mockRestore();
  });

  test('the autosave runs for this session with the editor\'s HTML and the stored switch', () => {
    show({ autoSave: true });
    const options = autosave.options[autosave.options.length - 1];
    expect(options.sessionId).toBe(latest().sessionId);
    expect(options.enabled).toBe(true);
    expect(options.getContent()).toBe('<p></p>');
    cleanup();
    show({ autoSave: false });
    expect(autosave.options[autosave.options.length - 1].enabled).toBe(false);
  });
});

describe('effects and end cards', () => {
  test('stack in their fixed order and each continue closes only its own card', () => {
    show({ penaltyStyle: 'glitch' });
    expect(layers()).toEqual(['penalty-glitch', 'editorContainer', 'pauseBar']);
    act(() => {
      latest().onTimeUp();
      latest().onDefeat();
      latest().onGoalReached();
    });
    expect(layers()).toEqual(['penalty-glitch', 'goal', 'defeat', 'timeup', 'editorContainer', 'pauseBar']);
    fireEvent.click(screen.getByText('defeat'));
    expect(layers()).toEqual(['penalty-glitch', 'goal', 'timeup', 'editorContainer', 'pauseBar']);
  });

  test('goal and defeat play their stings; time-up plays none', () => {
    show({ mode: 'zen' });
    act(() => latest().onTimeUp());
    expect(stings.played).toEqual([]);
    act(() => latest().onGoalReached());
    act(() => latest().onDefeat());
    expect(stings.played.map((url) => url.split('/').pop())).toEqual(['victory.mp3', 'defeat.mp3']);
  });

  test('kamikaze puts the word bomb, given the editor, in place of the penalty layer', () => {
    show({ mode: 'kamikaze' });
    expect(layers()[0]).toBe('bomb-with-editor');
  });

  test('redraws neither rebuild the editor nor re-apply its options', () => {
    bomb.editors = [];
    const { rerender } = show({ mode: 'kamikaze' });
    // The first draw comes before the editor exists; it is made once, in the mount effect.
    const editor = bomb.editors.find(Boolean) as import('@tiptap/react').Editor;
    const setOptions = vi.spyOn(editor, 'setOptions');
    for (let i = 0; i < 3; i++) rerender(<SessionScreen onEnd={vi.fn()} />);
    expect(new Set(bomb.editors.filter(Boolean))).toEqual(new Set([editor]));
    expect(setOptions).not.toHaveBeenCalled();
  });

  test('the "Goal reached" badge follows the controller', () => {
    const { rerender } = show();
    expect(screen.queryByText('Goal reached')).toBeNull();
    session.goalReached = true;
    rerender(<SessionScreen onEnd={vi.fn()} />);
    expect(screen.getByText('Goal reached').className).toBe('modeBadge modeBadge_zen');
  });
});
