// The side panel: the session's figures, the format buttons, the in-session sliders and the
// end button. The format buttons read their state whenever the screen redraws.
import type { Editor } from '@tiptap/react';
import type { ReactNode } from 'react';
import { AlignIcon } from './icons';
import { streakLabel } from './sessionLabels';
import './SidePanel.css';

const ALIGNMENTS = ['left', 'center', 'right', 'justify'] as const;

export interface SidePanelProps {
  open: boolean;
  editor: Editor | null;
  streakDays: number;
  wordGoal: unknown;
  timeLimit: unknown;
  mode: string;
  grace: number;
  onGrace: (seconds: number) => void;
  fontSize: number;
  onFontSize: (pixels: number) => void;
  elapsedText: string;
  words: number;
  onEnd: (...ignored: unknown[]) => void;
}

function Section({ label, children }: { label: string; children: ReactNode }) {
  return (
    <section className="panelSection">
      <span className="panelLabel">{label}</span>
      {children}
    </section>
  );
}

function Row({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="panelRow">
      <span>{label}</span>
      <span className="panelRowVal">{value}</span>
    </div>
  );
}

function FormatButton(props: { title: string; active: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      className={props.active ? 'fmtBtn fmtActive' : 'fmtBtn'}
      title={props.title}
      aria-label={props.title}
      aria-pressed={props.active}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

function Slider(props: { label: string; min: number; max: number; value: number; text: string; onChange: (value: number) => void }) {
  return (
    <label className="mslider">
      <span className="msliderLabel">{props.label}</span>
      <input
        type="range"
        min={props.min}
        max={props.max}
        step={1}
        value={props.value}
        onChange={(event) => props.onChange(Number(event.target.value))}
      />
      <span className="msliderVal">{props.text}</span>
    </label>
  );
}

export function SidePanel(props: SidePanelProps) {
  const { editor } = props;
  return (
    <aside className={props.open ? 'panel' : 'panel panelCollapsed'} inert={!props.open}>
      <div className="panelInner">
        <Section label="Session">
          <div className="streakPill">
            <span className="streakDot" />
            <span className="streakText">Streak</span>
            <strong className="streakDays">{streakLabel(props.streakDays)}</strong>
          </div>
          <Row label="Words goal" value={`${props.wordGoal} words`} />
          <Row label="Time limit" value={`${props.timeLimit} min`} />
          <Row label="Mode" value={props.mode} />
        </Section>
        <div className="pdivider" />
        <Section label="Format">
          <div className="formatRow">
            <FormatButton title="Bold" active={!!editor?.isActive('bold')} onClick={() => editor?.chain().focus().toggleBold().run()}>
              <strong>B</strong>
            </FormatButton>
            <FormatButton title="Italic" active={!!editor?.isActive('italic')} onClick={() => editor?.chain().focus().toggleItalic().run()}>
              <em>I</em>
            </FormatButton>
          </div>
          <div className="formatRow">
            {ALIGNMENTS.map((align) => (
              <FormatButton
                key={align}
                title={`Align ${align}`}
                active={!!editor?.isActive({ textAlign: align })}
                onClick={() => editor?.chain().focus().setTextAlign(align).run()}
              >
                <AlignIcon align={align} />
              </FormatButton>
            ))}
          </div>
        </Section>
        <div className="pdivider" />
        <Section label="Adjust">
          {props.mode !== 'zen' && (
            <Slider label="Grace" min={5} max={40} value={props.grace} text={`${props.grace}s`} onChange={props.onGrace} />
          )}
          <Slider label="Font size" min={12} max={24} value={props.fontSize} text={String(props.fontSize)} onChange={props.onFontSize} />
        </Section>
        <div className="pdivider" />
        <Section label="This session">
          <Row label="Time elapsed" value={props.elapsedText} />
          <Row label="Words" value={props.words} />
        </Section>
      </div>
      <button type="button" className="endBtn" onClick={props.onEnd}>
        End session
      </button>
    </aside>
  );
}
