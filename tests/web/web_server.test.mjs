// The web build's file server as a browser meets it: the build's brotli copy to a browser that
// takes brotli, the gzip copy to one that takes only gzip, the file itself to one that takes
// neither; a copy older than its file is never sent; each encoding validates on its own ETag.
// Needs no browser: it serves a folder of its own.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, utimes, writeFile } from 'node:fs/promises';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { compressBuild } from '../../tools/web_compress.mjs';
import { serveFolder } from '../../tools/web_server.mjs';

const script = 'console.log("the game");\n'.repeat(200);
let folder;
let server;

before(async () => {
  folder = await mkdtemp(join(tmpdir(), 'longshot-serve-'));
  await writeFile(join(folder, 'game.js'), script);
  await writeFile(join(folder, 'stale.js'), 'old text');
  await compressBuild(folder, ['game.js', 'stale.js']);
  // stale.js changed after its copies were made: they must not be sent for it.
  await writeFile(join(folder, 'stale.js'), script);
  const later = new Date(Date.now() + 5000);
  await utimes(join(folder, 'stale.js'), later, later);
  server = await serveFolder(folder);
});
after(async () => {
  server?.close();
  await rm(folder, { recursive: true, force: true });
});

function get(path, headers = {}) {
  return new Promise((resolve, reject) => {
    const { port } = server.address();
    request({ host: '127.0.0.1', port, path, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject).end();
  });
}

const decoded = { br: brotliDecompressSync, gzip: gunzipSync, none: (body) => body };

test('each browser gets the best encoding it takes, and the same text', async () => {
  for (const [acceptEncoding, expected] of [
    ['gzip, deflate, br', 'br'],
    ['gzip, deflate', 'gzip'],
    ['br;q=0, gzip', 'gzip'],
    ['identity', 'none'],
    ['', 'none'],
  ]) {
    const reply = await get('/game.js', { 'Accept-Encoding': acceptEncoding });
    assert.equal(reply.status, 200, acceptEncoding);
    assert.equal(reply.headers['content-encoding'] ?? 'none', expected, acceptEncoding);
    assert.equal(Number(reply.headers['content-length']), reply.body.length, acceptEncoding);
    assert.equal(decoded[expected](reply.body).toString(), script, acceptEncoding);
    if (expected !== 'none') assert.ok(reply.body.length < script.length / 10, acceptEncoding);
  }
});

test('a compressed copy older than its file is not sent', async () => {
  const reply = await get('/stale.js', { 'Accept-Encoding': 'br, gzip' });
  assert.equal(reply.headers['content-encoding'], 'gzip'); // made by the server from the file
  assert.equal(gunzipSync(reply.body).toString(), script);
});

test('a cached copy revalidates with its own encoding only', async () => {
  const brotli = await get('/game.js', { 'Accept-Encoding': 'br' });
  const gzip = await get('/game.js', { 'Accept-Encoding': 'gzip' });
  assert.notEqual(brotli.headers.etag, gzip.headers.etag);
  const same = await get('/game.js', { 'Accept-Encoding': 'br', 'If-None-Match': brotli.headers.etag });
  assert.equal(same.status, 304);
  assert.equal(same.body.length, 0);
  const other = await get('/game.js', { 'Accept-Encoding': 'gzip', 'If-None-Match': brotli.headers.etag });
  assert.equal(other.status, 200);
  assert.equal(gunzipSync(other.body).toString(), script);
});
