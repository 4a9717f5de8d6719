// Measures how long the web build takes from the page's start to its first frame, on loopback in
// headless Chromium as the phone of the browser tests, and where the time goes: the downloads
// (resource timing, with the bytes on the wire), the WebAssembly compile and start, the game's
// start-up in C++ (its log, with the page's clock) and the first frame. Prints the median of
// several fresh loads; not a test. Each phone then starts the game a second time, once its service
// worker holds the build: that second visit, from the cache, is measured too.
// Beside each load runs the floor: a minimal WebGL 2 page built by the same emscripten
// (bench/web/minimal_webgl2.c: its script and WebAssembly, a context, one cleared frame), opened on
// a fresh phone of its own, the two taking turns to go first. Budget: the game's first frame within
// 2.5x the minimal page's.
// --profile adds the functions that took the most time up to the first frame, from the browser's
// sampling profiler (build with tools/web_build.sh --profile for the game's own names).
// --folder DIR measures another build (an older one kept for comparison, say) instead of build-web/.
//   node tests/web/first_frame_bench.mjs [LOADS] [--profile] [--folder DIR]
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { cachedBuild, openPhone, startBench } from './phone.mjs';
import { serveFolder } from '../../tools/web_server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

/** Builds the minimal WebGL 2 page into build-web/minimal/ when its sources are newer; its folder. */
function buildMinimalPage() {
  const source = join(root, 'bench', 'web', 'minimal_webgl2.c');
  const shell = join(root, 'bench', 'web', 'minimal_webgl2.html');
  const out = join(root, 'build-web', 'minimal');
  const built = join(out, 'minimal_webgl2.wasm');
  const age = (file) => statSync(file, { throwIfNoEntry: false })?.mtimeMs ?? 0;
  if (age(built) < Math.max(age(source), age(shell))) {
    mkdirSync(out, { recursive: true });
    try {
      // As tools/web_build.sh runs Debian's emscripten: its JavaScript tools through NODE_PATH,
      // its frozen cache with EM_CACHE unset.
      const env = { ...process.env, NODE_PATH: '/usr/share/nodejs' };
      delete env.EM_CACHE;
      execFileSync('emcc', [source, '-O2', '-o', join(out, 'minimal_webgl2.js'),
        '-sMIN_WEBGL_VERSION=2', '-sMAX_WEBGL_VERSION=2', '-sENVIRONMENT=web'], { env, stdio: 'inherit' });
    } catch (error) {
      console.error(`first frame: the minimal WebGL 2 page could not be built (emcc, tools/setup.sh): ${error.message}`);
      process.exit(1);
    }
  }
  copyFileSync(shell, join(out, 'index.html'));
  return out;
}

const profiling = process.argv.includes('--profile');
const folderAt = process.argv.indexOf('--folder');
const folder = folderAt > 0 ? process.argv[folderAt + 1] : undefined;
const loads = Number(process.argv.slice(2).find((a, i, all) => /^\d+$/.test(a) && all[i - 1] !== '--folder') || 7);
const profiles = [];
const minimalServer = await serveFolder(buildMinimalPage());
const bench = await startBench({ folder });
const minimalBench = { ...bench, url: `http://127.0.0.1:${minimalServer.address().port}/` };
const runs = [];
const secondRuns = [];
const minimalRuns = [];
// Every console line with the page's clock, before the page's own script runs.
const recordLog = () => {
  window.longshotLog = [];
  for (const level of ['log', 'warn', 'error']) {
    const write = console[level].bind(console);
    console[level] = (...args) => {
      window.longshotLog.push([performance.now(), args.join(' ')]);
      write(...args);
    };
  }
};
const measure = (game) =>
  game.page.evaluate(() => {
    const resources = {};
    for (const entry of performance.getEntriesByType('resource')) {
      const name = entry.name.split('/').pop();
      const seen = resources[name];
      resources[name] = {
        start: entry.startTime,
        end: entry.responseEnd,
        fetches: (seen?.fetches || 0) + 1,
        wire: entry.encodedBodySize, // the body as it came, compressed or not
        size: entry.decodedBodySize,
      };
    }
    const marks = {};
    for (const entry of performance.getEntriesByType('mark')) marks[entry.name] = entry.startTime;
    return { firstFrame: window.longshotFirstFrameMs, resources, marks, log: window.longshotLog };
  });
const loadMinimal = async () => {
  const page = await openPhone(minimalBench, { initScript: recordLog });
  try {
    minimalRuns.push(await measure(page));
  } finally {
    await page.close();
  }
};
try {
  for (let i = 0; i < loads; ++i) {
    if (i % 2 === 1) await loadMinimal();
    const game = await openPhone(bench, {
      initScript: recordLog,
      beforeLoad: profiling
        ? async (page, cdp) => {
            await cdp.send('Profiler.enable');
            await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
            await cdp.send('Profiler.start');
          }
        : undefined,
    });
    if (profiling) profiles.push((await game.cdp.send('Profiler.stop')).profile);
    const context = game.page.context();
    try {
      runs.push(await measure(game));
      // The same phone starts the game again once the build is kept: from the cache.
      await cachedBuild(game.page);
      await game.page.close();
      const again = await openPhone(bench, { initScript: recordLog, context });
      secondRuns.push(await measure(again));
    } finally {
      await context.close();
    }
    if (i % 2 === 0) await loadMinimal();
  }
} finally {
  await bench.close();
  await new Promise((done) => minimalServer.close(done));
}

const median = (values) => {
  const sorted = values.filter((v) => v !== undefined).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : undefined;
};
const ms = (v) => (v === undefined ? '   -' : `${Math.round(v)}`.padStart(5));

// The first load also starts the browser's GPU process and its shader compiler: shown apart.
const [cold, ...warm] = runs;
const row = (label, pick) => {
  const typical = median(warm.map(pick));
  console.log(`first frame: ${label.padEnd(34)} ${ms(typical)} ms  (first load ${ms(pick(cold))})`);
};
row('page start to first frame', (r) => r.firstFrame);
for (const file of ['longshot.js', 'longshot.wasm', 'longshot.data']) {
  row(`${file} downloaded`, (r) => r.resources[file]?.end);
  const twice = runs.filter((r) => r.resources[file]?.fetches > 1).length;
  if (twice) console.log(`first frame: ${file} was fetched more than once in ${twice} loads`);
}
const markNames = [...new Set(runs.flatMap((r) => Object.keys(r.marks)))];
for (const name of markNames) row(name, (r) => r.marks[name]);
console.log(`first frame: each load (ms): ${runs.map((r) => Math.round(r.firstFrame)).join(' ')}`);
// The floor, its first load apart too (the browser's first page starts its GPU process).
const [, ...warmMinimal] = minimalRuns;
const minimalTypical = median((warmMinimal.length ? warmMinimal : minimalRuns).map((r) => r.firstFrame));
const gameTypical = median((warm.length ? warm : runs).map((r) => r.firstFrame));
console.log(`first frame: minimal WebGL 2 page                  ${ms(minimalTypical)} ms  (each: ${minimalRuns.map((r) => Math.round(r.firstFrame)).join(' ')})`);
console.log(`first frame: the game against the minimal page    ${(gameTypical / minimalTypical).toFixed(2).padStart(5)}x  (budget 2.5x)`);
// The bytes the page received on the wire up to its first frame, as the server encoded them.
const wire = (r) => Object.entries(r.resources).filter(([name]) => name);
const onWire = (r) => wire(r).reduce((sum, [, v]) => sum + (v.wire || 0), 0);
console.log(`first frame: on the wire before it: ${wire(cold).map(([n, v]) => `${n} ${v.wire}`).join(', ')}; ` +
  `${onWire(cold)} bytes (minimal page ${onWire(minimalRuns[0])})`);
// The second visit: the page, the game's files and the compiled WebAssembly come from the
// service worker's cache.
const second = (label, pick) => console.log(`second visit: ${label.padEnd(33)} ${ms(median(secondRuns.map(pick)))} ms`);
second('page start to first frame', (r) => r.firstFrame);
for (const file of ['longshot.js', 'longshot.wasm', 'longshot.data'])
  second(`${file} from the cache`, (r) => r.resources[file]?.end);
for (const name of markNames) second(name, (r) => r.marks[name]);
console.log(`second visit: each load (ms): ${secondRuns.map((r) => Math.round(r.firstFrame)).join(' ')}`);
console.log('first frame: the game\'s log in the median load (ms from the page\'s start):');
const typical = warm.slice().sort((a, b) => a.firstFrame - b.firstFrame)[Math.floor(warm.length / 2)] ?? cold;
for (const [at, text] of typical.log.slice(0, 40)) console.log(`  ${ms(at)}  ${text.slice(0, 100)}`);

if (profiling) {
  // Self time per function over the warm loads, and the time under each (its callees included).
  const self = new Map();
  const total = new Map();
  let all = 0;
  for (const profile of profiles.slice(1)) {
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const parent = new Map();
    for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
    const counts = new Map();
    for (let i = 0; i < profile.samples.length; ++i) {
      const dt = (profile.timeDeltas[i] || 0) / 1000;
      counts.set(profile.samples[i], (counts.get(profile.samples[i]) || 0) + dt);
    }
    for (const [id, time] of counts) {
      const node = byId.get(id);
      const name = (n) => n.callFrame.functionName || `(${n.callFrame.url.split('/').pop() || 'program'})`;
      if (['(idle)', '(program)'].includes(node.callFrame.functionName)) continue;
      all += time;
      self.set(name(node), (self.get(name(node)) || 0) + time);
      const seen = new Set();
      for (let at = id; at !== undefined; at = parent.get(at)) {
        const n = name(byId.get(at));
        if (seen.has(n)) continue;
        seen.add(n);
        total.set(n, (total.get(n) || 0) + time);
      }
    }
  }
  const warmLoads = Math.max(1, profiles.length - 1);
  const top = (map, count) =>
    [...map].sort((a, b) => b[1] - a[1]).slice(0, count)
      .map(([n, t]) => `  ${ms(t / warmLoads)} ms  ${n.slice(0, 100)}`).join('\n');
  console.log(`first frame: busy ${Math.round(all / warmLoads)} ms per load; most self time:\n${top(self, 25)}`);
  console.log(`first frame: most time with callees:\n${top(total, 40)}`);
}
