// Whole numbers shown or stored are rounded to the nearest integer, halves upward.
// Math.round already rounds .5 toward +Infinity, and unlike floor(x + 0.5) it does not turn
// 0.49999999999999994 into 1.
export function roundHalfUp(value: number): number {
  return Math.round(value);
}
