// Page entry: the base sheet first, so that the screens' sheets follow it in the one bundle.
import '../shell/global.css';
import { createRoot } from 'react-dom/client';
import { App } from './App';

createRoot(document.getElementById('root')!).render(<App />);
