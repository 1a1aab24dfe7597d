// Settings persistence: the one load at start and the store's persistence listener. Nothing is
// written before the stored settings have been read and merged: a write in between would put
// the defaults over the writer's stored choices, and a file that is there but cannot be read now
// is not written over at all. A choice made meanwhile shows at once; while the file cannot be
// read it goes to the fallback copy at once, and to the file, merged with what the file holds,
// as soon as a read succeeds (a missing file counts as read) on the page's one retry. Every
// choice that has not reached the file yet is also kept for the next start.
import { DEFAULT_CONFIG, type SessionConfig } from '../session/config';
import { beforeClosing } from '../storage/closing';
import { insideHost } from '../storage/hostBridge';
import { addRetryTask, retryLater, retrySettled, retryWhenWindowReturns } from '../storage/retry';
import type { StoredIn } from '../storage/jsonStore';
import { keepSettingsCopy, readSettings, saveSettings, type SettingsMember, type StoredSettings } from '../storage/settingsFile';
import { keepUnsavedSettings, readUnsavedSettings } from '../storage/unsavedSettings';
import { useAppStore } from './store';

type ReadState = 'unread' | 'reading' | 'read' | 'unreadable';

const KNOWN = Object.keys(DEFAULT_CONFIG).filter((member) => member !== 'sessionTitle');

let readState: ReadState = 'unread';
let loading: Promise<void> | undefined;
/** Members an earlier settings file brought in, in the order they were first loaded. */
const extraOrder: string[] = [];
/** The writer's choices whose latest value is not in the file yet, in the order first made. */
const unwritten = new Map<string, unknown>();
/** Whether local storage holds `unwritten` for the next start. */
let unwrittenKept = false;
/** Set while stored values go into the store: they are not the writer's choices. */
let applyingStored = false;
let writesOnTheirWay = 0;
let lastWrite: Promise<void> = Promise.resolve();
let retrying: Promise<void> | undefined;

/** The settings file's members: the twelve known ones in their order, then the extras as first loaded. */
export function settingsMembers(config: SessionConfig): SettingsMember[] {
  const own = Object.keys(config).filter((member) => member !== 'sessionTitle' && !KNOWN.includes(member));
  const extras = [...extraOrder.filter((member) => own.includes(member)), ...own.filter((member) => !extraOrder.includes(member))];
  return [...KNOWN, ...extras].map((member) => [member, config[member]] as const);
}

let reported: Promise<unknown> | undefined;

function reportOnce(written: Promise<unknown>): void {
  // Changes coalesced into one write share its promise: report its failure once.
  if (written === reported) return;
  reported = written;
  written.catch((error: unknown) => console.error('[settings] write failed:', error));
}

/** Local storage holds what is still unwritten, and a retry is due. */
function keepForNextTry(): void {
  keepUnsavedSettings([...unwritten]);
  unwrittenKept = unwritten.size > 0;
  if (unwrittenKept) retryLater();
}

function landed(config: SessionConfig): void {
  for (const [member, value] of unwritten) if (Object.is(config[member], value)) unwritten.delete(member);
  if (unwrittenKept) {
    keepUnsavedSettings([...unwritten]);
    unwrittenKept = unwritten.size > 0;
  }
  if (unwritten.size === 0) retrySettled();
}

function afterWrite(config: SessionConfig, where: StoredIn): void {
  // In a plain browser the copy is the store; inside the host only the file counts.
  if (where === 'file' || !insideHost()) landed(config);
  else keepForNextTry();
}

function write(config: SessionConfig): Promise<void> {
  const written = saveSettings(settingsMembers(config));
  reportOnce(written);
  writesOnTheirWay += 1;
  lastWrite = written.then((where) => afterWrite(config, where), keepForNextTry).finally(() => {
    writesOnTheirWay -= 1;
  });
  return lastWrite;
}

/** The file cannot be read, so it is not written over: the choice goes to the copy meanwhile. */
function keepInCopy(config: SessionConfig): void {
  keepForNextTry();
  reportOnce(keepSettingsCopy(settingsMembers(config)));
}

function changedMembers(now: SessionConfig, before: SessionConfig): string[] {
  const members = new Set([...Object.keys(now), ...Object.keys(before)]);
  return [...members].filter((member) => member !== 'sessionTitle' && !Object.is(now[member], before[member]));
}

/** The store's one persistence subscription, installed when the store is created. */
export function persistSettingsOnChange(state: { config: SessionConfig }, previous: { config: SessionConfig }): void {
  if (state.config === previous.config) return;
  if (!applyingStored) for (const member of changedMembers(state.config, previous.config)) unwritten.set(member, state.config[member]);
  if (readState === 'read') write(state.config);
  else if (readState === 'unreadable' && !applyingStored && unwritten.size > 0) {
    keepInCopy(state.config);
    // A writer at work is a moment to look at the file again, besides the retry's own.
    void settingsRetry.attempt();
  }
}

/** Stored members as a partial configuration: a stored title is ignored; `skip` keeps newer ones. */
function storedPartial(members: readonly SettingsMember[], skip: ReadonlySet<string>): Partial<SessionConfig> {
  const kept = members.filter(([member]) => member !== 'sessionTitle' && !skip.has(member));
  for (const [member] of kept) if (!KNOWN.includes(member) && !extraOrder.includes(member)) extraOrder.push(member);
  // fromEntries defines members rather than assigning them, so even "__proto__" stays a member.
  return Object.fromEntries(kept) as Partial<SessionConfig>;
}

function applyStored(partial: Partial<SessionConfig>): void {
  applyingStored = true;
  try {
    // Always a new record, so in the read state the subscription writes the merged one.
    useAppStore.getState().setConfig(partial);
  } finally {
    applyingStored = false;
  }
}

/**
 * After a read: stored members over the configuration, except those in `keep` (choices newer
 * than the file), then one write of the merged record. A stored value that counts as false
 * (none, false, 0, "") contributes nothing, and nothing is written unless a choice waits.
 */
function mergeAndWrite(stored: StoredSettings | null, keep: ReadonlySet<string>): void {
  readState = 'read';
  const partial = stored?.value ? storedPartial(stored.members, keep) : {};
  // A choice made while the read was on its way gives way to the stored value, already in the file.
  for (const member of Object.keys(partial)) unwritten.delete(member);
  if (stored?.value || unwritten.size > 0) applyStored(partial);
}

async function tryAgain(): Promise<void> {
  if (readState === 'read') {
    await write(useAppStore.getState().config);
    return;
  }
  const read = await readSettings(false);
  if (readState !== 'unreadable') return;
  if (read.file === 'unreadable') {
    retryLater();
    return;
  }
  mergeAndWrite(read.stored, new Set(unwritten.keys()));
  await lastWrite;
}

const settingsRetry = {
  waiting: () => insideHost() && unwritten.size > 0 && (readState === 'read' || readState === 'unreadable'),
  attempt: () => (retrying ??= tryAgain().finally(() => { retrying = undefined; })),
};

async function load(): Promise<void> {
  readState = 'reading';
  retryWhenWindowReturns();
  // What an earlier run chose but could not write shows at once, and wins over the file.
  const carried = readUnsavedSettings().filter(([member]) => member !== 'sessionTitle');
  for (const [member, value] of carried) unwritten.set(member, value);
  unwrittenKept = carried.length > 0;
  if (carried.length > 0) applyStored(storedPartial(carried, new Set()));
  const keep = new Set(carried.map(([member]) => member));

  const read = await readSettings(carried.length === 0);
  if (read.file === 'usable') {
    mergeAndWrite(read.stored, keep);
    return;
  }
  readState = 'unreadable';
  // What the fallback copy holds is shown, but nothing is written until the file can be read.
  if (read.stored?.value) applyStored(storedPartial(read.stored.members, new Set(unwritten.keys())));
  if (unwritten.size > 0) keepInCopy(useAppStore.getState().config);
}

/** Merges the stored settings over the current configuration, once, when the page starts. */
export function loadSettings(): Promise<void> {
  loading = load();
  return loading;
}

addRetryTask(settingsRetry);
beforeClosing(() => {
  // A read on its way brings its write along; a choice held back is tried once more.
  if (readState === 'reading') return loading;
  if (settingsRetry.waiting() && writesOnTheirWay === 0) return settingsRetry.attempt();
  return lastWrite;
});
useAppStore.subscribe(persistSettingsOnChange);
