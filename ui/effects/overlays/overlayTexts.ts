// Figures shown on the end cards.

/** Digit grouping of the page's default locale, e.g. 1,234 in English. */
export function formatCount(n: number): string {
  return n.toLocaleString();
}

export interface DefeatFigures {
  shortfall: number;
  percent: number;
}

export function defeatFigures(wordCount: number, goalValue: number): DefeatFigures {
  return {
    shortfall: goalValue - wordCount,
    percent: goalValue > 0 ? Math.round((wordCount / goalValue) * 100) : 100,
  };
}

/** The shortfall in plain digits; it turns negative once the writer has typed past the goal. */
export function shortfallQuestion(shortfall: number): string {
  return `${shortfall} word${shortfall === 1 ? '' : 's'} short. Keep going?`;
}
