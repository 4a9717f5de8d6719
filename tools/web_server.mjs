// A small static file server for build-web/: the right MIME types (WebAssembly must be served as
// application/wasm to compile while it downloads), compressed when the browser accepts it (the
// build's own brotli or gzip copy, FILE.br or FILE.gz, when it is there and not older than the
// file; else gzip made here once), every file revalidated on each use (an ETag of its size, time
// and encoding; unchanged, it is a 304 with no body), and nothing outside the served folder. Used
// by tools/serve_web.sh and the browser tests.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { compressible, encodings } from './web_compress.mjs';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
};

/** The encodings `header` (an Accept-Encoding) takes, by name; a q of 0 refuses one. */
function accepted(header = '') {
  const taken = new Set();
  for (const part of header.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => /^\s*q=([\d.]+)\s*$/.exec(p)).find(Boolean);
    if (name && !(q && Number(q[1]) === 0)) taken.add(name);
  }
  return taken;
}

/** Serves `folder` on `host`:`port` (0 picks a free port); resolves to the listening server. */
export function serveFolder(folder, { host = '127.0.0.1', port = 0 } = {}) {
  const root = resolve(folder);
  const gzipped = new Map(); // path -> { mtime, body }
  const server = createServer(async (request, response) => {
    try {
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      let path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) {
        response.writeHead(403).end();
        return;
      }
      const info = await stat(file).catch(() => null);
      if (!info || !info.isFile()) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('Not found');
        return;
      }
      const type = extname(file);
      const takes = compressible.has(type) ? accepted(request.headers['accept-encoding']) : new Set();
      // The best encoding the browser takes that the build keeps a current copy in.
      let encoding = null;
      let packedFile = null;
      for (const { name, suffix } of encodings) {
        if (!takes.has(name)) continue;
        const packed = await stat(file + suffix).catch(() => null);
        if (packed && packed.isFile() && packed.mtimeMs >= info.mtimeMs) {
          encoding = name;
          packedFile = file + suffix;
          break;
        }
      }
      if (!encoding && takes.has('gzip')) encoding = 'gzip';  // made here, once per version
      const etag = `W/"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? `-${encoding}` : ''}"`;
      const headers = { 'Content-Type': types[type] || 'application/octet-stream', 'Cache-Control': 'no-cache', ETag: etag };
      if (compressible.has(type)) headers['Vary'] = 'Accept-Encoding';
      if ((request.headers['if-none-match'] || '').split(/\s*,\s*/).includes(etag)) {
        response.writeHead(304, headers).end();
        return;
      }
      let body;
      if (packedFile) body = await readFile(packedFile);
      else if (encoding) {
        const cached = gzipped.get(file);
        if (cached && cached.mtime === info.mtimeMs) body = cached.body;
        else {
          body = gzipSync(await readFile(file), { level: 9 });
          gzipped.set(file, { mtime: info.mtimeMs, body });
        }
      } else body = await readFile(file);
      if (encoding) headers['Content-Encoding'] = encoding;
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (error) {
      response.writeHead(500, { 'Content-Type': 'text/plain' }).end('Server error');
      console.error(`web server: ${request.url}: ${error.message}`);
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder = 'build-web', host = '127.0.0.1', port = '8080'] = process.argv.slice(2);
  const server = await serveFolder(folder, { host, port: Number(port) });
  const { address, port: bound } = server.address();
  console.log(`Serving ${folder} at http://${address.includes(':') ? `[${address}]` : address}:${bound}/ (Ctrl+C stops)`);
}
