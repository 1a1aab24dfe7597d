// An in-memory stand-in for the host's bridge, speaking the same requests as the real host:
// file contents travel as raw bodies with `path` (percent-encoded) and `options` headers, reads
// answer with the file's bytes, and failures reject with a text. Unit tests install it as
// `globalThis.hostBridge`; `hooks` let a test fail or delay any single request.

export interface InvokeCall {
  command: string;
  args: unknown;
  options?: { headers?: Record<string, string> };
}

type Hook = (call: InvokeCall) => Promise<unknown> | unknown | undefined;

const APPDATA = 14;

export class FakeHost {
  /** Files below the application-data folder by relative path, plus absolute paths. */
  readonly files = new Map<string, Uint8Array>();
  readonly folders = new Set<string>();
  readonly calls: InvokeCall[] = [];
  /** Present but unreadable for now (as a file at mode 000 is): reads fail with another os error. */
  readonly unreadable = new Set<string>();
  /** Folders removed while the page runs: writes into them fail as missing until one is made again. */
  readonly removedFolders = new Set<string>();
  /** Return a value or a promise to answer instead of the default; throw to refuse. */
  hook: Hook | undefined;

  install(): this {
    (globalThis as { hostBridge?: unknown }).hostBridge = {
      invoke: (command: string, args: unknown = {}, options?: InvokeCall['options']) =>
        this.invoke({ command, args, options }),
    };
    return this;
  }

  uninstall(): void {
    delete (globalThis as { hostBridge?: unknown }).hostBridge;
  }

  text(path: string): string | undefined {
    const bytes = this.files.get(path);
    return bytes && new TextDecoder().decode(bytes);
  }

  setText(path: string, text: string): void {
    this.files.set(path, new TextEncoder().encode(text));
  }

  /** Removes a folder below the application-data folder with everything in it, as `rm -r` would. */
  removeFolder(folder: string): void {
    for (const key of [...this.files.keys()]) if (key.startsWith(`${folder}/`)) this.files.delete(key);
    this.folders.delete(folder);
    this.removedFolders.add(folder);
  }

  private async invoke(call: InvokeCall): Promise<unknown> {
    this.calls.push(call);
    const hooked = this.hook?.(call);
    if (hooked !== undefined) return hooked;
    return this.respond(call);
  }

  /** What the host answers by default (a hook may call it later, to delay an answer). */
  respond({ command, args, options }: InvokeCall): unknown {
    const record = (args ?? {}) as {
      path?: string;
      oldPath?: string;
      newPath?: string;
      options?: { baseDir?: number; recursive?: boolean; oldPathBaseDir?: number; newPathBaseDir?: number };
    };
    switch (command) {
      case 'set_window_colors':
        return null;
      case 'plugin:fs|read_text_file': {
        const key = this.key(record.path!, record.options?.baseDir);
        const bytes = this.files.get(key);
        if (!bytes) throw `failed to open file at path: ${key} with error: No such file or directory (os error 2)`;
        if (this.unreadable.has(key)) throw `failed to open file at path: ${key} with error: Permission denied (os error 13)`;
        return bytes.slice().buffer;
      }
      case 'plugin:fs|mkdir': {
        const folder = this.key(record.path!, record.options?.baseDir);
        this.folders.add(folder);
        this.removedFolders.delete(folder);
        return null;
      }
      case 'plugin:fs|write_text_file':
      case 'plugin:fs|write_file': {
        const headers = options?.headers ?? {};
        if (!ArrayBuffer.isView(args)) throw 'unexpected invoke body';
        if (headers.path === undefined) throw 'missing file path';
        let parsed: { baseDir?: number } | undefined;
        try { parsed = JSON.parse(headers.options ?? ''); } catch { parsed = undefined; }
        const key = this.key(decodeURIComponent(headers.path), parsed?.baseDir);
        const folder = key.slice(0, Math.max(0, key.lastIndexOf('/')));
        if (this.removedFolders.has(folder)) throw `failed to open file at path: ${key} with error: No such file or directory (os error 2)`;
        this.files.set(key, new Uint8Array((args as Uint8Array).slice()));
        return null;
      }
      case 'plugin:fs|rename': {
        const from = this.key(record.oldPath!, record.options?.oldPathBaseDir);
        const to = this.key(record.newPath!, record.options?.newPathBaseDir);
        const bytes = this.files.get(from);
        if (!bytes) throw `failed to rename file at path: ${from} with error: No such file or directory (os error 2)`;
        if (this.files.has(to)) throw `failed to rename file at path: ${from} with error: File exists (os error 17)`;
        this.files.delete(from);
        this.files.set(to, bytes);
        return null;
      }
      case 'plugin:dialog|save':
        return null;
      default:
        throw `command ${command} not found`;
    }
  }

  private key(path: string, baseDir: number | undefined): string {
    return baseDir === APPDATA ? path : `abs:${path}`;
  }
}
