// The on/off options. A stored value that is not a boolean counts by its truth.
import { useId } from 'react';
import { OPTIONS, type OptionMember } from './setupTables';
import type { SessionConfig } from '../session/config';
import './OptionToggles.css';

export function OptionToggles({ config, onChange }: {
  config: SessionConfig;
  onChange: (member: OptionMember, value: boolean) => void;
}) {
  const idPrefix = useId();
  return (
    <>
      <div className="divider" />
      <div className="sectionLabel">Options</div>
      <div className="optsGrid">
        {OPTIONS.map(({ member, label }) => {
          const on = Boolean(config[member]);
          const labelId = `${idPrefix}-${member}`;
          return (
            <div key={member} className="optRow">
              <span className="optLabel" id={labelId}>{label}</span>
              <button
                type="button"
                role="switch"
                aria-checked={on ? 'true' : 'false'}
                aria-labelledby={labelId}
                className={on ? 'toggle toggleOn' : 'toggle'}
                onClick={() => onChange(member, !on)}
              />
            </div>
          );
        })}
      </div>
    </>
  );
}
