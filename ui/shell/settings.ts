// Settings persistence: the one load at start and the store's persistence listener. Nothing is
// written before the stored settings have been read and merged: a write in between would put
// the defaults over the writer's stored choices, and a file that is there but cannot be read now
// is not written over at all. Changes made meanwhile show at once and are written with the
// merged record as soon as a read has succeeded (a missing file counts as read).
import { DEFAULT_CONFIG, type SessionConfig } from '../session/config';
import { readSettings, saveSettings, type SettingsMember, type StoredSettings } from '../storage/settingsFile';
import { useAppStore } from './store';

type ReadState = 'unread' | 'reading' | 'read' | 'unreadable';

const KNOWN = Object.keys(DEFAULT_CONFIG).filter((member) => member !== 'sessionTitle');

let readState: ReadState = 'unread';
/** Members an earlier settings file brought in, in the order they were first loaded. */
const extraOrder: string[] = [];
/** Members the writer changed before a read succeeded; after a late read, theirs are the newer. */
const changedBeforeRead = new Set<string>();
let retrying: Promise<void> | undefined;
/** Set while stored values go into the store: they are not the writer's changes. */
let applyingStored = false;

/** The settings file's members: the twelve known ones in their order, then the extras as first loaded. */
export function settingsMembers(config: SessionConfig): SettingsMember[] {
  const own = Object.keys(config).filter((member) => member !== 'sessionTitle' && !KNOWN.includes(member));
  const extras = [...extraOrder.filter((member) => own.includes(member)), ...own.filter((member) => !extraOrder.includes(member))];
  return [...KNOWN, ...extras].map((member) => [member, config[member]] as const);
}

let reported: Promise<unknown> | undefined;

function write(config: SessionConfig): void {
  const written = saveSettings(settingsMembers(config));
  // Changes coalesced into one write share its promise: report its failure once.
  if (written === reported) return;
  reported = written;
  written.catch((error: unknown) => console.error('[settings] write failed:', error));
}

function changedMembers(now: SessionConfig, before: SessionConfig): string[] {
  const members = new Set([...Object.keys(now), ...Object.keys(before)]);
  return [...members].filter((member) => member !== 'sessionTitle' && !Object.is(now[member], before[member]));
}

/** The store's one persistence subscription, installed when the store is created. */
export function persistSettingsOnChange(state: { config: SessionConfig }, previous: { config: SessionConfig }): void {
  if (state.config === previous.config) return;
  if (readState === 'read') {
    write(state.config);
    return;
  }
  if (applyingStored) return;
  for (const member of changedMembers(state.config, previous.config)) changedBeforeRead.add(member);
  if (readState === 'unreadable') retrying ??= retryRead().finally(() => { retrying = undefined; });
}

/** Stored members as a partial configuration: a stored title is ignored; `skip` keeps newer ones. */
function storedPartial(stored: StoredSettings, skip: ReadonlySet<string>): Partial<SessionConfig> {
  const members = stored.members.filter(([member]) => member !== 'sessionTitle' && !skip.has(member));
  for (const [member] of members) if (!KNOWN.includes(member) && !extraOrder.includes(member)) extraOrder.push(member);
  // fromEntries defines members rather than assigning them, so even "__proto__" stays a member.
  return Object.fromEntries(members) as Partial<SessionConfig>;
}

/**
 * After the read: stored members over the configuration (members the writer changed before a
 * late read keep the writer's values), then one write of the merged record. A stored value that
 * counts as false (none, false, 0, "") contributes nothing, and nothing is written unless the
 * writer changed something meanwhile.
 */
function mergeAndWrite(stored: StoredSettings | null, keepChanged: boolean): void {
  const changed = new Set(changedBeforeRead);
  changedBeforeRead.clear();
  readState = 'read';
  const { setConfig, config } = useAppStore.getState();
  if (stored?.value) {
    // Always a new record, so the subscription writes the merged one.
    setConfig(storedPartial(stored, keepChanged ? changed : new Set()));
  } else if (changed.size > 0) {
    write(config);
  }
}

async function retryRead(): Promise<void> {
  const read = await readSettings();
  if (read.file === 'usable' && readState === 'unreadable') mergeAndWrite(read.stored, true);
}

/** Merges the stored settings over the current configuration, once, when the page starts. */
export async function loadSettings(): Promise<void> {
  readState = 'reading';
  const read = await readSettings();
  if (read.file === 'unreadable') {
    readState = 'unreadable';
    // What the fallback copy holds is shown, but nothing is written until the file can be read.
    if (read.stored?.value) {
      applyingStored = true;
      try {
        useAppStore.getState().setConfig(storedPartial(read.stored, changedBeforeRead));
      } finally {
        applyingStored = false;
      }
    }
    return;
  }
  mergeAndWrite(read.stored, false);
}

useAppStore.subscribe(persistSettingsOnChange);
