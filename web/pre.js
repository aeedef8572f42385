// Runs inside tumblewick.js before the game's main(). The persistent data folder is emscripten's
// IDBFS at /persistent (engine/platform/WebStorage.h): IndexedDB is read into memory before
// the game reads its preferences, and each whole-file write is stored back by twPersist.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/persistent");
  FS.mount(IDBFS, {}, "/persistent");
  addRunDependency("tw-persistent");
  FS.syncfs(true, function (err) {
    // No IndexedDB (a private window, storage refused): the game runs on memory alone.
    if (err) console.warn("[web] persistent storage unavailable: " + err);
    Module.twStorageLoaded = !err;
    removeRunDependency("tw-persistent");
  });
});

(function () {
  // Files are told apart from what IndexedDB holds by their millisecond timestamps: a file
  // replaced twice within one millisecond would look unchanged, so each replacement gets a
  // later stamp than the one before.
  var lastStamp = 0;
  var running = false;
  var again = false;
  function sync() {
    running = Module.twSyncing = true;
    again = false;
    FS.syncfs(false, function (err) {
      if (err) console.warn("[web] storing the data folder failed: " + err);
      running = Module.twSyncing = false;
      Module.twPersistCount = (Module.twPersistCount || 0) + 1;
      if (again) sync();
    });
  }
  Module.twPersist = function (path) {
    try {
      var stamp = Math.max(Date.now(), lastStamp + 1);
      lastStamp = stamp;
      FS.utime(path, stamp, stamp);
    } catch (e) {
      // The file went away again: nothing of it to stamp; the sync stores what is there.
    }
    if (running) again = true;
    else sync();
  };
})();

// The whole regular face, for a character the data's cut-down faces lack (engine/ui/Font.cpp):
// fetched once, when a text first needs it. Failing that (offline), the character stays the
// replacement mark and a later text asks again.
(function () {
  var fetching = false;
  Module.twFetchFullFont = function (path) {
    if (fetching) return;
    fetching = true;
    fetch("fonts/DejaVuSans.ttf", { credentials: "same-origin" })
      .then(function (r) {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.arrayBuffer();
      })
      .then(function (bytes) {
        FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
        FS.writeFile(path, new Uint8Array(bytes));
        Module._tw_web_full_font_arrived();
      })
      .catch(function (e) {
        console.warn("[web] the full font did not come: " + e);
        fetching = false;
      });
  };
})();
