import { useCallback, useEffect, useRef, useState, type MutableRefObject } from 'react';
import type { Editor } from '@tiptap/react';
import { findCandidates, pickCandidate, type CandidateWord } from './wordCandidates';
import { trackWord, type WordTracker } from './wordTracker';
import { explosionPoint, FALLBACK_POINT, type Point } from './explosionPoint';
import { boomPlayer, type BoomPlayer } from './boom';
import explosionUrl from '../../assets/explosion.gif';
import './KamikazeBomb.css';

export interface KamikazeBombProps {
  editor: Editor | null;
  onKamikazeRef: MutableRefObject<(() => void) | null>;
}

const FLASH_MS = 300;
const DETONATE_MS = 160;
const EXPLOSION_MS = 2000;
/** Named by the picture's filter in KamikazeBomb.css. */
const EXPLOSION_KEY = 'kamikaze-explosion-key';

interface Explosion extends Point {
  id: number;
}

/**
 * The picture is fire on black, made for the "screen" blend, which leaves only a faint glow on
 * a light page. On the light pages the picture is drawn normally with this filter instead: each
 * pixel as opaque as its red is strong (fire is red at every stage, from white to embers), so
 * the black goes and the fire keeps its colours, fading as the picture does.
 */
function ExplosionKey() {
  return (
    <svg className="kamikaze-explosionKey" width="0" height="0" aria-hidden="true">
      <filter id={EXPLOSION_KEY} colorInterpolationFilters="sRGB">
        <feColorMatrix type="matrix" values="1 0 0 0 0  0 1 0 0 0  0 0 1 0 0  1 0 0 0 0" />
      </filter>
    </svg>
  );
}

export function KamikazeBomb({ editor, onKamikazeRef }: KamikazeBombProps) {
  const [flash, setFlash] = useState(false);
  const [explosion, setExplosion] = useState<Explosion | null>(null);
  const explosionCount = useRef(0);
  // A newer strike never cancels an older one's timers (its hide timer still removes whatever
  // explosion is shown then); everything still pending goes when the bomb does.
  const pending = useRef(new Set<() => void>());
  const booms = useRef<BoomPlayer | null>(null);

  const later = useCallback((ms: number, run: () => void) => {
    const timer = setTimeout(() => {
      pending.current.delete(cancel);
      run();
    }, ms);
    const cancel = () => clearTimeout(timer);
    pending.current.add(cancel);
  }, []);

  const detonate = useCallback((target: Editor, chosen: CandidateWord, tracker: WordTracker) => {
    if (target.isDestroyed) return;
    const located = tracker.locate();
    const range = located ?? chosen;
    const point = explosionPoint(target.view, range.from, range.to) ?? FALLBACK_POINT;
    setExplosion({ ...point, id: ++explosionCount.current });
    booms.current?.play();
    // The writer may have typed in the meantime: only the word itself may go, never other text.
    if (located) target.chain().setTextSelection({ from: located.from, to: located.to }).deleteSelection().run();
    later(EXPLOSION_MS, () => setExplosion(null));
  }, [later]);

  const trigger = useCallback(() => {
    if (!editor || editor.isDestroyed) return;
    const chosen = pickCandidate(findCandidates(editor.state.doc));
    if (!chosen) return;

    const tracker = trackWord(editor, chosen);
    const unfollow = () => tracker.stop();
    pending.current.add(unfollow);

    setFlash(true);
    later(FLASH_MS, () => setFlash(false));
    later(DETONATE_MS, () => {
      unfollow();
      pending.current.delete(unfollow);
      detonate(editor, chosen, tracker);
    });
  }, [editor, later, detonate]);

  useEffect(() => {
    onKamikazeRef.current = trigger;
    return () => {
      onKamikazeRef.current = null;
    };
  }, [trigger, onKamikazeRef]);

  useEffect(() => {
    const all = pending.current;
    const player = boomPlayer();
    booms.current = player;
    return () => {
      for (const cancel of all) cancel();
      all.clear();
      player.release();
      booms.current = null;
    };
  }, []);

  return (
    <>
      {flash && <div className="kamikaze-flash" />}
      {explosion && (
        <div className="kamikaze-explosion" style={{ left: explosion.x - 25, top: explosion.y - 25 }}>
          <ExplosionKey />
          <img key={explosion.id} src={explosionUrl} alt="" />
        </div>
      )}
    </>
  );
}
