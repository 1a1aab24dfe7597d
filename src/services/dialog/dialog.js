// The page's alert goes to the host's native message dialog and does not wait for it. confirm
// must answer at once and the host has no question dialog, so it answers false and says so on
// the console, where a developer who calls it will look.
(() => {
  const invoke = (command, args) => window.hostBridge.invoke(command, args);
  window.alert = (message) => {
    invoke('plugin:dialog|message', { message: String(message) }).catch(() => {});
  };
  window.confirm = (message) => {
    console.error(`confirm() is refused in this window and answers false: ${String(message)}`);
    return false;
  };
})();
