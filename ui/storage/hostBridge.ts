// The page's one road to the native host. Outside the host there is no bridge object; callers
// either test for it first (window colour, save dialog) or let the rejection send them to their
// fallback (the JSON file store).

export interface RequestOptions {
  headers?: Record<string, string>;
}

interface HostBridge {
  invoke(command: string, args: unknown, options?: RequestOptions): Promise<unknown>;
}

/** Placed in the global scope by the host before any page script runs. */
function bridge(): HostBridge | undefined {
  return (globalThis as { hostBridge?: HostBridge | null }).hostBridge ?? undefined;
}

/** A presence test only: it must not touch the bridge, so it is safe before any request. */
export function insideHost(): boolean {
  return bridge() !== undefined;
}

/**
 * Sends one request. `args` is either an argument record or a raw body (a byte array) whose
 * path and options then travel in `options.headers`.
 */
export async function invoke<T = unknown>(command: string, args: unknown = {}, options?: RequestOptions): Promise<T> {
  const host = bridge();
  if (!host) throw new Error(`no host to answer ${command}`);
  return (await host.invoke(command, args, options)) as T;
}
