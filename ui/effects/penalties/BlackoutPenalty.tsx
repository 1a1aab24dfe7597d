import { useEffect, useState } from 'react';
import { penaltyParams } from './penaltyParams';
import { flickerBackground, flickerPeriod, flickerTransitionMs } from './flicker';
import './BlackoutPenalty.css';

/** The flag survives period changes so a faster rhythm continues from the current state. */
function useFlicker(period: number): boolean {
  const [on, setOn] = useState(false);
  useEffect(() => {
    if (period <= 0) return;
    const timer = setInterval(() => setOn((v) => !v), period);
    return () => clearInterval(timer);
  }, [period]);
  return on;
}

/** The text colour rules live in the effects sheet, keyed by this attribute on the editor area. */
function useTextFade(level: number): void {
  useEffect(() => {
    const wrap = document.getElementById('editor-wrap');
    if (!wrap) return;
    wrap.setAttribute('data-blackout', String(level));
    return () => wrap.removeAttribute('data-blackout');
  }, [level]);
}

export function BlackoutPenalty({ p }: { p: number }) {
  const { flickerOpacity, textFadeLevel } = penaltyParams(p);
  const period = flickerPeriod(p);
  const on = useFlicker(period);
  useTextFade(textFadeLevel);

  if (p >= 1) {
    return (
      <div className="penalty-blackout">
        <div className="blackoutScreen" />
        <div className="tvOffLine" />
      </div>
    );
  }
  if (period === 0) return null;
  return (
    <div className="penalty-flicker">
      <div
        className="flickerFill"
        style={{
          background: flickerBackground(on, flickerOpacity),
          transition: `background ${flickerTransitionMs(period)}ms`,
        }}
      />
    </div>
  );
}
