// The test bench for the web build: serves build-web/ on a free loopback port, starts Debian's
// Chromium headless with SwiftShader's WebGL 2, and opens the game in an emulated phone (390 x 844
// CSS pixels at 3 device pixels each, touch). Fingers go through the browser's own touch input
// (the DevTools protocol's touch events), so the page sees real touchstart/move/end events.
import { chromium, devices } from 'playwright-core';
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { offlineFiles } from '../../tools/web_offline.mjs';
import { serveFolder } from '../../tools/web_server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const phone = { width: 390, height: 844, scale: 3 };

/** Starts the server (of `folder`, the web build by default) and the browser; `close()` ends both. */
export async function startBench({ folder = join(root, 'build-web') } = {}) {
  const server = await serveFolder(folder);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const url = `${origin}/`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  // Chromium's sandbox cannot start as root (CI runs as root); elsewhere it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
  return {
    url,
    origin,
    folder,
    browser,
    async close() {
      await browser.close();
      await new Promise((done) => server.close(done));
    },
  };
}

/**
 * The real game server (build/longshot-server from the native build) on a free loopback port with
 * a fresh SQLite file, taking the development logins the page makes; `args` are more of its
 * options (e.g. --cors-origin). `close()` stops it and removes the file.
 */
export async function startGameServer(args = []) {
  const folder = await mkdtemp(join(tmpdir(), 'longshot-web-server-'));
  const server = spawn(join(root, 'build', 'longshot-server'),
    ['--host', '127.0.0.1', '--port', '0', '--db', join(folder, 'longshot.db'), '--allow-dev-login', ...args],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let printed = '';
  const url = await new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`the game server did not start: ${printed}`)), 15000);
    const read = (chunk) => {
      printed += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(printed);
      if (match) {
        clearTimeout(timer);
        done(match[1]);
      }
    };
    server.stdout.on('data', read);
    server.stderr.on('data', read);
    server.once('error', (error) => fail(new Error(`the game server did not start (native build?): ${error.message}`)));
    server.once('exit', (code) => fail(new Error(`the game server ended (${code}): ${printed}`)));
  });
  return {
    url,
    /** Calls the server as a test, from no page (no Origin): { status, body }. */
    async call(method, path, body, token) {
      const headers = { 'Content-Type': 'application/json' };
      if (token) headers.Authorization = `Bearer ${token}`;
      const response = await fetch(url + path, { method, headers, body: body && JSON.stringify(body) });
      const text = await response.text();
      let parsed = text;
      try {
        parsed = JSON.parse(text);
      } catch {}
      return { status: response.status, body: parsed };
    },
    async close() {
      const ended = new Promise((done) => (server.exitCode !== null ? done() : server.once('exit', done)));
      server.kill('SIGTERM');
      await ended;
      await rm(folder, { recursive: true, force: true });
    },
  };
}

/** A fresh phone's browser context (its own storage and service workers), `size` CSS pixels. */
export function newPhoneContext(bench, size = phone) {
  return bench.browser.newContext({
    ...devices['iPhone 12'],
    viewport: { width: size.width, height: size.height },
    deviceScaleFactor: size.scale,
    isMobile: true,
    hasTouch: true,
  });
}

/**
 * A phone with the game loaded and its first frame drawn: a fresh one (its own storage) of `size`
 * CSS pixels at its device pixel ratio, or a new page of `context` (the same phone, visiting
 * again). `initScript` runs in the page before the page's own scripts; `query` is added to the
 * page's address; `beforeLoad(page, cdp)` runs before the page is opened.
 */
export async function openPhone(bench, { initScript, query = '', beforeLoad, context, size = phone } = {}) {
  context ??= await newPhoneContext(bench, size);
  const page = await context.newPage();
  if (initScript) await page.addInitScript(initScript);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const messages = [];
  page.on('console', (message) => messages.push(message.text()));
  const cdp = await context.newCDPSession(page);
  const game = new Game(page, cdp, errors, messages, size);
  if (beforeLoad) await beforeLoad(page, cdp);
  await game.load(bench.url + query);
  if (size !== phone) await game.fitToCanvas();
  return game;
}

export class Game {
  constructor(page, cdp, errors, messages, size = phone) {
    this.page = page;
    this.cdp = cdp;
    this.errors = errors;
    this.messages = messages; // the page's console, the game's log included
    this.fingers = new Map(); // touch id -> { x, y } in CSS pixels
    // What the fingers' fractions measure: the whole screen, or the canvas once it is a box on a
    // wider page (fitToCanvas).
    this.frame = { left: 0, top: 0, width: size.width, height: size.height };
  }

  /**
   * The centre of the layout's node `name` (the state dump's report of what is on the screen), in
   * fractions of the screen; none when it is not shown there.
   */
  static centreOf(state, name) {
    const node = state.layout?.nodes.find((n) => n.name === name && !n.offscreen && !n.hidden);
    if (!node) return null;
    const [w, h] = state.layout.screen;
    return [(node.rect[0] + node.rect[2] / 2) / w, (node.rect[1] + node.rect[3] / 2) / h];
  }

  /** Waits until the node `name` is on the screen and puts a finger's tap on its middle. */
  async tapNode(name, timeout = 30000) {
    const state = await this.until((s) => Game.centreOf(s, name), `${name} on the screen`, timeout);
    await this.tap(...Game.centreOf(state, name));
  }

  /** Turns the phone: the page becomes `width` x `height` CSS pixels. */
  async turn(width, height) {
    await this.page.setViewportSize({ width, height });
    // The page hears of its new size at its next rendering step, and the game then fits the
    // canvas's box to the page's height: wait for that before measuring it.
    await this.page.waitForFunction(
      (h) => Math.round(document.getElementById('canvas').getBoundingClientRect().height) === h,
      height, { timeout: 10000 });
    await this.fitToCanvas();
  }

  /** Fractions given to the fingers from now on measure the canvas's box on the page. */
  async fitToCanvas() {
    this.frame = await this.page.evaluate(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return { left: box.left, top: box.top, width: box.width, height: box.height };
    });
  }

  at(fx, fy) {
    return { x: this.frame.left + fx * this.frame.width, y: this.frame.top + fy * this.frame.height };
  }

  close() {
    return this.page.context().close();
  }

  async load(url) {
    if (url) await this.page.goto(url);
    else await this.page.reload();
    await this.page.waitForFunction(() => window.longshotFirstFrameMs > 0, null, { timeout: 30000 });
  }

  /** The game's state, as the desktop build's --dump-state writes it. */
  state() {
    return this.page.evaluate(() => Module.gameState());
  }

  /** Waits until `test(state)` (which may be async) holds, checking after every frame the game draws. */
  async until(test, what, timeout = 30000) {
    const deadline = Date.now() + timeout;
    let last;
    while (Date.now() < deadline) {
      last = await this.state();
      if (await test(last)) return last;
      await this.page.waitForTimeout(50);
    }
    throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last).slice(0, 600)}`);
  }

  /**
   * Waits until the game has run `count` frames past the state `from` (now, by default) and returns
   * the state then: a check that something did not happen looks only after this.
   */
  async afterFrames(count, from) {
    const start = (from ?? (await this.state())).frames;
    return this.until((s) => s.frames >= start + count, `${count} more frames`);
  }

  /**
   * Waits for `count` of the browser's animation frames, in each of which a running game draws a
   * frame: how long a check that the game is paused waits.
   */
  browserFrames(count) {
    return this.page.evaluate(
      (count) =>
        new Promise((done) => {
          const step = () => (--count <= 0 ? done() : requestAnimationFrame(step));
          requestAnimationFrame(step);
        }),
      count,
    );
  }

  /** Stops the game's frames right after the first frame whose state passes `test`. */
  async freezeWhen(test, what, timeout = 30000) {
    const found = await this.page.evaluate(
      ({ source, timeout }) =>
        new Promise((done) => {
          const passes = new Function('state', `return (${source})(state);`);
          const timer = setTimeout(() => {
            Module.postMainLoop = null;
            done(false);
          }, timeout);
          Module.postMainLoop = () => {
            if (!passes(Module.gameState())) return;
            Module.postMainLoop = null;
            Module.pauseMainLoop();
            clearTimeout(timer);
            done(true);
          };
        }),
      { source: test.toString(), timeout },
    );
    if (!found) throw new Error(`the game never showed ${what}`);
  }

  resume() {
    return this.page.evaluate(() => Module.resumeMainLoop());
  }

  touchEvent(type) {
    const touchPoints = [...this.fingers].map(([id, at]) => ({ id, x: at.x, y: at.y, radiusX: 4, radiusY: 4, force: 1 }));
    return this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : touchPoints });
  }

  /** Puts finger `id` down at fractions of the screen or canvas (x from the left, y from the top). */
  down(id, fx, fy) {
    this.fingers.set(id, this.at(fx, fy));
    return this.touchEvent('touchStart');
  }

  move(id, fx, fy) {
    this.fingers.set(id, this.at(fx, fy));
    return this.touchEvent('touchMove');
  }

  /** Lifts finger `id`; the others stay down. */
  up(id) {
    this.fingers.delete(id);
    return this.touchEvent(this.fingers.size ? 'touchMove' : 'touchEnd');
  }

  async tap(fx, fy) {
    await this.down(0, fx, fy);
    await this.up(0);
  }

  /**
   * regionColours once the screen has settled: two pictures ten frames apart that agree within
   * `tolerance` in every channel of every box (a screen still fading out, say, does not). Fails
   * after `timeout` ms.
   */
  async steadyRegionColours(boxes, tolerance = 3, timeout = 20000) {
    const deadline = Date.now() + timeout;
    let last = await this.regionColours(boxes);
    for (;;) {
      await this.afterFrames(10);
      const now = await this.regionColours(boxes);
      const apart = Object.entries(now.regions).some(([name, c]) =>
        ['r', 'g', 'b'].some((k) => Math.abs(c[k] - last.regions[name][k]) > tolerance));
      if (!apart) return now;
      if (Date.now() > deadline)
        throw new Error(`the screen did not settle: ${JSON.stringify(last.regions)} -> ${JSON.stringify(now.regions)}`);
      last = now;
    }
  }

  /**
   * The mean colours of boxes from a screenshot, in fractions (y from the top) of the fingers'
   * frame: the screen, or the canvas's box once it is one on a wider page (fitToCanvas).
   */
  async regionColours(boxes) {
    const page = this.page.viewportSize();
    const f = this.frame;
    boxes = Object.fromEntries(Object.entries(boxes).map(([name, [x0, y0, x1, y1]]) => [name, [
      (f.left + x0 * f.width) / page.width, (f.top + y0 * f.height) / page.height,
      (f.left + x1 * f.width) / page.width, (f.top + y1 * f.height) / page.height]]));
    const png = (await this.page.screenshot()).toString('base64');
    return this.page.evaluate(
      async ({ png, boxes }) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const out = {};
        for (const [name, [x0, y0, x1, y1]] of Object.entries(boxes)) {
          const x = Math.floor(x0 * image.width), y = Math.floor(y0 * image.height);
          const w = Math.max(1, Math.floor((x1 - x0) * image.width)), h = Math.max(1, Math.floor((y1 - y0) * image.height));
          const data = context.getImageData(x, y, w, h).data;
          const sum = [0, 0, 0];
          for (let i = 0; i < data.length; i += 4) for (let c = 0; c < 3; ++c) sum[c] += data[i + c];
          const n = data.length / 4;
          out[name] = { r: Math.round(sum[0] / n), g: Math.round(sum[1] / n), b: Math.round(sum[2] / n) };
        }
        return { width: image.width, height: image.height, regions: out };
      },
      { png, boxes },
    );
  }
}

/** Where things are on the phone's screen, in fractions (x from the left, y from the top). */
export const places = {
  tapArea: [0.5, 0.6],
  middle: [0.5, 0.5],
  playerCard: [0.2, 0.11],
  shareButton: [0.85, 0.135],
};

/** Picks the second coach on the first-start popup and waits until it is in the profile. */
export async function chooseCoach(game) {
  // The popup takes taps once it has slid in.
  await game.until((s) => s.time > 2.5, 'the popup in place');
  await game.tapNode('Orrin'); // the second coach, wherever the phone's shape puts it
  await game.afterFrames(5); // the card's touch is taken and the coach picked
  await game.tapNode('acceptButton');
  const state = await game.until((s) => s.profile && s.profile.Coach, 'a coach in the profile');
  await game.until((s) => !s.screens.PopupUIController, 'the popup gone');
  return state;
}

/** Evaluates `probe(arg)` (which may be async) in the page until it gives a truthy value. */
export async function untilInPage(page, probe, arg, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(probe, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(100);
  }
}

/** The cache's name once this page's service worker controls it with its whole build cached. */
export const cachedBuild = (page) =>
  untilInPage(
    page,
    async (count) => {
      if (!navigator.serviceWorker.controller) return false;
      const names = (await caches.keys()).filter((n) => n.startsWith('longshot-'));
      if (names.length !== 1) return false;
      return (await (await caches.open(names[0])).keys()).length === count ? names[0] : false;
    },
    offlineFiles.length,
    'the whole build in the cache',
  );
