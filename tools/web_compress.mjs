// Writes each compressible file of the web build beside itself compressed, once, at the highest
// levels (FILE.br with brotli, FILE.gz with gzip), for tools/web_server.mjs to send as they are: a
// browser that takes brotli gets the smaller one, another gzip, one that takes neither the file.
// Each is written again only when its file is newer. Run by tools/web_build.sh after the service
// worker is written (it is compressed too); prints each file's size on the wire both ways.
//   node tools/web_compress.mjs [FOLDER]
import { readFile, rename, stat, writeFile } from 'node:fs/promises';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');

/** Kinds of file worth compressing (PNG pictures are compressed already). */
export const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest', '.ttf']);

/** The encodings a compressed copy is kept in, by suffix, best first. */
export const encodings = [
  { name: 'br', suffix: '.br', pack: (bytes) => brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_LGWIN]: constants.BROTLI_MAX_WINDOW_BITS,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }) },
  { name: 'gzip', suffix: '.gz', pack: (bytes) => gzipSync(bytes, { level: 9 }) },
];

const mtime = async (file) => (await stat(file).catch(() => null))?.mtimeMs ?? -1;

/** Writes the compressed copies of `files` in `folder` that are missing or older than their file;
 *  resolves to { file: { size, br, gzip } } with every size in bytes. */
export async function compressBuild(folder, files) {
  const sizes = {};
  for (const name of files) {
    const path = join(folder, name);
    if (!compressible.has(extname(name))) continue;
    const bytes = await readFile(path);
    sizes[name] = { size: bytes.length };
    for (const { name: encoding, suffix, pack } of encodings) {
      const packed = path + suffix;
      if ((await mtime(packed)) < (await mtime(path))) {
        // Replaced whole, so a server never sends half a file.
        await writeFile(packed + '.new', pack(bytes));
        await rename(packed + '.new', packed);
      }
      sizes[name][encoding] = (await stat(packed)).size;
    }
  }
  return sizes;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2] || join(root, 'build-web');
  const { offlineFiles } = await import('./web_offline.mjs');
  try {
    const files = [...offlineFiles, 'sw.js'];
    const sizes = await compressBuild(folder, files);
    // What a browser fetches: the page's files compressed, the pictures as they are.
    const totals = { size: 0, br: 0, gzip: 0, pictures: 0 };
    for (const name of files) {
      const entry = sizes[name] || { size: (await stat(join(folder, name))).size };
      const line = entry.br === undefined ? '' : `, ${String(entry.br).padStart(7)} brotli, ${String(entry.gzip).padStart(7)} gzip`;
      console.log(`web build: ${name.padEnd(22)} ${String(entry.size).padStart(8)} bytes${line}`);
      if (entry.br === undefined) totals.pictures += entry.size;
      else for (const key of ['size', 'br', 'gzip']) totals[key] += entry[key];
    }
    // In bytes, so the budgets hold however a kilobyte is read.
    const bytes = (count) => count.toLocaleString('en');
    console.log(`web build: download ${bytes(totals.br)} bytes brotli (budget 500,000), ${bytes(totals.gzip)} gzip ` +
      `(budget 650,000), ${bytes(totals.size)} uncompressed; the pictures ${bytes(totals.pictures)} more`);
  } catch (error) {
    console.error(`web build: the files could not be compressed: ${error.message}`);
    process.exit(1);
  }
}
