// The web build online: the game in Chromium logs in to the real game server through the
// browser's fetch and uploads its saves, which the test reads back over HTTP; a server that does
// not allow the page's origin, or an address that names no server, leaves the game offline with
// the reason in its log. Needs build-web/ and the native build's longshot-server.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chooseCoach, Game, openPhone, startBench, startGameServer } from './phone.mjs';

let bench;
before(async () => {
  bench = await startBench();
});
after(async () => {
  await bench?.close();
});

/** The put_user_data requests the server answered with 200, from its metrics page. */
async function userDataUploads(server) {
  const page = (await server.call('GET', '/metrics')).body;
  const match = /requests_total\{route="put_user_data",status="200"\} (\d+)/.exec(page);
  return match ? Number(match[1]) : 0;
}

test('the game logs in to the server and its saves reach it', async () => {
  const server = await startGameServer(['--cors-origin', bench.origin]);
  const game = await openPhone(bench, { query: `?backend=${encodeURIComponent(server.url)}` });
  try {
    const online = await game.until((s) => s.backend?.authenticated && s.backend.playerId, 'the login');
    const playerId = online.backend.playerId;
    await game.until(async () => (await userDataUploads(server)) >= 1, 'the new account uploaded');
    const before = await userDataUploads(server);
    const saved = (await chooseCoach(game)).profile; // picking a coach saves the profile
    await game.until(async () => (await userDataUploads(server)) > before, 'the save uploaded');

    // The test logs in as the same installation (its identifier is in the game's stored
    // settings) and reads what the server holds.
    const device = await game.page.evaluate(() =>
      FS.readFile('/data/_deviceUniqueIdentifier.value', { encoding: 'utf8' }).trim());
    const login = await server.call('POST', '/v1/login', { title: 'LS7Q2', kind: 'custom', device_id: device, create: true });
    assert.equal(login.status, 200, JSON.stringify(login.body));
    assert.equal(login.body.player_id, playerId, 'the game\'s own account');
    assert.equal(login.body.created, false);
    const data = await server.call('GET', `/v1/players/${playerId}/data`, null, login.body.session_token);
    assert.equal(data.status, 200);
    assert.equal(data.body.data.currency_soft.value, String(saved.Inventory.SoftCurrency));
    assert.equal(data.body.data.unlocked_clothing.value, saved.Inventory.ClothingUnlockedData);
    const statistics = await server.call('GET', `/v1/players/${playerId}/statistics`, null, login.body.session_token);
    const levels = Object.fromEntries(statistics.body.statistics.map((s) => [s.name, s.value]));
    assert.equal(levels.level_power, saved.Statistics.PowerLevel);
    assert.equal(levels.top_distance, saved.Statistics.TopDistance);
    // The session token stays in headers: no request the page made carries it in its address.
    const addresses = await game.page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
    assert.ok(addresses.some((a) => a.startsWith(server.url)), 'the page called the server');
    assert.ok(addresses.every((a) => !/token|Bearer/i.test(a)), addresses.join('\n'));
    assert.deepEqual(game.errors, []);
  } finally {
    await game.close();
    await server.close();
  }
});

test('a page whose server refuses its origin, or names no real server, plays offline and says why', async () => {
  const server = await startGameServer(); // no --cors-origin: no page may call it
  try {
    for (const { backend, why } of [
      { backend: server.url, why: 'origin not allowed' },
      { backend: 'ftp://127.0.0.1:1', why: 'must start with http:// or https://' },
    ]) {
      const game = await openPhone(bench, { query: `?backend=${encodeURIComponent(backend)}` });
      try {
        await game.until(() => game.messages.some((m) => m.includes(why)), `"${why}" in the log`);
        const state = await game.state();
        assert.equal(state.backend.authenticated, false, backend);
        assert.equal(state.backend.playerId, '', backend);
        await chooseCoach(game); // the game plays on, offline
        assert.deepEqual(game.errors, [], backend);
      } finally {
        await game.close();
      }
    }
    assert.equal(await userDataUploads(server), 0, 'nothing reached the server');
  } finally {
    await server.close();
  }
});

test('the board opens by touch, scrolls by a drag, and shows the player marked', async () => {
  const server = await startGameServer(['--cors-origin', bench.origin]);
  // Forty players on the board before this one, each with a name and a flag.
  for (let i = 0; i < 40; ++i) {
    const login = await server.call('POST', '/v1/login', { title: 'LS7Q2', kind: 'custom', device_id: `seed-${i}`, create: true });
    const { player_id: id, session_token: token } = login.body;
    await server.call('PUT', `/v1/players/${id}/statistics`, { statistics: [{ name: 'top_distance', value: 50 + 5 * i }] }, token);
    await server.call('PUT', `/v1/players/${id}/data`, { data: { player_name: `Seed ${i}`, country: 'FIN' } }, token);
    assert.equal((await server.call('POST', '/v1/boards/distance/scores', { score: 50 + 5 * i }, token)).status, 200);
  }
  const game = await openPhone(bench, { query: `?backend=${encodeURIComponent(server.url)}` });
  try {
    await game.until((s) => s.backend?.authenticated, 'the login');
    await chooseCoach(game);
    await game.tapNode('board');
    const open = await game.until((s) => s.screens.BoardUIController && s.board.rows.length === 40, 'the board and its rows');
    assert.equal(open.board.rows[0].name, 'Seed 39');
    assert.equal(open.board.rows[0].score, 245);
    assert.equal(open.board.ownRow, -1, 'no score of the player yet');
    assert.equal(open.board.scroll, 0, 'the top first');

    // A finger drags the list up, frame by frame, and lets go.
    await game.until((s) => Game.centreOf(s, 'BoardRow8 Name'), 'the rows in place');
    await game.down(0, 0.5, 0.8);
    for (let step = 1; step <= 10; ++step) {
      await game.browserFrames(1);
      await game.move(0, 0.5, 0.8 - 0.04 * step);
    }
    await game.browserFrames(1);
    await game.up(0);
    const scrolled = await game.until((s) => s.board.scroll > 0.3, 'the list scrolled by the drag');
    assert.ok(scrolled.board.scroll <= 1, JSON.stringify(scrolled.board.scroll));
    assert.equal(scrolled.screens.BoardUIController, true, 'a drag is no tap: the board stays');

    await game.tapNode('BoardClose');
    await game.until((s) => !s.screens.BoardUIController, 'the board closed by a tap');
    assert.deepEqual(game.errors, []);
  } finally {
    await game.close();
    await server.close();
  }
});

