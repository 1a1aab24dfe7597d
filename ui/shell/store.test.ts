import { expect, test } from 'vitest';
import { DEFAULT_CONFIG, type SessionConfig } from '../session/config';
import { mergeConfig, useAppStore } from './store';
import type { SessionRecord } from '../session/sessionRecord';

const base = { ...DEFAULT_CONFIG, extra: 'kept' } as SessionConfig;
const standard = Object.keys(DEFAULT_CONFIG);

test.each([
  { name: 'a known member changes in place', partial: { wordGoal: 750 }, keys: [...standard, 'extra'], changed: { wordGoal: 750 } },
  { name: 'an empty partial still copies', partial: {}, keys: [...standard, 'extra'], changed: {} },
  { name: 'unknown members append in the partial\'s order', partial: { zeta: 1, wordGoal: 100, alpha: 2 }, keys: [...standard, 'extra', 'zeta', 'alpha'], changed: { zeta: 1, wordGoal: 100, alpha: 2 } },
  { name: 'a known member named last keeps its place', partial: { extra: 'new', mode: 'zen' }, keys: [...standard, 'extra'], changed: { extra: 'new', mode: 'zen' } },
])('$name', ({ partial, keys, changed }) => {
  const merged = mergeConfig(base, partial as Partial<SessionConfig>);
  expect(merged).not.toBe(base);
  expect(Object.keys(merged)).toEqual(keys);
  expect(merged).toEqual({ ...base, ...changed });
  expect(base.extra).toBe('kept');
});

test('the store starts from a copy of the defaults and replaces the record on every change', () => {
  const { config } = useAppStore.getState();
  expect(config).toEqual(DEFAULT_CONFIG);
  expect(config).not.toBe(DEFAULT_CONFIG);
  useAppStore.getState().setConfig({ wordGoal: config.wordGoal });
  expect(useAppStore.getState().config).not.toBe(config);
  expect(useAppStore.getState()).not.toHaveProperty('resetConfig');
});

test('the completed session is kept until cleared, apart from the configuration', () => {
  const { config } = useAppStore.getState();
  const record = { id: '2025-01-01_abcde' } as SessionRecord;
  useAppStore.getState().setCompletedSession(record);
  expect(useAppStore.getState().completedSession).toBe(record);
  useAppStore.getState().clearCompletedSession();
  expect(useAppStore.getState().completedSession).toBeNull();
  expect(useAppStore.getState().config).toBe(config);
});
