// Reads an exported .docx back for tests: the package parts as text, and the paragraphs of
// word/document.xml as plain values (style, spacing, runs with the properties they state).
import { strFromU8, unzipSync } from 'fflate';

export interface ReadRun {
  text: string;
  breaks: number;
  props: Record<string, string>;
}

export interface ReadParagraph {
  style: string | null;
  after: string | null;
  runs: ReadRun[];
}

export function docxParts(bytes: Uint8Array): Record<string, string> {
  return Object.fromEntries(Object.entries(unzipSync(bytes)).map(([name, data]) => [name, strFromU8(data)]));
}

export function xml(text: string): Document {
  return new DOMParser().parseFromString(text, 'application/xml');
}

const W = 'w:';

/** Each stated run property as name → value ("on" for a bare flag). */
function runProps(run: Element): Record<string, string> {
  const props: Record<string, string> = {};
  const rPr = run.getElementsByTagName(`${W}rPr`)[0];
  for (const child of Array.from(rPr?.children ?? [])) {
    const name = child.tagName.slice(W.length);
    if (name === 'rFonts') {
      for (const slot of ['ascii', 'hAnsi', 'eastAsia', 'cs']) props[`font.${slot}`] = child.getAttribute(`${W}${slot}`) ?? '';
    } else {
      props[name] = child.getAttribute(`${W}val`) ?? 'on';
    }
  }
  return props;
}

export function docxParagraphs(documentXml: string): ReadParagraph[] {
  const body = xml(documentXml).getElementsByTagName(`${W}body`)[0];
  return Array.from(body.getElementsByTagName(`${W}p`), (p) => ({
    style: p.getElementsByTagName(`${W}pStyle`)[0]?.getAttribute(`${W}val`) ?? null,
    after: p.getElementsByTagName(`${W}spacing`)[0]?.getAttribute(`${W}after`) ?? null,
    runs: Array.from(p.getElementsByTagName(`${W}r`), (r) => ({
      text: Array.from(r.getElementsByTagName(`${W}t`), (t) => t.textContent ?? '').join(''),
      breaks: r.getElementsByTagName(`${W}br`).length,
      props: runProps(r),
    })),
  }));
}
