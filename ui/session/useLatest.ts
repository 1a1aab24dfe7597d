// Timers and callbacks reach the newest inputs through a ref that every render refreshes,
// so a changed option takes effect without restarting anything.
import { useRef, type MutableRefObject } from 'react';

export function useLatest<T>(value: T): MutableRefObject<T> {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}
