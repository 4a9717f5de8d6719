// The web build played in a real Chromium as a phone: what the first frame shows, a kick by touch,
// steering by a drag, the coach kept in IndexedDB across a reload, the pause on a hidden page, and
// two fingers at once. Needs build-web/ (tools/web_build.sh) and Debian's chromium.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { chooseCoach, openPhone, phone, places, startBench } from './phone.mjs';

let bench;
before(async () => {
  bench = await startBench();
});
after(async () => {
  await bench?.close();
});

const bright = (c) => c.r > 200 && c.g > 200 && c.b > 200;
const blue = (c) => c.b > c.r + 70 && c.b > c.g + 20;
const dark = (c) => c.r < 110 && c.g < 120 && c.b < 140;
// A green button faded over the white panel: still green, but washed out, not vivid.
const fadedGreen = (c) => c.g > c.r + 30 && c.r > 90;

// Every question asked of WebGL (an error, a framebuffer's status) waits for the browser's GPU
// process to finish all that was asked before it: the first frames' compiles and uploads.
const countQuestions = () => {
  window.glQuestions = [];
  for (const name of ['getError', 'checkFramebufferStatus']) {
    const ask = WebGL2RenderingContext.prototype[name];
    WebGL2RenderingContext.prototype[name] = function (...args) {
      window.glQuestions.push([name, performance.now()]);
      return ask.apply(this, args);
    };
  }
};

test('the first frame is a portrait game filling the phone, with the first-coach popup', async (t) => {
  const game = await openPhone(bench, { initScript: countQuestions });
  try {
  const firstFrame = await game.page.evaluate(() => window.longshotFirstFrameMs);
  t.diagnostic(`first frame ${Math.round(firstFrame)} ms after the page's start`);
  await game.until((s) => s.frames >= 30, '30 frames');
  const asked = await game.page.evaluate(() => {
    const begins = performance.getEntriesByName('longshot: first frame begins')[0].startTime;
    return window.glQuestions.filter(([, at]) => at >= begins).map(([name]) => name);
  });
  assert.deepEqual(asked, [], 'the first 30 frames ask WebGL nothing that waits for the GPU');
  const box = await game.page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const rect = canvas.getBoundingClientRect();
    return { css: [rect.width, rect.height], pixels: [canvas.width, canvas.height] };
  });
  assert.deepEqual(box.css, [phone.width, phone.height], 'the canvas fills the screen');
  // Drawn at a capped 2 device pixels per CSS pixel, not the phone's 3.
  assert.deepEqual(box.pixels, [phone.width * 2, phone.height * 2]);
  const state = await game.until((s) => s.screens?.PopupUIController, 'the first-coach popup');
  assert.equal(state.profile.Coach, null);
  await game.until((s) => s.time > state.time + 1.5, "the popup's slide-in");
  const shot = await game.regionColours({
    backdrop: [0.0, 0.1, 0.03, 0.15],
    ribbon: [0.07, 0.22, 0.12, 0.26],
    panel: [0.1, 0.70, 0.25, 0.715],
    setButton: [0.27, 0.74, 0.33, 0.77],
  });
  assert.equal(shot.width, phone.width * phone.scale);
  assert.ok(dark(shot.regions.backdrop), `dimmed game behind the popup: ${JSON.stringify(shot.regions.backdrop)}`);
  assert.ok(blue(shot.regions.ribbon), `blue title ribbon: ${JSON.stringify(shot.regions.ribbon)}`);
  assert.ok(bright(shot.regions.panel), `white panel: ${JSON.stringify(shot.regions.panel)}`);
  assert.ok(fadedGreen(shot.regions.setButton),
    `Set faded until a coach is picked: ${JSON.stringify(shot.regions.setButton)}`);
  assert.deepEqual(game.errors, []);
  } finally {
    await game.close();
  }
});

test('the coach picked on the first-start popup is still chosen after a reload', async () => {
  const game = await openPhone(bench);
  try {
  const chosen = (await chooseCoach(game)).profile.Coach;
  await game.page.waitForFunction(() => !Module.settingsCopyPending());
  await game.load();
  const state = await game.until((s) => s.profile, 'the profile');
  assert.deepEqual(state.profile.Coach, chosen);
  assert.equal(state.profile.IsNewlyCreated, false);
  assert.equal(state.screens.PopupUIController, false, 'no first-start popup again');
  } finally {
    await game.close();
  }
});

test('a finger landing on the tap area while the arrow is over red kicks PERFECT at once, though it stays down', async () => {
  const game = await openPhone(bench);
  try {
  await chooseCoach(game);
  await game.until((s) => s.screens.MainMenuUIController && s.tapBar.arrowMoving, 'the main menu');
  // Frames are held while the finger lands, as a player's reflex would time it.
  await game.freezeWhen((s) => s.tapBar.arrowColor === 'RED', 'the arrow over red');
  await game.down(0, ...places.tapArea);
  await game.resume();
  const state = await game.until((s) => s.tapBar.kicked, 'the kick');
  assert.equal(state.pointer.held, true, 'judged while the finger is still down');
  assert.equal(state.lastShot.timing, 0, 'PERFECT');
  // Held on while the arrow would have swept into yellow.
  await game.until((s) => s.time > state.time + 1.2, 'the finger held down for 1.2 s of play');
  await game.up(0);
  await game.until((s) => s.ball.inPlay, 'the ball in flight');
  assert.equal((await game.state()).lastShot.timing, 0, 'lifting the finger changes nothing');
  } finally {
    await game.close();
  }
});

test('a drag across the middle third steers the ball, and only the first finger counts', async () => {
  const game = await openPhone(bench);
  try {
  await chooseCoach(game);
  await game.until((s) => s.screens.MainMenuUIController && s.tapBar.arrowMoving, 'the main menu');
  await game.tap(...places.tapArea);
  await game.until((s) => s.steering.live, 'steering');

  await game.down(1, 0.5, 0.5);
  for (const x of [0.52, 0.56, 0.6, 0.62]) await game.move(1, x, 0.5);
  // A second finger on the left of the band and moving must not steer while the first is down...
  await game.down(2, 0.4, 0.6);
  await game.move(2, 0.38, 0.6);
  let state = await game.until((s) => s.steering.input > 0.8, 'steering to the right');
  state = await game.afterFrames(30, state);
  assert.ok(state.steering.input > 0.8, `the first finger steers: ${state.steering.input}`);
  // ... nor take over when the first lifts.
  await game.up(1);
  await game.move(2, 0.36, 0.6);
  state = await game.afterFrames(30);
  assert.ok(state.steering.input > 0.8, `the second finger never steers: ${state.steering.input}`);
  await game.up(2);
  state = await game.until((s) => s.ball.position[0] > 0.5, 'the ball moving right');
  } finally {
    await game.close();
  }
});

test('after the phone turns, the middle third of the new canvas steers', async () => {
  const game = await openPhone(bench);
  try {
    await chooseCoach(game);
    await game.until((s) => s.screens.MainMenuUIController && s.tapBar.arrowMoving, 'the main menu');
    // Turned on its side the page is wider than tall: the canvas becomes a portrait box in it.
    await game.turn(phone.height, phone.width);
    const turned = await game.page.evaluate(() => document.getElementById('canvas').width);
    assert.ok(turned < phone.width * 2, `a narrower canvas: ${turned} pixels`);
    await game.until((s) => s.pointer.screen[0] === turned, 'a frame at the new size');
    await game.tap(...places.tapArea);
    await game.until((s) => s.steering.live, 'steering');
    await game.down(1, 0.5, 0.5);
    for (const x of [0.54, 0.58, 0.62]) await game.move(1, x, 0.5);
    const state = await game.until((s) => s.steering.input > 0.8, 'steering to the right');
    assert.ok(state.steering.input < 0.95, `the band's middle, not its edge: ${state.steering.input}`);
    await game.up(1);
  } finally {
    await game.close();
  }
});

test('a second finger tapping while the first is down never kicks', async () => {
  const game = await openPhone(bench);
  try {
  await chooseCoach(game);
  await game.until((s) => s.screens.MainMenuUIController && s.tapBar.arrowMoving, 'the main menu');
  // The first finger rests on the title, off the tap area; the second taps the tap area.
  await game.down(1, 0.5, 0.2);
  for (let i = 0; i < 2; ++i) {
    await game.down(2, ...places.tapArea);
    await game.up(2);
  }
  const later = await game.afterFrames(30);
  assert.equal(later.tapBar.kicked, false, 'no kick while the first finger is down');
  await game.up(1);
  await game.tap(...places.tapArea);
  await game.until((s) => s.tapBar.kicked, 'the kick once the finger is free');
  } finally {
    await game.close();
  }
});

test('the game pauses while the page is hidden and goes on when it shows', async () => {
  const game = await openPhone(bench);
  try {
  await game.until((s) => s.frames > 3, 'a few frames');
  const setHidden = (hidden) =>
    game.page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  await setHidden(true);
  const hidden = await game.state();
  await game.browserFrames(30);
  const stillHidden = await game.state();
  assert.equal(stillHidden.frames, hidden.frames, 'no frames while hidden');
  assert.equal(stillHidden.time, hidden.time, 'no game time while hidden');
  await setHidden(false);
  const shown = await game.until((s) => s.frames > hidden.frames + 2, 'frames again');
  // The hidden second is not game time: frames resume from where they were.
  assert.ok(shown.time - hidden.time < 0.5, `time jumped by ${shown.time - hidden.time} s`);
  } finally {
    await game.close();
  }
});

test('the player card is shared as a PNG through the browser (a download where it has no share dialogue)', async () => {
  const game = await openPhone(bench);
  try {
    await chooseCoach(game);
    await game.until((s) => s.screens.MainMenuUIController, 'the main menu');
    await game.tap(...places.playerCard);
    const opened = await game.until((s) => s.screens.PlayercardMenuUIController, 'the player-card menu');
    await game.until((s) => s.time > opened.time + 1, 'the menu in place');
    const download = game.page.waitForEvent('download', { timeout: 30000 });
    await game.tap(...places.shareButton);
    const file = await download;
    assert.equal(file.suggestedFilename(), 'Shared img.png');
    const bytes = await readFile(await file.path());
    assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'a PNG');
    assert.ok(bytes.length > 1000, `a picture, not an empty file: ${bytes.length} bytes`);
  } finally {
    await game.close();
  }
});
