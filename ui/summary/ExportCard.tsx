// The three export buttons. They show no progress; only a file that could not be written is
// mentioned, beside its button, until an export of that format succeeds.
import { useState } from 'react';
import type { ExportFormat } from './exportFileName';
import { exportSession } from './exportSession';
import './ExportCard.css';

// The icon colours are the formats' own, the same in every theme.
const EXPORT_BUTTONS: readonly { format: ExportFormat; icon: string; background: string; color: string; caption: string }[] = [
  { format: 'txt', icon: '.txt', background: '#E6F1FB', color: '#0C447C', caption: 'Plain text' },
  { format: 'md', icon: '.md', background: '#E1F5EE', color: '#085041', caption: 'Markdown' },
  { format: 'docx', icon: '.docx', background: '#EEEDFE', color: '#3C3489', caption: 'Word doc' },
];

export function ExportCard() {
  const [failed, setFailed] = useState<ReadonlySet<ExportFormat>>(new Set());
  const run = async (format: ExportFormat) => {
    const outcome = await exportSession(format);
    if (outcome === 'cancelled') return;
    setFailed((now) => {
      const next = new Set(now);
      if (outcome === 'failed') next.add(format);
      else next.delete(format);
      return next;
    });
  };
  return (
    <div className="card">
      <span className="sectionLabel">Export</span>
      <div className="exportGrid">
        {EXPORT_BUTTONS.map(({ format, icon, background, color, caption }) => (
          <div key={format} className="expItem">
            <button type="button" className="expBtn" onClick={() => void run(format)}>
              <span className="expIcon" style={{ background, color }}>{icon}</span>
              {caption}
            </button>
            <span className="expFailed" role="status">{failed.has(format) ? 'Could not save the file' : ''}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
