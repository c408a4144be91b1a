// The page around the game (index.js, built by emscripten, runs the game itself).
//
// Before the game starts: one tab of the game per browser (a second one says so and
// does not start), and the data folder /data read from the browser's IndexedDB. While it
// runs: every change to the data folder is written back to IndexedDB at once (and when
// the page is hidden or left), the log goes to the console as it goes to a terminal,
// F11 asks for full screen, and the controls at the corner download and load the
// progress file.
//
// For scripts driving the page (tests):
//   Module.gpState()          the game's state, as --state-json writes it (an object)
//   Module.gpRunOver()        true once the bot has played its levels
//   Module.gpProgressBytes()  the progress file's bytes (a Uint8Array), or null
//   Module.gpLoadProgress(u8) loads a progress file: resolves '' (the page then reloads)
//                             or the reason it was refused (nothing changed)
//   Module.gpStorage          'indexeddb', or 'memory' when progress cannot be kept
//   Module.gpReady            true once the game runs
'use strict';

(function () {
  const DATA = '/data';
  let storage = 'indexeddb';

  // The tab's lock and the data folder's database are asked for as the page starts, not
  // once the runtime is up, so both are ready by then (the wasm compiles meanwhile).
  const early = {lock: navigator.locks && navigator.locks.request ? 'asking' : 'none', onLock: null, db: null};
  if (early.lock === 'asking') {
    navigator.locks.request('glasspunch-game', {ifAvailable: true}, (lock) => {
      early.lock = lock ? 'held' : 'refused';
      if (early.onLock) early.onLock();
      return lock ? new Promise(() => {}) : undefined;  // held for as long as the page lives
    });
  }
  try {
    // The database IDBFS opens for the mount point (emscripten's library_idbfs.js: its
    // version and store), handed to it in mountData when the versions agree.
    const req = indexedDB.open(DATA, 21);
    req.onupgradeneeded = (e) => {
      const db = e.target.result;
      const store = db.objectStoreNames.contains('FILE_DATA') ? e.target.transaction.objectStore('FILE_DATA')
        : db.createObjectStore('FILE_DATA');
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
    };
    req.onsuccess = () => { early.db = req.result; };
  } catch (e) { /* no IndexedDB: mountData says so */ }
  let flushing = false;
  let flushAgain = false;
  let flushWaiters = [];

  function noticeBox() { return document.getElementById('notice'); }

  // One line on the page (the latest ones stay), as the game's notices are.
  function notice(text, blocking) {
    const show = () => {
      const box = noticeBox();
      if (!box) return;
      box.hidden = false;
      if (blocking) box.className = 'blocking';
      box.textContent = box.textContent && !blocking ? box.textContent + '\n' + text : text;
      placeControls();
    };
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', show);
    else show();
  }

  // The progress controls stand above the notice while it shows.
  function placeControls() {
    const box = noticeBox();
    const controls = document.getElementById('controls');
    if (!box || !controls) return;
    controls.style.bottom = box.hidden || box.className === 'blocking' ? '' : (box.offsetHeight + 16) + 'px';
  }

  function keepNothing(why) {
    storage = 'memory';
    Module.gpStorage = storage;
    const line = 'Progress will not be kept: this browser does not let the page store data (' + why + ')';
    console.warn('warning: ' + line);
    notice(line);
  }

  // Writes the data folder to IndexedDB; calls done() once everything asked so far is in.
  function flush(done) {
    if (done) flushWaiters.push(done);
    if (storage !== 'indexeddb') {
      const waiters = flushWaiters;
      flushWaiters = [];
      waiters.forEach((f) => f());
      return;
    }
    if (flushing) {
      flushAgain = true;
      return;
    }
    flushing = true;
    const waiters = flushWaiters;
    flushWaiters = [];
    Module.FS.syncfs(false, (err) => {
      flushing = false;
      if (err) console.warn('warning: the progress could not be written to IndexedDB: ' + err);
      waiters.forEach((f) => f());
      if (flushAgain) {
        flushAgain = false;
        flush();
      }
    });
  }

  // The start's stages on the page's performance timeline (the game adds its own).
  function mark(stage) {
    if (self.performance && performance.mark) performance.mark('glasspunch: ' + stage);
  }

  function mountData() {
    mark('runtime ready');
    const FS = Module.FS;
    FS.mkdir(DATA);
    let ok = false;
    try {
      ok = typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (e) {
      ok = false;
    }
    if (!ok) {
      keepNothing('no IndexedDB');
      return;
    }
    try {
      FS.mount(Module.IDBFS, {}, DATA);
    } catch (e) {
      keepNothing(String(e));
      return;
    }
    if (early.db && early.db.version === Module.IDBFS.DB_VERSION && !Module.IDBFS.dbs[DATA]) Module.IDBFS.dbs[DATA] = early.db;
    else if (early.db) early.db.close();
    Module.addRunDependency('gp-data');
    FS.syncfs(true, (err) => {
      mark('data folder read');
      if (err) keepNothing(err && err.message ? err.message : String(err));
      Module.removeRunDependency('gp-data');
    });
    // Ask the browser not to clear the page's data when space runs short.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  }

  // One game per browser, as one game per data folder on the desktop.
  function takeTabLock() {
    const refuse = () => {
      const line = 'Glasspunch is already open in another tab of this browser. Close that tab, then reload this page to play here.';
      console.warn('glasspunch: ' + line);
      notice(line, true);
      Module.gpRefused = true;
      const loading = document.getElementById('loading');
      if (loading) loading.hidden = true;
    };
    Module.addRunDependency('gp-tab');
    if (early.lock !== 'none') {
      const answered = () => {
        if (early.lock === 'refused') refuse();
        else Module.removeRunDependency('gp-tab');
      };
      if (early.lock === 'asking') early.onLock = answered;
      else answered();
      return;
    }
    // Without Web Locks (a page not served securely): a beat in localStorage.
    const key = 'glasspunch-tab';
    const me = String(Math.random());
    let other = null;
    try {
      other = JSON.parse(localStorage.getItem(key) || 'null');
    } catch (e) {
      other = null;
    }
    if (other && other.id !== me && Date.now() - other.at < 3000) {
      refuse();
      return;
    }
    const beat = () => {
      try {
        localStorage.setItem(key, JSON.stringify({id: me, at: Date.now()}));
      } catch (e) { /* no storage: nothing to share */ }
    };
    beat();
    setInterval(beat, 1000);
    window.addEventListener('pagehide', () => {
      try {
        localStorage.removeItem(key);
      } catch (e) { /* as above */ }
    });
    Module.removeRunDependency('gp-tab');
  }

  function progressPath() { return Module.UTF8ToString(Module._gp_progress_path()); }

  function progressBytes() {
    if (!Module.gpReady) return null;
    try {
      return Module.FS.readFile(progressPath());
    } catch (e) {
      return null;
    }
  }

  function loadProgress(bytes) {
    return new Promise((resolve) => {
      if (!Module.gpReady) {
        resolve('the game has not started');
        return;
      }
      const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
      const at = Module._malloc(Math.max(data.length, 1));
      Module.HEAPU8.set(data, at);
      const why = Module.UTF8ToString(Module._gp_check_progress(at, data.length));
      Module._free(at);
      if (why) {
        resolve(why);
        return;
      }
      // The game stops before the file is replaced, so it cannot save over it; the
      // reload starts it on the loaded progress.
      Module.pauseMainLoop();
      const path = progressPath();
      Module.FS.writeFile(path + '.upload', data);
      Module.FS.rename(path + '.upload', path);
      flush(() => {
        resolve('');
        location.reload();
      });
    });
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen({navigationUI: 'hide'}).catch(() => {});
    }
  }

  function setUpControls() {
    // A notice goes away when pressed (one that keeps the game from starting stays).
    noticeBox().addEventListener('click', () => {
      const box = noticeBox();
      if (box.className === 'blocking') return;
      box.hidden = true;
      box.textContent = '';
      placeControls();
    });
    const menu = document.getElementById('progress-menu');
    const panel = document.getElementById('progress-panel');
    menu.addEventListener('click', () => { panel.hidden = !panel.hidden; });
    document.getElementById('download').addEventListener('click', () => {
      const bytes = progressBytes();
      if (!bytes) {
        notice('No progress saved yet.');
        return;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      link.download = 'player.fun';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    });
    const upload = document.getElementById('upload');
    upload.addEventListener('change', () => {
      const file = upload.files && upload.files[0];
      upload.value = '';
      if (!file) return;
      file.arrayBuffer().then((buffer) => loadProgress(new Uint8Array(buffer))).then((why) => {
        if (why) {
          const line = 'That file is not a progress file the game can read (' + why + '); nothing was changed.';
          console.warn('warning: ' + line);
          notice(line);
        }
      });
    });
  }

  window.Module = {
    canvas: null,  // the page's canvas, once the page is read (below)
    // The address's options, read by the game as its command line.
    arguments: [location.search.replace(/^\?/, '')],
    print: (text) => console.log(text),
    // The log's lines by their level, as the terminal shows them.
    printErr: (text) => {
      if (text.startsWith('error: ')) console.error(text);
      else if (text.startsWith('warning: ') || text.startsWith('glasspunch: ')) console.warn(text);
      else console.log(text);
    },
    preRun: [takeTabLock, mountData],
    gpStorage: storage,
    gpReady: false,
    gpRefused: false,
    gpNotice: (text) => notice(text),
    gpFilesChanged: () => flush(),
    gpStarted: () => {
      Module.gpReady = true;
    },
    // The game's first frame is drawn: it takes the place of the loading line, in the
    // same picture of the page (the page changes nothing else while the game starts,
    // so the browser makes no picture of it meanwhile).
    gpFirstFrame: () => {
      const loading = document.getElementById('loading');
      if (loading) loading.hidden = true;
    },
    gpState: () => JSON.parse(Module.UTF8ToString(Module._gp_state_json())),
    gpRunOver: () => Module._gp_bot_finished() === 1,
    gpProgressBytes: progressBytes,
    gpLoadProgress: loadProgress,
    onAbort: (what) => notice('The game stopped: ' + what),
  };

  // Browsers start a page's sound only within a press or a key. SDL resumes it on the
  // first touchstart, which phones do not count (the touch's end is what counts), so the
  // page asks again on each of these until the sound runs.
  const resumeSound = () => {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx || ctx.state !== 'suspended') return;
    ctx.resume().catch(() => {});
  };
  ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'].forEach((type) =>
    window.addEventListener(type, resumeSound, {capture: true, passive: true}));

  window.addEventListener('pagehide', () => flush());
  // A hidden page stops drawing (no animation frames) and goes quiet until it is back.
  document.addEventListener('visibilitychange', () => {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (document.hidden) {
      flush();
      if (ctx && ctx.state === 'running') ctx.suspend().catch(() => {});
    } else {
      resumeSound();
    }
  });
  window.addEventListener('keydown', (e) => {
    if (e.key === 'F11') {
      e.preventDefault();
      toggleFullscreen();
    }
  }, true);
  const ready = () => {
    Module.canvas = document.getElementById('canvas');
    setUpControls();
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', ready);
  else ready();
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'}).catch(() => {});
    });
  }
})();
