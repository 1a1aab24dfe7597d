// The first screen: the whole configuration on one page. Every control writes its one member
// to the store as it is used; there is nothing to confirm.
import { useEffect } from 'react';
import { holdKeysFromPress, noteKeysBeforePress } from '../shell/keysAhead';
import { useAppStore } from '../shell/store';
import { GoalCard } from './GoalCard';
import { ModePicker } from './ModePicker';
import { StyleChoices } from './StyleChoices';
import { AppearancePicker } from './AppearancePicker';
import { OptionToggles } from './OptionToggles';
import type { SessionConfig } from '../session/config';
import './SetupScreen.css';

const TITLE_MAX_LENGTH = 80;

function TitleIcon() {
  return (
    <svg className="titleIcon" width="14" height="14" viewBox="0 0 14 14" fill="none" stroke="currentColor"
      strokeWidth="1.3" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M2 4h10M2 7h7M2 10h5" />
    </svg>
  );
}

function TitleCard({ title, onChange }: { title: unknown; onChange: (title: string) => void }) {
  return (
    <section className="card titleCard">
      <TitleIcon />
      <input
        type="text"
        className="titleInput"
        placeholder="Session title (optional)"
        aria-label="Session title"
        maxLength={TITLE_MAX_LENGTH}
        value={typeof title === 'string' ? title : ''}
        // Leading blanks would only push the title off its line; trailing ones may be mid-typing.
        onChange={(event) => onChange(event.currentTarget.value.trimStart())}
      />
    </section>
  );
}

export function SetupScreen({ onStart }: { onStart: () => void }) {
  const { config, setConfig } = useAppStore();
  const set = <K extends keyof SessionConfig>(member: K) => (value: SessionConfig[K]) =>
    setConfig({ [member]: value } as Partial<SessionConfig>);
  useEffect(noteKeysBeforePress, []);

  return (
    <div className="page" data-screen="setup" data-theme={String(config.theme)}>
      <header className="logo">
        <h1 className="logoTitle">QuillStreak</h1>
        <p className="logoSub">write. don't stop.</p>
      </header>
      <main className="wrap">
        <GoalCard
          wordGoal={config.wordGoal}
          timeLimit={config.timeLimit}
          onWordGoalChange={set('wordGoal')}
          onTimeLimitChange={set('timeLimit')}
        />
        <TitleCard title={config.sessionTitle} onChange={set('sessionTitle')} />
        <div className="row2">
          <section className="card">
            <ModePicker
              mode={config.mode}
              gracePeriod={config.gracePeriod}
              onModeChange={set('mode')}
              onGraceChange={set('gracePeriod')}
            />
            <StyleChoices
              mode={config.mode}
              penaltyStyle={config.penaltyStyle}
              soundStyle={config.soundStyle}
              onPenaltyChange={set('penaltyStyle')}
              onSoundChange={set('soundStyle')}
            />
          </section>
          <section className="card">
            <AppearancePicker
              theme={config.theme}
              fontFamily={config.fontFamily}
              fontSize={config.fontSize}
              onThemeChange={set('theme')}
              onFontFamilyChange={set('fontFamily')}
              onFontSizeChange={set('fontSize')}
            />
            <OptionToggles config={config} onChange={(member, value) => setConfig({ [member]: value })} />
          </section>
        </div>
        <div className="startWrap">
          {/* The keys typed from the press on belong to the text of the session it starts. */}
          <button type="button" className="startBtn" onPointerDown={holdKeysFromPress} onClick={onStart}>
            Start writing
          </button>
        </div>
      </main>
    </div>
  );
}
