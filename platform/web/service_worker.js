// The game's service worker: keeps one whole build of the game in the browser so that it starts
// without the network and at once. The build step writes it as sw.js with the build below: its id
// (a hash of every file's content) and each file's SHA-256.
// - Install: fetches every file of this build (revalidated with the server, so unchanged files
//   come from the browser's cache) and checks each against its hash; one that does not match (a
//   server caught half-way through an update) fails the install, which the browser tries again
//   later. So a cache holds one build, whole, or nothing.
// - The page is served from this worker's own cache only, file for file, never a mix of two
//   builds. A new build's worker installs in the background and waits; it takes over when the
//   game next starts with no page of the old one open, and then deletes the old caches.
// - Anything else (the game server, other files) goes to the network as it is.
const build = __LONGSHOT_BUILD__;
const cacheName = `longshot-${build.id}`;
const scope = new URL(self.registration.scope);

/** The cached file a same-origin request stands for: a page of the game is its index.html. */
function cachedFileFor(request) {
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) return 'index.html';
  return Object.hasOwn(build.files, name) ? name : null;
}

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(name) {
  const response = await fetch(new URL(name, scope), { cache: 'no-cache', credentials: 'same-origin' });
  if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
  // Read whole here (not through a copy of the response, whose unread twin would hold its
  // connection open).
  const body = await response.arrayBuffer();
  const hash = await sha256(body);
  if (hash !== build.files[name]) throw new Error(`${name} is not this build's (the server is mid-update?)`);
  // Stored without the server's content encoding: the body is already decoded.
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(body, { status: 200, headers });
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(Object.keys(build.files).map(async (name) => [name, await fetchChecked(name)]));
    // Written only once every file is in hand and checked: a failed install leaves nothing behind.
    const cache = await caches.open(cacheName);
    await Promise.all(responses.map(([name, response]) => cache.put(new URL(name, scope), response)));
  })().catch(async (error) => {
    await caches.delete(cacheName);
    throw error;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('longshot-') && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const name = cachedFileFor(event.request);
  if (!name) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const cached = await cache.match(new URL(name, scope));
    // Only while this build's cache is being filled or was cleared by the browser: the network.
    return cached || fetch(event.request);
  })());
});
