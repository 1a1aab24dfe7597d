// The settings file: one JSON object of the configuration minus its title. Its members are
// written in the order they are handed in, integer-like names included (a plain object would
// put those first), and read back in the order the file holds them. Reading never recurses into
// a member: a hand-edited member nested deeper than any setting needs is dropped, with a warning,
// so that nothing downstream (the next write, a session record) overflows on it. A file that
// holds no settings object (damaged, saved in another encoding, too large) reads as no
// settings, and is set aside by the host, byte for byte, before anything is written over it.
import { decodeFile, isMissingFileError, readFile, setAsideFile, type FileRead } from './fileStore';
import { writeText, type StoredIn } from './jsonStore';
import { copyIsNewer, markCopyNewer, readCopyQuietly, writeCopy } from './localCopy';
import { SETTINGS_PATH } from './paths';
import { writeLatest } from './writeQueue';

export type SettingsMember = readonly [name: string, value: unknown];

export interface StoredSettings {
  /** The stored JSON value as it is (null when there is none). */
  value: unknown;
  /** Its members in stored order when it is an object; none otherwise. */
  members: SettingsMember[];
}

/**
 * `usable`: the file could be consulted (read, missing, or not JSON), so writes may replace it.
 * `unreadable`: it is there but cannot be read now; nothing may be written over it yet.
 */
export interface SettingsRead {
  file: 'usable' | 'unreadable';
  stored: StoredSettings | null;
}

/** Deeper than any setting, and far from what the engine's serialiser can take. */
export const MAX_MEMBER_DEPTH = 64;

/** Whether `value` holds containers nested more than `limit` deep; walks without recursing. */
export function nestedDeeperThan(value: unknown, limit: number): boolean {
  const stack: [unknown, number][] = [[value, 0]];
  while (stack.length > 0) {
    const [item, depth] = stack.pop()!;
    if (item === null || typeof item !== 'object') continue;
    if (depth + 1 > limit) return true;
    for (const child of Object.values(item)) stack.push([child, depth + 1]);
  }
  return false;
}

/** The names of a JSON object text's own members, in text order, each once. */
export function topLevelNames(text: string): string[] {
  const names: string[] = [];
  const seen = new Set<string>();
  let depth = 0;
  let expectName = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '"') {
      let end = i + 1;
      while (end < text.length && text[end] !== '"') end += text[end] === '\\' ? 2 : 1;
      if (depth === 1 && expectName) {
        const name = JSON.parse(text.slice(i, end + 1)) as string;
        if (!seen.has(name)) {
          seen.add(name);
          names.push(name);
        }
        expectName = false;
      }
      i = end;
    } else if (c === '{' || c === '[') {
      depth += 1;
      expectName = depth === 1 && c === '{';
    } else if (c === '}' || c === ']') {
      depth -= 1;
    } else if (c === ',' && depth === 1) {
      expectName = true;
    }
  }
  return names;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** Null when `text` is not JSON. */
export function parseSettings(text: string): StoredSettings | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(value)) {
    // A value that is no object contributes no members; a deep one is not kept either.
    return { value: nestedDeeperThan(value, MAX_MEMBER_DEPTH) ? [] : value, members: [] };
  }
  const members: SettingsMember[] = [];
  for (const name of topLevelNames(text)) {
    if (!Object.hasOwn(value, name)) continue;
    if (nestedDeeperThan(value[name], MAX_MEMBER_DEPTH)) {
      console.warn(`[settings] the member "${name}" is nested too deep to be a setting; it is left out`);
      continue;
    }
    members.push([name, value[name]]);
  }
  return { value: Object.fromEntries(members), members };
}

function copiedSettings(): StoredSettings | null {
  const copy = readCopyQuietly(SETTINGS_PATH);
  return copy.kind === 'text' ? parseSettings(copy.text) : null;
}

/**
 * Why the file last read cannot be kept as it is, while it is still in place: it is set aside,
 * byte for byte, by the first write over it (the writer may have edited it by hand).
 */
let asideDue: string | null = null;

function unusableBecause(file: FileRead, fromFile: StoredSettings | null): string | null {
  if (file.kind === 'failed') return file.tooLarge ? `is too large to read (${String(file.error)})` : null;
  if (file.kind !== 'read') return null;
  if (fromFile === null) return 'is not JSON';
  return isObject(fromFile.value) ? null : 'holds no settings object';
}

/**
 * The stored settings: a fallback copy newer than the file first (unless `newerCopyCounts` is
 * false: the caller has the members the file lacks), then the file, then the copy. Never
 * rejects: a store that cannot be used reads as no settings.
 */
export async function readSettings(newerCopyCounts = true): Promise<SettingsRead> {
  const newer = newerCopyCounts && copyIsNewer(SETTINGS_PATH) ? copiedSettings() : null;
  const file = await readFile(SETTINGS_PATH);
  let fromFile: StoredSettings | null = null;
  if (file.kind === 'read') fromFile = parseSettings(await decodeFile(file.bytes).catch(() => ''));
  asideDue = unusableBecause(file, fromFile);
  // A file beyond the host's read limit holds no settings worth reading; it is set aside.
  const usable = file.kind !== 'failed' || file.tooLarge;
  return { file: usable ? 'usable' : 'unreadable', stored: newer ?? fromFile ?? copiedSettings() };
}

/** The file form of an object with these members, in this order (as JSON.stringify would lay it out). */
export function settingsText(members: readonly SettingsMember[]): string {
  const lines: string[] = [];
  for (const [name, value] of members) {
    const text = JSON.stringify(value, null, 2) as string | undefined;
    if (text !== undefined) lines.push(`  ${JSON.stringify(name)}: ${text.replace(/\n/g, '\n  ')}`);
  }
  return lines.length === 0 ? '{}' : `{\n${lines.join(',\n')}\n}`;
}

/** Runs in the write's own step, so no other write of the file comes between. */
async function setAsideIfDue(): Promise<void> {
  if (asideDue === null) return;
  const why = asideDue;
  try {
    const aside = await setAsideFile(SETTINGS_PATH);
    console.warn(`[settings] settings.json ${why}; it is kept as ${aside} and written anew`);
  } catch (error) {
    // Gone meanwhile: there is nothing left to keep. Otherwise the file stays untouched.
    if (!isMissingFileError(error)) {
      console.warn(`[settings] settings.json ${why}, but it cannot be set aside, so it is not written over:`, error);
      throw error;
    }
  }
  asideDue = null;
}

export function saveSettings(members: readonly SettingsMember[]): Promise<StoredIn> {
  return writeText(SETTINGS_PATH, settingsText(members), () => Object.fromEntries(members), setAsideIfDue);
}

/**
 * Only the fallback copy, marked newer than the file: for a file that is there but cannot be
 * read now, and so must not be written over. Queued with the file's writes, so it never lands
 * between a write and that write's outcome. Rejects when local storage cannot take it.
 */
export function keepSettingsCopy(members: readonly SettingsMember[]): Promise<StoredIn> {
  return writeLatest(SETTINGS_PATH, async (): Promise<StoredIn> => {
    writeCopy(SETTINGS_PATH, JSON.stringify(Object.fromEntries(members)));
    markCopyNewer(SETTINGS_PATH);
    return 'local';
  });
}

/** The stored settings value, or null when there is none. */
export async function getSettings(): Promise<unknown> {
  return (await readSettings()).stored?.value ?? null;
}
