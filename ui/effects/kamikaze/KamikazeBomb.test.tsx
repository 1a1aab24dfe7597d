import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, render } from '@testing-library/react';
import type { Editor } from '@tiptap/core';
import type { Editor as ReactEditor } from '@tiptap/react';
import { KamikazeBomb } from './KamikazeBomb';
import { makeEditor } from './testing/editor';

const booms = vi.hoisted(() => ({ play: vi.fn(), release: vi.fn() }));
vi.mock('./boom', () => ({ boomPlayer: () => booms }));
vi.mock('../../assets/explosion.gif', () => ({ default: '/explosion.gif' }));

let editor: Editor;
let slot: { current: (() => void) | null };

function mount(html: string) {
  editor = makeEditor(html);
  slot = { current: null };
  return render(<KamikazeBomb editor={editor as unknown as ReactEditor} onKamikazeRef={slot} />);
}

const text = () => editor.state.doc.textContent;

beforeEach(() => {
  vi.useFakeTimers();
  booms.play.mockClear();
  booms.release.mockClear();
});

afterEach(() => {
  editor.destroy();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('a strike', () => {
  test('flashes, then at 160 ms deletes the word, booms and shows the explosion until 2160 ms', () => {
    const view = mount('<p>keep on writing</p>');
    vi.spyOn(Math, 'random').mockReturnValue(0.5); // the second of three words
    act(() => slot.current!());
    expect(view.container.querySelector('.kamikaze-flash')).not.toBeNull();
    expect(text()).toBe('keep on writing');

    act(() => vi.advanceTimersByTime(160));
    expect(text()).toBe('keep  writing');
    expect(editor.state.selection.empty).toBe(true);
    expect(editor.state.selection.from).toBe(6);
    expect(booms.play).toHaveBeenCalledTimes(1);
    // Outside an editor area the point cannot be measured and falls back to (200, 200).
    const explosion = view.container.querySelector<HTMLElement>('.kamikaze-explosion')!;
    expect([explosion.style.left, explosion.style.top]).toEqual(['175px', '175px']);

    act(() => vi.advanceTimersByTime(140));
    expect(view.container.querySelector('.kamikaze-flash')).toBeNull();
    act(() => vi.advanceTimersByTime(1859));
    expect(view.container.querySelector('.kamikaze-explosion')).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(view.container.querySelector('.kamikaze-explosion')).toBeNull();
  });

  test('the deletion is one undoable change', () => {
    mount('<p>keep on writing</p>');
    vi.spyOn(Math, 'random').mockReturnValue(0);
    act(() => slot.current!());
    act(() => vi.advanceTimersByTime(160));
    expect(text()).toBe(' on writing');
    editor.commands.undo();
    expect(text()).toBe('keep on writing');
  });

  test('follows the word when the writer types before it during the fuse', () => {
    mount('<p>keep on writing</p>');
    vi.spyOn(Math, 'random').mockReturnValue(0.9); // "writing"
    act(() => slot.current!());
    editor.commands.insertContentAt(1, 'so ');
    act(() => vi.advanceTimersByTime(160));
    expect(text()).toBe('so keep on ');
  });

  test('gives up rather than delete other text when the word was changed during the fuse', () => {
    const view = mount('<p>keep on writing</p>');
    vi.spyOn(Math, 'random').mockReturnValue(0.5); // "on"
    act(() => slot.current!());
    editor.commands.insertContentAt(8, 'e'); // "one"
    act(() => vi.advanceTimersByTime(160));
    expect(text()).toBe('keep one writing');
    expect(view.container.querySelector('.kamikaze-explosion')).not.toBeNull();
  });

  test.each([['<p></p>'], ['<p>— ¿¡ éàü …</p>']])('a document without a word (%s) is left alone', (html) => {
    const view = mount(html);
    act(() => slot.current!());
    act(() => vi.advanceTimersByTime(2200));
    expect(view.container.innerHTML).toBe('');
    expect(booms.play).not.toHaveBeenCalled();
  });

  test('each explosion is a fresh picture', () => {
    const view = mount('<p>one two three four</p>');
    act(() => slot.current!());
    act(() => vi.advanceTimersByTime(160));
    const first = view.container.querySelector('img');
    act(() => vi.advanceTimersByTime(1000));
    act(() => slot.current!());
    act(() => vi.advanceTimersByTime(160));
    const second = view.container.querySelector('img');
    expect(second).not.toBeNull();
    expect(second).not.toBe(first);
    expect(view.container.querySelectorAll('img')).toHaveLength(1);
  });
});

describe('the trigger slot', () => {
  test('holds the trigger while mounted, is renewed with a new editor, and is emptied on removal', () => {
    const view = mount('<p>word</p>');
    const first = slot.current;
    expect(first).toBeTypeOf('function');
    const other = makeEditor('<p>other</p>');
    view.rerender(<KamikazeBomb editor={other as unknown as ReactEditor} onKamikazeRef={slot} />);
    expect(slot.current).not.toBe(first);
    view.unmount();
    expect(slot.current).toBeNull();
    other.destroy();
  });

  test('removal cancels a pending detonation and lets the booms go', () => {
    const view = mount('<p>word</p>');
    act(() => slot.current!());
    view.unmount();
    vi.advanceTimersByTime(200);
    expect(text()).toBe('word');
    expect(booms.play).not.toHaveBeenCalled();
    expect(booms.release).toHaveBeenCalledTimes(1);
  });

  test('with no editor the trigger does nothing', () => {
    editor = makeEditor('<p>word</p>');
    slot = { current: null };
    const view = render(<KamikazeBomb editor={null} onKamikazeRef={slot} />);
    act(() => slot.current!());
    expect(view.container.innerHTML).toBe('');
  });
});
