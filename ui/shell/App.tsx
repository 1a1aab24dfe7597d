// Placeholder root: a themed empty screen until the screens land.
export function App() {
  return <div data-theme="light" style={{ height: '100%' }} />;
}
