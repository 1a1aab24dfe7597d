// The page's way to the host, placed into every page before the page's own scripts run.
// A request is a POST to the host's request scheme: the command in the path, an argument record
// as JSON or a raw body (file contents) with its fields as headers, and the per-start key, which
// lives only in this closure. The host answers once: JSON, raw bytes, or a refusal text.
(() => {
  const KEY = '@INVOKE_KEY@';
  const KEY_HEADER = '@KEY_HEADER@';
  const LENGTH_HEADER = '@LENGTH_HEADER@';
  const BODY_LIMIT = @BODY_LIMIT@;
  const ENDPOINT = '@ENDPOINT@';

  const toWire = (value) =>
    JSON.stringify(value, (_key, v) => {
      if (v instanceof ArrayBuffer) return Array.from(new Uint8Array(v));
      if (ArrayBuffer.isView(v)) return Array.from(new Uint8Array(v.buffer, v.byteOffset, v.byteLength));
      if (v instanceof Map) return Object.fromEntries(v);
      return v;
    });

  async function invoke(command, args = {}, options = undefined) {
    const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    // The host would refuse it after the engine had copied it over; refused here, it never moves.
    if (raw && args.byteLength > BODY_LIMIT) throw `the request body is larger than ${BODY_LIMIT} bytes`;
    const headers = new Headers(options && options.headers ? options.headers : undefined);
    headers.set(KEY_HEADER, KEY);
    headers.set('Content-Type', raw ? 'application/octet-stream' : 'application/json');
    // The host refuses a body above its limit before reading it, and reads the others at once.
    if (raw) headers.set(LENGTH_HEADER, String(args.byteLength));
    const response = await fetch(ENDPOINT + encodeURIComponent(command), {
      method: 'POST',
      headers,
      body: raw ? args : toWire(args),
      cache: 'no-store',
    });
    const type = response.headers.get('Content-Type') || '';
    let body;
    if (type.startsWith('application/json')) body = await response.json();
    else if (type.startsWith('application/octet-stream')) body = await response.arrayBuffer();
    else body = await response.text();
    if (!response.ok) throw body;
    return body;
  }

  Object.defineProperty(window, 'hostBridge', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
