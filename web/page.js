// The page around the game: progress while the code and data download, the command line
// from the address, audio unlocked on the first touch or key, the notch handed to the game,
// the offline copy kept by the service worker, and a window into the running game for its
// tests.
"use strict";
(function () {
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var bar = document.getElementById("bar");
  var statusText = document.getElementById("status");

  // The page's own texts in the game's language: the one the game last showed (it keeps it
  // here), else English for a browser that prefers English, else Russian.
  var pageTexts = {
    ru: { loading: "Загрузка…", starting: "Запуск игры…", rotate: "Поверните телефон горизонтально",
          failed: "Не удалось запустить игру: ", noWebGL: "этот браузер не умеет WebGL 2" },
    en: { loading: "Loading…", starting: "Starting the game…", rotate: "Turn your phone sideways",
          failed: "The game could not start: ", noWebGL: "this browser cannot do WebGL 2" },
  };
  var lang = null;
  try { lang = localStorage.getItem("tumblewick-lang"); } catch (e) {}
  if (!pageTexts[lang]) {
    var first = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    lang = /^en([-_]|$)/i.test(first) ? "en" : "ru";
  }
  function setLanguage(code) {
    if (!pageTexts[code]) return;
    lang = code;
    document.documentElement.lang = code;
    if (!statusText.dataset.progress) statusText.textContent = pageTexts[code].loading;
    document.getElementById("rotate-text").textContent = pageTexts[code].rotate;
  }
  setLanguage(lang);

  // The command line comes from the address: ?map=N starts on a track. Development options
  // (a local configuration server, an input script, fixed frame times) are honoured only on a
  // page served from this machine, so a shared link can never point the game elsewhere.
  var params = new URLSearchParams(location.search);
  var local = location.hostname === "127.0.0.1" || location.hostname === "localhost";
  var args = [];
  var scriptName = null;
  var map = params.get("map");
  if (map !== null && /^([0-9]|10)$/.test(map)) args.push("--map", map);
  // ?quality=auto|high|low: the drawing quality for this visit, as on the command line.
  var quality = params.get("quality");
  if (quality === "auto" || quality === "high" || quality === "low") args.push("--quality", quality);
  // A sent run rides in the fragment: the game checks it and races its ghost.
  var run = /^#run=([A-Za-z0-9_-]{8,200000})$/.exec(location.hash);
  if (run) args.push("--ghost-link", run[1]);
  if (local) {
    var server = params.get("server");
    if (server && /^https:\/\/(127\.0\.0\.1|localhost)(:[0-9]{1,5})?$/.test(server)) args.push("--server-url", server);
    var dt = params.get("fixed-dt");
    if (dt && /^0\.[0-9]{1,9}$/.test(dt)) args.push("--fixed-dt", dt);
    scriptName = params.get("script");
    if (scriptName && !/^[a-z0-9_]{1,40}$/.test(scriptName)) scriptName = null;
    if (scriptName) args.push("--script", "/tmp/" + scriptName + ".txt");
  }

  // Download progress of the code and the data together: the code is fetched here so that its
  // bytes can be counted, the data reports through setStatus. A server that sends the code
  // compressed gives its compressed length, and what is read here is unpacked: the build
  // writes the unpacked size in.
  var parts = { wasm: [0, 0], data: [0, 0] };
  var unpacked = { wasm: Number("@WASM_BYTES@") || 0 };
  function showProgress() {
    if (stopped) return;
    var got = parts.wasm[0] + parts.data[0];
    var total = parts.wasm[1] + parts.data[1];
    if (parts.wasm[1] > 0 && parts.data[1] > 0 && total > 0) {
      bar.classList.remove("unknown");
      bar.style.width = Math.min(100, (100 * got) / total).toFixed(1) + "%";
      statusText.dataset.progress = "1";
      statusText.textContent = pageTexts[lang].loading + " " + Math.floor((100 * got) / total) + "%";
      if (got >= total) starting();
    }
  }

  // Everything is downloaded; compiling the code and setting up the game may take a while on a
  // slow phone, and the page says so rather than standing at 100 %.
  function starting() {
    if (stopped) return;
    bar.classList.remove("unknown");
    bar.classList.add("full");
    statusText.textContent = pageTexts[lang].starting;
  }

  // Counts a response's bytes into the bar as they arrive.
  function countProgress(res, part) {
    var length = res.headers.get("Content-Encoding")
      ? unpacked[part] || 0
      : Number(res.headers.get("Content-Length")) || 0;
    parts[part][1] = length;
    if (!res.body || !length) return;
    var reader = res.body.getReader();
    (function pump() {
      reader.read().then(function (r) {
        if (r.done) return;
        parts[part][0] += r.value.length;
        showProgress();
        pump();
      }, function () {});
    })();
  }

  // The code compiles while it downloads (and the browser keeps the compiled code for the next
  // visit); a server that does not say application/wasm gets it compiled after the download.
  // Download and compiling start at once, before tumblewick.js has come and asks for the
  // code with its imports.
  function compileCode(url) {
    return fetch(url, { credentials: "same-origin" }).then(function (res) {
      if (!res.ok) throw new Error(url + ": HTTP " + res.status);
      countProgress(res.clone(), "wasm");
      var type = res.headers.get("Content-Type") || "";
      if (WebAssembly.compileStreaming && type.indexOf("application/wasm") === 0)
        return WebAssembly.compileStreaming(res);
      return res.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    });
  }
  var code = null;

  // Milliseconds since the navigation started.
  var timing = { pageScript: performance.now() };
  var Module = {
    canvas: canvas,
    arguments: args,
    preRun: [],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      // "Downloading data... (12/345)" while the data file arrives.
      var m = /\((\d+)\/(\d+)\)/.exec(text || "");
      if (m) {
        parts.data = [Number(m[1]), Number(m[2])];
        showProgress();
      }
    },
    instantiateWasm: function (imports, done) {
      code
        .then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) {
            done(instance, module);
          });
        })
        .catch(failed);
      return {};
    },
    onRuntimeInitialized: function () {
      timing.runtimeReady = performance.now();
      loading.classList.add("done");
      canvas.focus();
      reportSafeArea();
      watchFirstFrame();
      keepForOffline();
    },
    onAbort: function (what) { failed(what); },
  };
  bar.classList.add("unknown");

  // Runs once the code and data are in, just before the game's start-up, which holds the page
  // until its first frame: the page draws "starting" first.
  Module.preRun.push(function () {
    starting();
    addRunDependency("tw-starting");
    requestAnimationFrame(function () {
      setTimeout(function () { removeRunDependency("tw-starting"); }, 0);
    });
  });

  // An input script for the run is one of the site's test scripts, written into memory first.
  if (scriptName) {
    Module.preRun.push(function () {
      addRunDependency("tw-script");
      fetch("test/" + scriptName + ".txt")
        .then(function (r) { return r.ok ? r.text() : ""; })
        .then(function (text) {
          FS.writeFile("/tmp/" + scriptName + ".txt", text);
          removeRunDependency("tw-script");
        });
    });
  }

  // Once the game cannot start, the page says why and nothing else.
  var stopped = false;
  function failed(why) {
    stopped = true;
    loading.classList.remove("done");
    bar.classList.remove("unknown");
    bar.style.width = "0";
    statusText.dataset.progress = "1";
    statusText.textContent = pageTexts[lang].failed + why;
  }

  // The first frame is the first one the game loop drew after start-up.
  function watchFirstFrame() {
    var start = Module._tw_web_probe ? probe().frames : 0;
    (function check() {
      if (probe().frames > start) {
        timing.firstFrame = performance.now();
        return;
      }
      requestAnimationFrame(check);
    })();
  }

  // The notch and rounded corners: CSS knows them (env(safe-area-inset-*), with
  // viewport-fit=cover), the game takes them as fractions of the page's size, so that they
  // fit the canvas at whatever pixel ratio and whenever it takes its new size.
  var safe = document.getElementById("safe");
  function reportSafeArea() {
    if (!("runtimeReady" in timing)) return;  // the game's code is not running yet
    var cs = getComputedStyle(safe);
    var box = safe.getBoundingClientRect();
    if (!(box.width > 0 && box.height > 0)) return;
    Module._tw_web_safe_insets(
      parseFloat(cs.paddingLeft) / box.width || 0,
      parseFloat(cs.paddingTop) / box.height || 0,
      parseFloat(cs.paddingRight) / box.width || 0,
      parseFloat(cs.paddingBottom) / box.height || 0);
  }
  // A change of the insets alone (the browser's bars, a notch override) fires no resize, but it
  // changes the element's content box.
  if (window.ResizeObserver) new ResizeObserver(reportSafeArea).observe(safe);
  window.addEventListener("resize", reportSafeArea);
  window.addEventListener("orientationchange", reportSafeArea);
  if (screen.orientation && screen.orientation.addEventListener)
    screen.orientation.addEventListener("change", reportSafeArea);

  // After one visit the game starts and plays with no network: the service worker keeps this
  // build's page, code and data. Browsers allow one only on https or this machine; elsewhere
  // the game simply plays online. It is registered once the game has all its files in memory,
  // and only then may a newer build's worker take over, so no page runs on two builds.
  function keepForOffline() {
    if (!("serviceWorker" in navigator) || !(location.protocol === "https:" || local)) return;
    navigator.serviceWorker.register("sw.js").then(function (reg) {
      function takeOver(worker) {
        if (worker && navigator.serviceWorker.controller) worker.postMessage("take-over");
      }
      function watch(worker) {
        if (!worker) return;
        if (worker.state === "installed") takeOver(worker);
        else worker.addEventListener("statechange", function () {
          if (worker.state === "installed") takeOver(worker);
        });
      }
      watch(reg.waiting);
      watch(reg.installing);
      reg.addEventListener("updatefound", function () { watch(reg.installing); });
      // A new build on the host is found now rather than at the next visit (offline: no news).
      reg.update().catch(function () {});
    }).catch(function (e) { console.warn("[web] no offline copy: " + e); });
  }

  function probe() {
    return JSON.parse(UTF8ToString(Module._tw_web_probe()));
  }

  // Browsers keep audio silent until the person touches the page or presses a key: SDL's
  // audio context is resumed on the first such gesture (and on later ones until it runs).
  function unlockAudio() {
    var sdl = Module.SDL2;
    var ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state !== "running") ctx.resume();
    if (ctx && ctx.state === "running") {
      ["pointerdown", "touchstart", "touchend", "keydown"].forEach(function (type) {
        window.removeEventListener(type, unlockAudio, true);
      });
    }
  }
  ["pointerdown", "touchstart", "touchend", "keydown"].forEach(function (type) {
    window.addEventListener(type, unlockAudio, true);
  });

  // On a phone the first touch also takes the whole screen (no address bar over the game)
  // and keeps it in landscape where the browser allows that; a refusal changes nothing.
  var coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
  function takeScreen() {
    window.removeEventListener("touchend", takeScreen, true);
    var root = document.documentElement;
    if (!coarse || document.fullscreenElement || !root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: "hide" })
      .then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
      })
      .catch(function () {});
  }
  window.addEventListener("touchend", takeScreen, true);

  // The game keeps the screen awake while it is shown (asked again whenever the page comes
  // back, as browsers drop the lock when it is hidden).
  var wakeLock = null;
  function keepAwake() {
    if (!navigator.wakeLock || wakeLock || document.visibilityState !== "visible") return;
    navigator.wakeLock.request("screen")
      .then(function (lock) {
        wakeLock = lock;
        lock.addEventListener("release", function () { wakeLock = null; });
      })
      .catch(function () {});
  }
  document.addEventListener("visibilitychange", keepAwake);
  window.addEventListener("pointerdown", keepAwake, true);

  // No long-press menu or page scroll under the hold controls.
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  document.addEventListener("touchmove", function (e) { e.preventDefault(); }, { passive: false });

  window.Module = Module;
  window.twPage = {
    timing: timing,
    setLanguage: setLanguage,
    probe: function () { return Module._tw_web_probe ? probe() : null; },
    audioState: function () {
      var ctx = Module.SDL2 && Module.SDL2.audioContext;
      return ctx ? ctx.state : "none";
    },
  };

  // The renderer needs WebGL 2; without it there is nothing to download.
  if (typeof WebGL2RenderingContext === "undefined") {
    failed(pageTexts[lang].noWebGL);
    return;
  }
  code = compileCode("tumblewick.wasm");
  code.catch(function () {});  // said by instantiateWasm
  var script = document.createElement("script");
  script.src = "tumblewick.js";
  script.onerror = function () { failed("tumblewick.js"); };
  document.body.appendChild(script);
  // The game's own context, made while the code downloads rather than after it (making one
  // takes long where the browser starts its GPU process for it): the game's start-up asks the
  // canvas for it again and gets this one. The attributes are those the game asks for
  // (engine/render/Window.cpp: no alpha, depth, stencil or multisampling on the canvas).
  // A browser that has WebGL 2 but cannot make a context here never starts the game.
  if (!canvas.getContext("webgl2", { alpha: false, depth: false, stencil: false, antialias: false })) {
    Module.preRun.push(function () { addRunDependency("tw-no-webgl"); });
    failed(pageTexts[lang].noWebGL);
  }
})();
