// Writes the web build's service worker (sw.js) into the build's folder: the worker of
// platform/web/service_worker.js with this build filled in, that is each file the game needs
// offline with its SHA-256, and the build's id, a hash of those hashes and of the worker itself
// (a change to any file, or to the worker, is a new build). Run by tools/web_build.sh; the browser
// tests run it to make a new build of a copy.
//   node tools/web_offline.mjs [FOLDER]
import { createHash } from 'node:crypto';
import { readFile, rename, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const template = join(root, 'platform', 'web', 'service_worker.js');

/** What the game needs to start and play with no network, as the page names them. */
export const offlineFiles = [
  'index.html',
  'longshot.js',
  'longshot.wasm',
  'longshot.data',
  'manifest.webmanifest',
  'icon-192.png',
  'icon-512.png',
  'icon-maskable-512.png',
  'apple-touch-icon.png',
];

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

/** Writes FOLDER/sw.js for the files now in FOLDER; resolves to the build's id. */
export async function writeServiceWorker(folder) {
  const worker = await readFile(template, 'utf8');
  const files = {};
  for (const name of offlineFiles) files[name] = sha256(await readFile(join(folder, name)));
  const id = sha256(JSON.stringify(files) + worker).slice(0, 16);
  const text = worker.replace('__LONGSHOT_BUILD__', JSON.stringify({ id, files }, null, 2));
  // Replaced whole, so a server never hands out half a worker.
  await writeFile(join(folder, 'sw.js.new'), text);
  await rename(join(folder, 'sw.js.new'), join(folder, 'sw.js'));
  return id;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2] || join(root, 'build-web');
  try {
    console.log(`web build: service worker for build ${await writeServiceWorker(folder)}`);
  } catch (error) {
    console.error(`web build: the service worker could not be written: ${error.message}`);
    process.exit(1);
  }
}
