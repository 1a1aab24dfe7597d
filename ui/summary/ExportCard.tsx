// The buttons give no feedback of their own: an export reports nothing to the user.
import type { ExportFormat } from './exportFileName';
import { exportSession } from './exportSession';

// The icon colours are the formats' own, the same in every theme.
const EXPORT_BUTTONS: readonly { format: ExportFormat; icon: string; background: string; color: string; caption: string }[] = [
  { format: 'txt', icon: '.txt', background: '#E6F1FB', color: '#0C447C', caption: 'Plain text' },
  { format: 'md', icon: '.md', background: '#E1F5EE', color: '#085041', caption: 'Markdown' },
  { format: 'docx', icon: '.docx', background: '#EEEDFE', color: '#3C3489', caption: 'Word doc' },
];

export function ExportCard() {
  return (
    <div className="card">
      <span className="sectionLabel">Export</span>
      <div className="exportGrid">
        {EXPORT_BUTTONS.map(({ format, icon, background, color, caption }) => (
          <button key={format} type="button" className="expBtn" onClick={() => void exportSession(format)}>
            <span className="expIcon" style={{ background, color }}>{icon}</span>
            {caption}
          </button>
        ))}
      </div>
    </div>
  );
}
