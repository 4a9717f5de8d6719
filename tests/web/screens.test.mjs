// What a phone's player sees and touches in the browser: the shirt's name and number are typed
// with the phone's own keyboard (a real input element over the field, numeric for the number), and
// every screen is whole at the common phone widths, as the layout report and the screen's own
// pixels show, reached by real touches. Needs build-web/ (tools/web_build.sh) and Chromium.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chooseCoach, Game, openPhone, startBench } from './phone.mjs';
import { layoutFaults } from './layout.mjs';

let bench;
before(async () => {
  bench = await startBench();
});
after(async () => {
  await bench?.close();
});

/** The page's focused element, as the tests see it. */
const focused = (game) =>
  game.page.evaluate(() => {
    const e = document.activeElement;
    return { tag: e?.tagName, id: e?.id, inputMode: e?.inputMode, value: e?.value, maxLength: e?.maxLength };
  });

test("the shirt's number and name are typed with the phone's keyboard", async () => {
  const game = await openPhone(bench);
  try {
    await chooseCoach(game);
    await game.tapNode('clothing');
    await game.tapNode('backNumberMenu', 10000);
    await game.tapNode('backNmbrInputField', 10000);
    let entry = await focused(game);
    assert.equal(entry.tag, 'INPUT', 'a touch on the field focuses a real input, which raises the keyboard');
    assert.equal(entry.inputMode, 'numeric', 'the number keyboard');
    assert.equal(entry.value, '14');
    await game.page.keyboard.press('Backspace');
    await game.page.keyboard.press('Backspace');
    // Typed faster than the game draws (its frames held meanwhile): the refused letter leaves the
    // two-digit input at once, so the 9 after it still finds room.
    await game.page.evaluate(() => Module.pauseMainLoop());
    await game.page.keyboard.type('7x9');
    assert.equal((await focused(game)).value, '79', 'the letter was refused, as the field refuses it');
    await game.page.evaluate(() => Module.resumeMainLoop());
    let state = await game.until((s) => s.profile.BackNumber === '79', 'the typed digits on the shirt');
    assert.equal((await focused(game)).value, '79');
    await game.page.keyboard.press('Enter');
    await game.until(async () => (await focused(game)).tag !== 'INPUT', 'done to close the keyboard', 5000);

    await game.tapNode('backNameInputField');
    entry = await focused(game);
    assert.equal(entry.inputMode, 'text');
    assert.ok(entry.maxLength > 0, 'the name keeps its limit');
    for (let i = 0; i < 'Player name'.length; ++i) await game.page.keyboard.press('Backspace');
    await game.page.keyboard.type('Zidane');
    state = await game.until((s) => s.profile.Name === 'Zidane', 'the typed name on the shirt');
    // A tap elsewhere closes the keyboard and the game takes the tap.
    await game.tapNode('clothingMenu');
    await game.until(async () => (await focused(game)).tag !== 'INPUT', 'the keyboard closed', 5000);
    state = await game.until((s) => Game.centreOf(s, 'carousselTitle'), 'the kit tab again', 10000);
    assert.equal(state.profile.BackNumber, '79');
    assert.deepEqual(game.errors, []);
  } finally {
    await game.close();
  }
});

/**
 * Waits until the named nodes are on the screen and nothing on it moves, comes or goes any more
 * (slides and fades have ended) from one frame drawn to the next, and gives that state. Two looks
 * at the same frame (a slow one) say nothing about what moves.
 */
async function settled(game, names, what) {
  let last = '', lastFrame = -1;
  return game.until((s) => {
    if (names.some((n) => !Game.centreOf(s, n)) || s.frames === lastFrame) return false;
    const now = JSON.stringify(s.layout.nodes.map((n) => [n.name, n.alpha, n.rect.map(Math.round)]));
    const still = now === last;
    last = now;
    lastFrame = s.frames;
    return still;
  }, what, 20000);
}

/**
 * What a player sees at `what`: `names` on the screen, the layout report without a fault, and each
 * of `edges` (buttons) drawn where the report puts it: just inside its left and right edges the
 * screen's pixels differ from just outside them.
 */
async function expectWhole(game, what, names, edges) {
  const state = await settled(game, names, what);
  const stacked = [['CoachCardSelect', 'PlayerCardSelect']];
  assert.deepEqual(layoutFaults(state.layout, names, stacked), [], what);
  const [w, h] = state.layout.screen;
  const boxes = {};
  for (const name of edges) {
    const [x, y, bw, bh] = state.layout.nodes.find((n) => n.name === name && !n.offscreen).rect;
    const strip = Math.max(3, bw * 0.03), top = (y + bh * 0.4) / h, bottom = (y + bh * 0.6) / h;
    boxes[`${name} left in`] = [(x + strip) / w, top, (x + 2 * strip) / w, bottom];
    boxes[`${name} right in`] = [(x + bw - 2 * strip) / w, top, (x + bw - strip) / w, bottom];
    if (x - 2 * strip >= 0) boxes[`${name} left out`] = [(x - 2 * strip) / w, top, (x - strip) / w, bottom];
    if (x + bw + 2 * strip <= w)
      boxes[`${name} right out`] = [(x + bw + strip) / w, top, (x + bw + 2 * strip) / w, bottom];
  }
  const { regions } = await game.regionColours(boxes);
  const apart = (a, b) => Math.abs(a.r - b.r) + Math.abs(a.g - b.g) + Math.abs(a.b - b.b);
  for (const name of edges)
    for (const side of ['left', 'right']) {
      const inside = regions[`${name} ${side} in`], outside = regions[`${name} ${side} out`];
      if (outside)
        assert.ok(apart(inside, outside) > 45,
          `${what}: ${name}'s ${side} edge is not drawn where the layout puts it ` +
          `(${JSON.stringify(inside)} inside, ${JSON.stringify(outside)} outside)`);
    }
}

// The phones most people hold, in CSS pixels at their device pixel ratio. (A 3:4 tablet's page
// shows the game in a 9:16 box; the window tests play the 3:4 shape.)
for (const size of [
  { width: 360, height: 640, scale: 2 },
  { width: 375, height: 812, scale: 3 },
  { width: 412, height: 915, scale: 2.625 },
  { width: 430, height: 932, scale: 3 },
]) {
  test(`every screen is whole at ${size.width} x ${size.height}, reached by touch`, async () => {
    const game = await openPhone(bench, { size });
    try {
      await chooseCoach(game);
      await expectWhole(game, 'the main menu',
        ['buyPower', 'buyBounce', 'clothing', 'football', 'playerCard', 'Settings', 'Title'],
        ['buyPower', 'buyBounce', 'clothing', 'football']);
      await game.tapNode('clothing');
      await expectWhole(game, 'the kit tab',
        ['clothingMenu', 'faceMenu', 'backNumberMenu', 'mainMenu', 'carousselTitle'],
        ['faceMenu', 'backNumberMenu', 'mainMenu']);
      await game.tapNode('backNumberMenu');
      await expectWhole(game, 'the number tab', ['backNmbrInputField', 'backNameInputField', 'backNumberMenu'], []);
      await game.tapNode('mainMenu');
      await game.tapNode('playerCard', 10000);
      await expectWhole(game, 'the player-card menu',
        ['mainMenu', 'Settings', 'PlayercardBGSelect', 'CountrySelect', 'share', 'PlayerName'],
        ['PlayercardBGSelect', 'share']);
      assert.deepEqual(game.errors, []);
    } finally {
      await game.close();
    }
  });
}
