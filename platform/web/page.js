// The page's side of the game, run before the game's code (linked in with --pre-js): mounts the
// stored settings from IndexedDB before the game starts and copies them back after every save and
// whenever the page is hidden, wakes the audio on the first touch as browsers require, suspends it
// while hidden, and reports loading progress and the first frame to the page's shell.
// Start-up stages as performance marks, for the browser's timeline and the first-frame bench.
Module.markStage = function (name) {
  if (typeof performance !== 'undefined' && performance.mark) performance.mark('longshot: ' + name);
};
Module.markStage('script running');
Module.onRuntimeInitialized = function () {
  Module.markStage('runtime ready');
};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('stored-settings');
  FS.syncfs(true, function (error) {
    // Without IndexedDB (some private windows) the game still runs; its saves last the visit.
    if (error) console.error('Stored settings could not be read from the browser: ' + error);
    removeRunDependency('stored-settings');
  });
});

// One copy to IndexedDB at a time; a save during a copy asks for one more right after it, so the
// last save always reaches the browser's storage.
var storageCopy = { running: false, again: false };
Module.copySettingsToBrowser = function () {
  if (storageCopy.running) {
    storageCopy.again = true;
    return;
  }
  storageCopy.running = true;
  FS.syncfs(false, function (error) {
    storageCopy.running = false;
    if (error) console.error('Stored settings could not be written to the browser: ' + error);
    if (storageCopy.again) {
      storageCopy.again = false;
      Module.copySettingsToBrowser();
    }
  });
};
/** True while a copy to IndexedDB is on its way. */
Module.settingsCopyPending = function () {
  return storageCopy.running || storageCopy.again;
};

function eachAudioContext(action) {
  if (typeof AL === 'undefined' || !AL.contexts) return;
  for (var id in AL.contexts) {
    var context = AL.contexts[id];
    if (context && context.audioCtx) action(context.audioCtx);
  }
}

// Browsers start audio suspended until a gesture; some only count the end of a touch.
var audioUnlocked = false;
['touchend', 'mousedown', 'keydown'].forEach(function (type) {
  document.addEventListener(type, function () {
    audioUnlocked = true;
    if (!document.hidden) eachAudioContext(function (audio) {
      if (audio.state === 'suspended') audio.resume();
    });
  }, true);
});

function pageHiding() {
  if (typeof FS !== 'undefined' && FS.syncfs && runDependencies === 0) Module.copySettingsToBrowser();
}
document.addEventListener('visibilitychange', function () {
  if (document.hidden) {
    pageHiding();
    eachAudioContext(function (audio) { audio.suspend(); });
  } else if (audioUnlocked) {
    eachAudioContext(function (audio) { audio.resume(); });
  }
});
window.addEventListener('pagehide', pageHiding);

/** The game's state as the desktop build's --dump-state writes it, for tests and diagnostics. */
Module.gameState = function () {
  return JSON.parse(Module.ccall('longshot_dump_state', 'string', [], []));
};
