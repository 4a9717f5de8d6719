// The web build as an app on a phone, in a real Chromium: its manifest and icons, a second start
// and a kick with the network gone, a new build taken only at the next start, the WebGL context
// taken away and given back, the vibration of a kick under the Haptics switch, the interface kept
// out of a notch, and the hint to turn a phone held sideways. Every wait is on a state, with a
// deadline. Needs build-web/ (tools/web_build.sh) and Debian's chromium.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFile, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveFolder } from '../../tools/web_server.mjs';
import { offlineFiles, writeServiceWorker } from '../../tools/web_offline.mjs';
import {
  Game, cachedBuild, chooseCoach, newPhoneContext, openPhone, phone, places, startBench, untilInPage,
} from './phone.mjs';

let bench;
before(async () => {
  bench = await startBench();
});
after(async () => {
  await bench?.close();
});

/** A stub of navigator.vibrate that records each call, before the page's own scripts. */
const recordVibrations = () => {
  window.vibrations = [];
  Object.defineProperty(navigator, 'vibrate', {
    configurable: true,
    value: (pattern) => {
      window.vibrations.push(pattern);
      return true;
    },
  });
};

/** Kicks with the arrow over red (frames held while the finger lands); resolves to the state. */
async function kickOnRed(game) {
  await game.until((s) => s.screens.MainMenuUIController && s.tapBar.arrowMoving, 'the main menu');
  await game.freezeWhen((s) => s.tapBar.arrowColor === 'RED', 'the arrow over red');
  await game.tap(...places.tapArea);
  await game.resume();
  return game.until((s) => s.ball.inPlay, 'the ball launched');
}

/** Waits for `count` of the browser's animation frames. */
const animationFrames = (page, count) =>
  page.evaluate(
    (count) =>
      new Promise((done) => {
        let n = 0;
        const step = () => (++n >= count ? done() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }),
    count,
  );

test('the manifest makes an installable app, and every icon it names loads at its size', async () => {
  const context = await newPhoneContext(bench);
  try {
    const page = await context.newPage();
    await page.goto(bench.url);
    const found = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const manifest = await (await fetch(link.href)).json();
      const size = (src) =>
        new Promise((done) => {
          const image = new Image();
          image.onload = () => done(`${image.naturalWidth}x${image.naturalHeight}`);
          image.onerror = () => done('failed');
          image.src = new URL(src, link.href);
        });
      const icons = [];
      for (const icon of manifest.icons) icons.push({ ...icon, loaded: await size(icon.src) });
      const apple = document.querySelector('link[rel="apple-touch-icon"]');
      const meta = (name) => document.querySelector(`meta[name="${name}"]`)?.content;
      return {
        manifest,
        icons,
        apple: apple && (await size(apple.getAttribute('href'))),
        capable: meta('apple-mobile-web-app-capable'),
        statusBar: meta('apple-mobile-web-app-status-bar-style'),
        theme: meta('theme-color'),
        background: getComputedStyle(document.body).backgroundColor,
      };
    });
    const { manifest } = found;
    assert.equal(manifest.name, 'Longshot');
    assert.equal(manifest.short_name, 'Longshot');
    assert.ok(['fullscreen', 'standalone'].includes(manifest.display), manifest.display);
    assert.equal(manifest.orientation, 'portrait');
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.scope, './');
    assert.equal(manifest.theme_color, found.theme, 'the theme matches the page shell');
    assert.equal(manifest.background_color, '#1b2a41');
    assert.equal(found.background, 'rgb(27, 42, 65)', 'the page shell is the background colour');
    for (const icon of found.icons) assert.equal(icon.loaded, icon.sizes, `${icon.src} (${icon.purpose})`);
    const sizes = (purpose) => found.icons.filter((i) => i.purpose.split(' ').includes(purpose)).map((i) => i.sizes);
    assert.deepEqual(sizes('any').sort(), ['192x192', '512x512']);
    assert.deepEqual(sizes('maskable'), ['512x512']);
    assert.equal(found.apple, '180x180');
    assert.equal(found.capable, 'yes');
    assert.equal(found.statusBar, 'black-translucent');
  } finally {
    await context.close();
  }
});

test('after a first visit the game starts from its cache with the network gone, and a tap kicks', async () => {
  const game = await openPhone(bench);
  try {
    await chooseCoach(game);
    await cachedBuild(game.page);
    await game.page.waitForFunction(() => !Module.settingsCopyPending());
    await game.page.context().setOffline(true);
    await game.load();
    const network = await game.page.evaluate(() => fetch('not-in-the-build.txt').then((r) => r.status, () => 'none'));
    assert.equal(network, 'none', 'the network is gone: only the cache answers');
    await game.until((s) => s.screens.MainMenuUIController, 'the main menu');
    const shot = await game.regionColours({ sky: [0.5, 0.2, 0.8, 0.25], grass: [0.05, 0.45, 0.3, 0.55] });
    assert.ok(shot.regions.sky.b > shot.regions.sky.r + 30, `sky: ${JSON.stringify(shot.regions.sky)}`);
    assert.ok(shot.regions.grass.g > shot.regions.grass.r + 40, `grass: ${JSON.stringify(shot.regions.grass)}`);
    const kicked = await kickOnRed(game);
    assert.equal(kicked.lastShot.timing, 0, 'PERFECT');
    assert.deepEqual(game.errors, []);
  } finally {
    await game.close();
  }
});

test('a new build is fetched in the background, waits for the next start, then replaces the old one', async (t) => {
  // A copy of the build on a server of its own (another origin, so another worker), made anew
  // while a game plays on it.
  const folder = await mkdtemp(join(tmpdir(), 'longshot-build-'));
  for (const name of [...offlineFiles, 'sw.js']) await copyFile(join(bench.folder, name), join(folder, name));
  const server = await serveFolder(folder);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await newPhoneContext(bench);
  try {
    const open = async () => {
      const page = await context.newPage();
      const game = new Game(page, null, [], []);  // no fingers: no DevTools session either
      await game.load(url);
      return game;
    };
    const first = await open();
    const oldBuild = await cachedBuild(first.page);
    await first.page.evaluate(() => (window.sameDocument = true));

    const page = (await readFile(join(folder, 'index.html'), 'utf8'))
      .replace('<title>Longshot</title>', '<title>Longshot</title><meta name="build" content="new">');
    await writeFile(join(folder, 'index.html'), page);
    const newBuild = `longshot-${await writeServiceWorker(folder)}`;
    assert.notEqual(newBuild, oldBuild);
    // Headless Chromium defers a worker's update for up to a minute while a page keeps its main
    // thread busy, as the game's software-rendered frames do here: the game is held meanwhile.
    await first.page.evaluate(() => Module.pauseMainLoop());
    await first.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await untilInPage(first.page,
      async () => (await navigator.serviceWorker.getRegistration()).waiting?.state === 'installed',
      null, 'the new build installed and waiting');
    await first.resume();
    // The game in play is untouched: the same page, still served by the old build, still running.
    const during = await first.page.evaluate(async () => ({
      same: window.sameDocument === true,
      marker: !!document.querySelector('meta[name="build"]'),
      caches: (await caches.keys()).sort(),
    }));
    assert.deepEqual(during, { same: true, marker: false, caches: [newBuild, oldBuild].sort() });
    const frames = (await first.state()).frames;
    await first.until((s) => s.frames > frames + 5, 'frames after the new build arrived');
    t.diagnostic(`old ${oldBuild}, new ${newBuild}`);

    // The next start: no page of the old build is left open.
    await first.page.close();
    const next = await open();
    await next.page.waitForFunction(() => !!document.querySelector('meta[name="build"]'), null, { timeout: 10000 });
    await untilInPage(next.page,
      async (name) => JSON.stringify(await caches.keys()) === JSON.stringify([name]),
      newBuild, 'the old build\'s cache deleted');
    await next.until((s) => s.frames > 3, 'the new build running');
  } finally {
    await context.close();
    await new Promise((done) => server.close(done));
    await rm(folder, { recursive: true, force: true });
  }
});

test('a WebGL context taken away and given back draws the same frame, and a kick vibrates', async () => {
  const game = await openPhone(bench, { initScript: recordVibrations });
  try {
    await chooseCoach(game);
    await game.until((s) => s.screens.MainMenuUIController && s.tapBar.arrowMoving, 'the main menu');
    // Regions that hold still in the main menu: sky, grass, the player card, the title.
    const boxes = {
      sky: [0.5, 0.2, 0.8, 0.25],
      grass: [0.05, 0.45, 0.3, 0.55],
      card: [0.1, 0.08, 0.3, 0.14],
      title: [0.1, 0.17, 0.9, 0.22],
    };
    // The popup's fade and blur are over before the frame to compare with is taken.
    const before = await game.steadyRegionColours(boxes);
    await game.page.evaluate(() => {
      window.loseContext = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
      window.loseContext.loseContext();
    });
    await game.page.waitForFunction(() => Module.canvas.getContext('webgl2').isContextLost());
    const lost = (await game.state()).frames;
    await animationFrames(game.page, 10);
    assert.equal((await game.state()).frames, lost, 'no frames while the context is gone');

    await game.page.evaluate(() => window.loseContext.restoreContext());
    await game.until((s) => s.frames > lost + 5, 'frames with the context back');
    const after = await game.regionColours(boxes);
    for (const [name, was] of Object.entries(before.regions)) {
      const now = after.regions[name];
      for (const c of ['r', 'g', 'b'])
        assert.ok(Math.abs(now[c] - was[c]) <= 8, `${name} ${JSON.stringify(was)} -> ${JSON.stringify(now)}`);
    }
    assert.ok(!game.messages.some((m) => /GL error|cannot run the shaders/.test(m)), game.messages.join('\n'));

    const kicked = await kickOnRed(game);
    assert.equal(kicked.lastShot.timing, 0);
    await game.page.waitForFunction(() => window.vibrations.length > 0, null, { timeout: 5000 });
    assert.deepEqual(game.errors, []);
  } finally {
    await game.close();
  }
});

test('the interface keeps clear of a notch, and with Haptics off in the settings a kick does not vibrate', async () => {
  const game = await openPhone(bench, { initScript: recordVibrations });
  try {
    await chooseCoach(game);
    await game.until((s) => s.screens.MainMenuUIController, 'the main menu');
    // The phone reports a notch 60 CSS pixels deep (as env(safe-area-inset-top) would).
    await game.page.evaluate(() => {
      const style = document.createElement('style');
      style.textContent = '#safe-area { padding-top: 60px !important; }';
      document.head.append(style);
      window.dispatchEvent(new Event('resize'));
    });
    const notch = 60 / phone.height;
    const moved = (await game.state()).frames;
    await game.until((s) => s.frames > moved + 3, 'a frame laid out for the notch');
    // Where the gear stood it is gone; below the notch it opens the settings.
    await game.tap(0.907, 0.042);
    const missed = (await game.state()).frames;
    await game.until((s) => s.frames > missed + 20, 'frames after a tap under the notch');
    assert.equal((await game.state()).screens.SettingsMenuUIController, false, 'nothing under the notch');
    await game.tap(0.907, 0.042 + notch);
    const opened = await game.until((s) => s.screens.SettingsMenuUIController, 'the settings');
    await game.until((s) => s.time > opened.time + 2.6, 'the settings in place');
    // The panel is centred in what is left below the notch.
    await game.tap(0.5, 0.509 + notch / 2);
    await game.until((s) => s.profile.Settings.HapticsOn === false, 'haptics switched off');
    await game.tap(0.5, 0.697 + notch / 2);
    await game.until((s) => !s.screens.SettingsMenuUIController, 'the settings closed');

    const kicked = await kickOnRed(game);
    // The launch and the first ground contacts are where a pulse would come.
    await game.until((s) => s.time > kicked.time + 4, 'the ball on the ground');
    assert.deepEqual(await game.page.evaluate(() => window.vibrations), []);
  } finally {
    await game.close();
  }
});

test('held sideways, the page asks for the phone to be turned and leaves the game as it is', async () => {
  const context = await newPhoneContext(bench);
  try {
    const page = await context.newPage();
    const game = new Game(page, await context.newCDPSession(page), [], []);
    await game.load(bench.url);
    const hint = () =>
      page.evaluate(() => {
        const element = document.getElementById('turn');
        const box = element.getBoundingClientRect();
        const canvas = document.getElementById('canvas').getBoundingClientRect();
        return {
          shown: getComputedStyle(element).display !== 'none',
          text: element.textContent.trim(),
          clearOfGame: box.right <= canvas.left + 0.5,
          takesTaps: getComputedStyle(element).pointerEvents !== 'none',
        };
      });
    assert.equal((await hint()).shown, false, 'upright: no hint');
    await game.turn(phone.height, phone.width);
    assert.deepEqual(await hint(), { shown: true, text: 'turn your phone', clearOfGame: true, takesTaps: false });
    await game.turn(phone.width, phone.height);
    assert.equal((await hint()).shown, false, 'upright again: gone');
  } finally {
    await context.close();
  }
});
