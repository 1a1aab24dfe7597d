import { defineConfig } from 'vite';

// The host embeds exactly what this build emits: one page, the setup screen's script, the
// chunks loaded later (the writing and summary screens, the .docx writer, the two service
// wrappers, and what they share), one style sheet and the media files. Nothing may be inlined
// as a data URL (the sounds and the explosion are served as files) and CSS must stay one sheet.
export default defineConfig({
  root: __dirname,
  base: '/',
  publicDir: false,
  esbuild: { jsx: 'automatic' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    target: 'es2022',
    sourcemap: false,
    reportCompressedSize: false,
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      onwarn(warning, warn) {
        // React server-component markers in the editor's package mean nothing to a page bundle.
        if (warning.code === 'MODULE_LEVEL_DIRECTIVE') return;
        warn(warning);
      },
    },
  },
});
