import { useEffect, useRef, useState } from 'react';
import { penaltyParams } from './penaltyParams';
import { reconcileBugs, type Bug } from './bugs';
import { FallingBug } from './FallingBug';
import './BugsPenalty.css';

export function BugsPenalty({ p }: { p: number }) {
  const { bugCount } = penaltyParams(p);
  const [bugs, setBugs] = useState<readonly Bug[]>([]);
  // The list and its id counter are kept outside the state updater so no insect is drawn twice.
  const herd = useRef<{ bugs: readonly Bug[]; nextId: number }>({ bugs: [], nextId: 0 });

  useEffect(() => {
    herd.current = reconcileBugs(herd.current.bugs, bugCount, herd.current.nextId);
    setBugs(herd.current.bugs);
  }, [bugCount]);

  return (
    <div className="penalty-bugs">
      {bugs.map((bug) => (
        <FallingBug key={bug.id} bug={bug} />
      ))}
    </div>
  );
}
