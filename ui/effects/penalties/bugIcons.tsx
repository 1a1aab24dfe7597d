// The three insect drawings: no fill of their own, only the listed parts are painted, later parts
// over earlier ones.

const SPIDER = '#1a1a1a';
const ROACH = '#3a2a10';
const ANT = '#111';

type Line = readonly [number, number, number, number];

function Lines({ lines, stroke, width, round }: { lines: readonly Line[]; stroke: string; width: number; round?: boolean }) {
  return (
    <>
      {lines.map(([x1, y1, x2, y2]) => (
        <line
          key={`${x1},${y1},${x2},${y2}`}
          x1={x1}
          y1={y1}
          x2={x2}
          y2={y2}
          stroke={stroke}
          strokeWidth={width}
          strokeLinecap={round ? 'round' : 'butt'}
        />
      ))}
    </>
  );
}

export function SpiderIcon({ size }: { size: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none">
      <ellipse cx={12} cy={14} rx={4} ry={5} fill={SPIDER} />
      <circle cx={12} cy={8} r={3} fill={SPIDER} />
      <circle cx={10.5} cy={7} r={0.8} fill="#ff3333" />
      <circle cx={13.5} cy={7} r={0.8} fill="#ff3333" />
      <Lines lines={[[8, 11, 2, 8], [8, 13, 1, 13], [8, 15, 2, 18], [8, 17, 3, 21]]} stroke={SPIDER} width={1.2} round />
      <Lines lines={[[16, 11, 22, 8], [16, 13, 23, 13], [16, 15, 22, 18], [16, 17, 21, 21]]} stroke={SPIDER} width={1.2} round />
      <Lines lines={[[12, 3, 12, 5]]} stroke="#888" width={0.8} />
    </svg>
  );
}

export function RoachIcon({ size }: { size: number }) {
  return (
    <svg width={size} height={size * 1.4} viewBox="0 0 20 28" fill="none">
      <ellipse cx={10} cy={16} rx={5} ry={8} fill={ROACH} />
      <ellipse cx={10} cy={7} rx={3} ry={3.5} fill={ROACH} />
      <Lines lines={[[7, 12, 7, 22], [13, 12, 13, 22]]} stroke="#5a4a20" width={0.8} />
      <Lines lines={[[8, 4, 3, 0], [12, 4, 17, 0]]} stroke={ROACH} width={0.9} round />
      <Lines lines={[[5, 13, 0, 11], [5, 16, 0, 16], [5, 19, 0, 22]]} stroke={ROACH} width={1} round />
      <Lines lines={[[15, 13, 20, 11], [15, 16, 20, 16], [15, 19, 20, 22]]} stroke={ROACH} width={1} round />
    </svg>
  );
}

export function AntIcon({ size }: { size: number }) {
  return (
    <svg width={size * 0.8} height={size * 1.5} viewBox="0 0 16 30" fill="none">
      <circle cx={8} cy={5} r={2.5} fill={ANT} />
      <circle cx={8} cy={13} r={3} fill={ANT} />
      <ellipse cx={8} cy={22} rx={3.5} ry={5} fill={ANT} />
      <Lines lines={[[6.5, 3, 2, 0], [9.5, 3, 14, 0]]} stroke={ANT} width={0.9} round />
      <circle cx={2} cy={0} r={0.8} fill={ANT} />
      <circle cx={14} cy={0} r={0.8} fill={ANT} />
      <Lines lines={[[5, 11, 0, 9], [5, 13, 0, 13], [5, 15, 0, 18]]} stroke={ANT} width={1} round />
      <Lines lines={[[11, 11, 16, 9], [11, 13, 16, 13], [11, 15, 16, 18]]} stroke={ANT} width={1} round />
    </svg>
  );
}
