// Theme, editor font and text size, with a line of text drawn as the editor would draw it.
import { Slider } from './Slider';
import { valueText } from './setupRules';
import { FONTS, FONT_SIZE_RANGE, PREVIEW_TEXT, THEMES } from './setupTables';
import type { FontId, ThemeId } from '../session/config';
import './AppearancePicker.css';

/** Only the two named alternatives change the preview; anything else keeps the page font. */
function previewFont(fontFamily: unknown): string | undefined {
  return fontFamily === 'serif' || fontFamily === 'mono' ? FONTS.find((f) => f.id === fontFamily)?.font : undefined;
}

export function AppearancePicker({ theme, fontFamily, fontSize, onThemeChange, onFontFamilyChange, onFontSizeChange }: {
  theme: unknown;
  fontFamily: unknown;
  fontSize: unknown;
  onThemeChange: (theme: ThemeId) => void;
  onFontFamilyChange: (font: FontId) => void;
  onFontSizeChange: (pixels: number) => void;
}) {
  return (
    <>
      <div className="sectionLabel">Appearance</div>
      <div className="themeRow">
        {THEMES.map(({ id, label, swatch }) => (
          <button
            key={id}
            type="button"
            className={theme === id ? 'themeBtn themeBtnActive' : 'themeBtn'}
            aria-pressed={theme === id}
            onClick={() => onThemeChange(id)}
          >
            <span className="swatch" style={{ background: swatch }} />
            {label}
          </button>
        ))}
      </div>
      <div className="fontRow">
        {FONTS.map(({ id, label, font }) => (
          <button
            key={id}
            type="button"
            className={fontFamily === id ? 'fontBtn fontBtnActive' : 'fontBtn'}
            aria-pressed={fontFamily === id}
            style={{ fontFamily: font }}
            onClick={() => onFontFamilyChange(id)}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="sizeRow">
        <span className="sizeLabel">Text size</span>
        <Slider label="Text size" value={fontSize} range={FONT_SIZE_RANGE} onChange={onFontSizeChange} />
        <span className="sizeVal">{valueText(fontSize)}px</span>
      </div>
      <div className="preview" style={{ fontSize: `${valueText(fontSize)}px`, fontFamily: previewFont(fontFamily) }}>
        {PREVIEW_TEXT}
      </div>
    </>
  );
}
