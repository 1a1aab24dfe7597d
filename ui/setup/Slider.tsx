// A range control that draws any stored value: the thumb goes where the range allows, while
// the store keeps the value until the user moves the thumb.
import { sliderPosition } from './setupRules';
import type { SliderRange } from './setupTables';
import './Slider.css';

export function Slider({ label, value, range, onChange }: {
  label: string;
  value: unknown;
  range: SliderRange;
  onChange: (value: number) => void;
}) {
  return (
    <input
      type="range"
      className="slider"
      aria-label={label}
      min={range.min}
      max={range.max}
      step={range.step}
      value={sliderPosition(value, range)}
      onChange={(event) => onChange(Number(event.currentTarget.value))}
    />
  );
}
