// Word goal and time limit: a slider and presets each.
import { Slider } from './Slider';
import { valueText } from './setupRules';
import { TIME_LIMIT_PRESETS, TIME_LIMIT_RANGE, WORD_GOAL_PRESETS, WORD_GOAL_RANGE, type SliderRange } from './setupTables';
import './GoalCard.css';

function GoalHalf({ label, value, unit, range, presets, onChange }: {
  label: string;
  value: unknown;
  unit: string;
  range: SliderRange;
  presets: readonly number[];
  onChange: (value: number) => void;
}) {
  return (
    <div className="goalHalf">
      <div className="goalHead">
        <span className="goalLabel">{label}</span>
        <span className="goalVal">{valueText(value)}{unit}</span>
      </div>
      <Slider label={label} value={value} range={range} onChange={onChange} />
      <div className="presets">
        {presets.map((preset) => (
          <button
            key={preset}
            type="button"
            className={value === preset ? 'preset presetActive' : 'preset'}
            aria-pressed={value === preset}
            onClick={() => onChange(preset)}
          >
            {preset}
          </button>
        ))}
      </div>
    </div>
  );
}

export function GoalCard({ wordGoal, timeLimit, onWordGoalChange, onTimeLimitChange }: {
  wordGoal: unknown;
  timeLimit: unknown;
  onWordGoalChange: (words: number) => void;
  onTimeLimitChange: (minutes: number) => void;
}) {
  return (
    <section className="card">
      <div className="sectionLabel">Goal</div>
      <div className="goalHalves">
        <GoalHalf label="Words" value={wordGoal} unit="" range={WORD_GOAL_RANGE} presets={WORD_GOAL_PRESETS} onChange={onWordGoalChange} />
        <div className="goalSeparator" />
        <GoalHalf label="Time" value={timeLimit} unit=" min" range={TIME_LIMIT_RANGE} presets={TIME_LIMIT_PRESETS} onChange={onTimeLimitChange} />
      </div>
    </section>
  );
}
