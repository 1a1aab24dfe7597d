import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/react';
import { GoalReachedOverlay } from './GoalReachedOverlay';
import { DefeatOverlay } from './DefeatOverlay';
import { TimeUpOverlay } from './TimeUpOverlay';
import { defeatFigures, shortfallQuestion } from './overlayTexts';

// jsdom has no 2-D context; the cards must work without one.
beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('defeat figures', () => {
  test.each([
    [1234, 2000, 766, 62],
    [0, 500, 500, 0],
    [499, 500, 1, 100],
    [510, 500, -10, 102],
    [1, 8, 7, 13], // 12.5 rounds up
  ])('%s of %s words: %s short, %s %', (words, goal, shortfall, percent) => {
    expect(defeatFigures(words, goal)).toEqual({ shortfall, percent });
  });

  test.each([
    [1, '1 word short. Keep going?'],
    [0, '0 words short. Keep going?'],
    [2, '2 words short. Keep going?'],
    [766, '766 words short. Keep going?'],
    [-10, '-10 words short. Keep going?'],
  ])('shortfall %s reads "%s"', (shortfall, question) => {
    expect(shortfallQuestion(shortfall)).toBe(question);
  });
});

describe('the cards', () => {
  const actions = () => ({ onContinue: vi.fn(), onEnd: vi.fn() });

  test('the defeat card groups digits in the sentence but not in the shortfall', () => {
    const view = render(<DefeatOverlay wordCount={1234} goalValue={2000} {...actions()} />);
    const sentence = view.container.querySelector('.endSentence')!;
    expect(sentence.textContent).toBe('You wrote 1,234 of 2,000 words.');
    expect([...sentence.querySelectorAll('strong')].map((b) => b.textContent)).toEqual(['1,234', '2,000']);
    expect(view.container.querySelector('.endQuestion')!.textContent).toBe('766 words short. Keep going?');
    expect(view.container.querySelector<HTMLElement>('.defeatFill')!.style.width).toBe('62%');
    expect(view.container.querySelector('.defeatLabel')!.textContent).toBe('62%');
    expect(view.getByRole('heading').textContent).toBe("Time's up");
  });

  test.each([
    ['goal', GoalReachedOverlay, 'Goal reached!', 'Want to keep going?'],
    ['time-up', TimeUpOverlay, "Time's up", 'Want to keep writing?'],
  ] as const)('the %s card', (_name, Card, title, question) => {
    const view = render(<Card wordCount={1234} {...actions()} />);
    expect(view.getByRole('heading').textContent).toBe(title);
    expect(view.container.querySelector('.endSentence')!.textContent).toBe('You wrote 1,234 words.');
    expect(view.container.querySelector('.endQuestion')!.textContent).toBe(question);
  });

  test.each([
    ['goal', (a: ReturnType<typeof actions>) => <GoalReachedOverlay wordCount={3} {...a} />],
    ['defeat', (a: ReturnType<typeof actions>) => <DefeatOverlay wordCount={3} goalValue={5} {...a} />],
    ['time-up', (a: ReturnType<typeof actions>) => <TimeUpOverlay wordCount={3} {...a} />],
  ])('the %s card closes only through its buttons', (_name, card) => {
    const a = actions();
    const view = render(card(a));
    const overlay = view.container.firstElementChild as HTMLElement;
    fireEvent.click(overlay);
    fireEvent.keyDown(overlay, { key: 'Escape' });
    expect(a.onContinue).not.toHaveBeenCalled();
    expect(a.onEnd).not.toHaveBeenCalled();
    const [primary, secondary] = view.getAllByRole('button');
    expect(secondary.textContent).toBe('End session');
    fireEvent.click(primary);
    expect(a.onContinue).toHaveBeenCalledTimes(1);
    fireEvent.click(secondary);
    expect(a.onEnd).toHaveBeenCalledTimes(1);
  });
});
