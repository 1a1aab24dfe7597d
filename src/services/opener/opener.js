// Links meant to open outside the page (target "_blank", or Ctrl/Shift held) go to the system's
// default handler when their address is http, https, mailto or tel.
(() => {
  const SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!anchor || !anchor.href) return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!SCHEMES.has(url.protocol)) return;
    event.preventDefault();
    window.hostBridge.invoke('plugin:opener|open_url', { url: url.toString() }).catch(() => {});
  });
})();
