// The page's alert and confirm go to the host's native dialogs. alert does not wait for the
// dialog; confirm answers with a promise.
(() => {
  const invoke = (command, args) => window.hostBridge.invoke(command, args);
  window.alert = (message) => {
    invoke('plugin:dialog|message', { message: String(message) }).catch(() => {});
  };
  window.confirm = (message) => invoke('plugin:dialog|confirm', { message: String(message) });
})();
