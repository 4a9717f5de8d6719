// Shortens the web build's JavaScript (the runtime emscripten writes around the game, and our
// page scripts within it) in place with Terser: the names local to each function shortened, dead
// branches and redundant code folded. Names at the top level stay as they are, since the page, the
// WebAssembly's imports and the tests reach the runtime through them. Run by tools/web_build.sh
// right after the link; Terser comes from Debian's node-terser (NODE_PATH=/usr/share/nodejs).
//   node tools/web_minify.mjs FILE.js
import { readFile, rename, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

const file = process.argv[2];
if (!file) {
  console.error('usage: node tools/web_minify.mjs FILE.js');
  process.exit(2);
}
let terser;
try {
  terser = require('terser');
} catch {
  console.error('web build: Terser is not installed (node-terser, tools/setup.sh)');
  process.exit(1);
}
const source = await readFile(file, 'utf8');
const result = await terser.minify(source, {
  ecma: 2017,
  compress: { passes: 2 },
  mangle: true,
  format: { comments: false },
});
// Replaced whole, so a failed run never leaves half a file.
await writeFile(file + '.min', result.code);
await rename(file + '.min', file);
