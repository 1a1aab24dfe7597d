// The page's import layers. Imports run one way, from the app down to storage:
//
//   app                         the root component and the page entry
//   setup, writing, summary     the three screens
//   effects, records, shell     what the screens are made of
//   session, storage            the session's rules and configuration; the road to disk
//
// A folder may import its own files, any folder of a lower layer, and the media in assets; it
// may not import a folder of its own layer or of a higher one, and no import may close a cycle.
// Tests and their helpers stand outside the layers.
const LAYERS = [['app'], ['setup', 'writing', 'summary'], ['effects', 'records', 'shell'], ['session', 'storage']];

const folder = (name) => `^${name}/`;
const rules = [
  { name: 'no-cycles', severity: 'error', comment: 'No two modules may import each other, however indirectly.', from: {}, to: { circular: true } },
  {
    name: 'known-layers-only',
    severity: 'error',
    comment: 'Every page module lives in a folder of a layer (or is a media file in assets).',
    from: { pathNot: `^(${LAYERS.flat().join('|')}|assets)/` },
    to: {},
  },
];
LAYERS.forEach((layer, level) => {
  const notBelow = LAYERS.slice(0, level + 1).flat();
  for (const name of layer) {
    const others = notBelow.filter((other) => other !== name);
    if (others.length === 0) continue;
    rules.push({
      name: `${name}-imports-only-lower-layers`,
      severity: 'error',
      comment: `${name} may import only its own files, lower layers and assets: not ${others.join(', ')}.`,
      from: { path: folder(name) },
      to: { path: `^(${others.join('|')})/` },
    });
  }
});

module.exports = {
  forbidden: rules,
  options: {
    doNotFollow: { path: 'node_modules' },
    exclude: { path: '(^|/)(node_modules|dist|tests)/|\\.test\\.tsx?$|\\.testing\\.ts$|/testing/' },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
    enhancedResolveOptions: { extensions: ['.ts', '.tsx', '.js', '.css'] },
  },
};
