// The one thing the summary lets the user change: the title the exports use. Every keystroke
// goes to the store, so the export file names follow it at once.
import { useState } from 'react';
import { useAppStore } from '../shell/store';
import { titleOrUntitled } from './sessionTitle';
import './TitleEditor.css';

const TITLE_LENGTH = 80;

export function TitleEditor() {
  const title = useAppStore((state) => state.config.sessionTitle);
  const setConfig = useAppStore((state) => state.setConfig);
  const [editing, setEditing] = useState(false);

  if (editing) {
    return (
      <input className="titleEdit" autoFocus value={title} maxLength={TITLE_LENGTH} placeholder="Session title"
        onChange={(event) => setConfig({ sessionTitle: event.target.value })}
        onBlur={() => setEditing(false)}
        onKeyDown={(event) => { if (event.key === 'Enter') setEditing(false); }} />
    );
  }
  return (
    <button type="button" className="titleDisplay" onClick={() => setEditing(true)}>
      {titleOrUntitled(title)}
      <svg className="titlePencil" width="12" height="12" viewBox="0 0 12 12" fill="none" stroke="currentColor"
        strokeWidth="1.3" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
        <path d="M8 2l2 2-6 6H2V8l6-6z" />
      </svg>
    </button>
  );
}
