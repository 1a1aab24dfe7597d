import type { EditorView } from '@tiptap/pm/view';

export interface Point {
  x: number;
  y: number;
}

export const FALLBACK_POINT: Point = { x: 200, y: 200 };

/**
 * The middle of the word horizontally and of its first line vertically, relative to the editor
 * area; null when the area is missing or the view cannot measure the positions.
 */
export function explosionPoint(view: EditorView, from: number, to: number): Point | null {
  try {
    const area = view.dom.closest('#editor-wrap');
    if (!area) return null;
    const start = view.coordsAtPos(from);
    const end = view.coordsAtPos(to);
    const box = area.getBoundingClientRect();
    return {
      x: (start.left + end.right) / 2 - box.left,
      y: start.top - box.top + (start.bottom - start.top) / 2,
    };
  } catch {
    return null;
  }
}
