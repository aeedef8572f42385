// The web build in a real browser: headless Chromium with SwiftShader's WebGL 2, driven through
// its DevTools protocol by puppeteer-core. Each step is one behaviour a player meets; they run
// in order on one browser, so a step can build on the page the one before left.
//
//   node browser.mjs --page URL --cert PEM --key PEM --spki HASH --shots DIR --site DIR
//                    --site-b DIR --sent-run FILE --puppeteer DIR
//
// --site is the built page and --site-b the next build of it (one file changed): the offline
// steps serve them from a server of their own, which they can switch or take down. --sent-run
// is a run of track 0's script that the desktop game sent.
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import https from "node:https";
import path from "node:path";
import zlib from "node:zlib";

const arg = (name) => {
  const i = process.argv.indexOf("--" + name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error("missing --" + name);
  return process.argv[i + 1];
};
const pageUrl = arg("page");
const shots = arg("shots");
const { default: puppeteer } = await import(
  path.join(arg("puppeteer"), "lib/esm/puppeteer/puppeteer-core.js")
);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
function check(ok, what) {
  if (!ok) throw new Error(what);
}

// ---- the remote configuration server: https on 127.0.0.1, CORS open to the page ----------
// Its mode picks the answer: a good document, an error, a body over the 1 MiB cap (declared or
// not), a redirect to plain http, or silence.
const config = { mode: "good", requests: [] };
const cors = { "Access-Control-Allow-Origin": "*", "Content-Type": "application/json" };
// The document as bytes, padded with spaces to `size` bytes when asked.
const configText = (version, size = 0, news = "Проверка из браузера") => {
  const text = Buffer.from(JSON.stringify({ configVersion: version, news }));
  if (size <= text.length) return text;
  const padded = Buffer.alloc(size, " ");
  text.copy(padded);
  return padded;
};
const plainServer = http.createServer((req, res) => {
  res.writeHead(200, cors);
  res.end(configText(9));
});
await new Promise((r) => plainServer.listen(0, "127.0.0.1", r));
const configServer = https.createServer(
  { cert: fs.readFileSync(arg("cert")), key: fs.readFileSync(arg("key")) },
  (req, res) => {
    config.requests.push(req.url);
    const big = 2 << 20;
    if (!req.url.startsWith("/api/config.json?t=")) {
      res.writeHead(404, cors);
      res.end("{}");
    } else if (config.mode === "good") {
      res.writeHead(200, cors);
      res.end(configText(7));
    } else if (config.mode === "greek") {
      res.writeHead(200, cors);
      res.end(configText(10, 0, "Ωμέγα · ∮ ☂"));
    } else if (config.mode === "large") {
      res.writeHead(200, { ...cors, "Content-Length": big });
      res.end(configText(8, big));
    } else if (config.mode === "large-chunked") {
      res.writeHead(200, cors);
      res.end(configText(8, big));
    } else if (config.mode === "to-http") {
      res.writeHead(302, {
        ...cors,
        Location: `http://127.0.0.1:${plainServer.address().port}/api/config.json`,
      });
      res.end();
    } else if (config.mode === "silent") {
      // Never a word: the client's time limit has to end it.
    } else {
      res.writeHead(503, cors);
      res.end("{}");
    }
  },
);
await new Promise((r) => configServer.listen(0, "127.0.0.1", r));
const serverUrl = `https://127.0.0.1:${configServer.address().port}`;

// ---- the page's host for the offline steps: plain http on 127.0.0.1 -----------------------
const types = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png", ".txt": "text/plain",
  ".webmanifest": "application/manifest+json",
};
const host = { root: arg("site"), down: false, asked: [] };
const hostServer = http.createServer((req, res) => {
  host.asked.push(req.url);
  // Down: as a network that is gone, not a server that answers with an error.
  if (host.down) return req.socket.destroy();
  const name = decodeURIComponent(new URL(req.url, "http://x").pathname).slice(1) || "index.html";
  const file = path.join(host.root, name);
  if (!file.startsWith(host.root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    return res.end();
  }
  res.writeHead(200, {
    "Content-Type": types[path.extname(file)] || "application/octet-stream",
    "Cache-Control": "no-cache",
  });
  res.end(fs.readFileSync(file));
});
await new Promise((r) => hostServer.listen(0, "127.0.0.1", r));
const hostUrl = `http://127.0.0.1:${hostServer.address().port}/`;
// The cache name a site's worker uses.
const cacheOf = (site) =>
  "tumblewick-" + /const BUILD = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(site, "sw.js"), "utf8"))[1];
const filesOf = (site) =>
  Object.keys(JSON.parse(/const FILES = (\{[^}]*\});/.exec(fs.readFileSync(path.join(site, "sw.js"), "utf8"))[1]));

// The page's service worker is running (and the page's files are in its cache).
const workerActive = (page) =>
  page.waitForFunction(
    () => navigator.serviceWorker && navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active)),
    { timeout: 30000 },
  );

// ---- screenshots -------------------------------------------------------------------------
// A small PNG reader (8-bit RGB or RGBA, as Chromium writes them) for checks by pixel.
function readPng(buf) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const type = buf.toString("ascii", at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      check(data[8] === 8 && (data[9] === 2 || data[9] === 6), "unexpected PNG format");
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") idat.push(data);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? px[y * stride + x - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = v & 255;
    }
  }
  const at2 = (x, y) => {
    const i = (y * width + x) * channels;
    return [px[i], px[i + 1], px[i + 2]];
  };
  return { width, height, at: at2 };
}

async function shot(page, name) {
  const file = path.join(shots, name);
  await page.screenshot({ path: file });
  return readPng(fs.readFileSync(file));
}

// A drawn scene, not a blank or single-colour canvas: many colours, and sky above the ground.
function looksLikeTrack(img, what) {
  const colours = new Set();
  for (let y = 0; y < img.height; y += 7)
    for (let x = 0; x < img.width; x += 7) colours.add(img.at(x, y).join(","));
  check(colours.size > 200, `${what}: only ${colours.size} colours, not a drawn track`);
  const [r, , b] = img.at(img.width >> 1, Math.floor(img.height * 0.05));
  check(b > r, `${what}: the top of the picture is not sky (${img.at(img.width >> 1, 5)})`);
}

// Mean difference of two pictures of one size, 0..255.
function difference(a, b) {
  let sum = 0, n = 0;
  for (let y = 0; y < a.height; y += 5)
    for (let x = 0; x < a.width; x += 5) {
      const p = a.at(x, y), q = b.at(x, y);
      sum += Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]);
      n += 3;
    }
  return sum / n;
}

// ---- the browser and its pages -----------------------------------------------------------
const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: [
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--no-sandbox",
    // The local configuration server's key, and only it.
    "--ignore-certificate-errors-spki-list=" + arg("spki"),
  ],
});

const logs = [];
const probe = (page) => page.evaluate(() => window.twPage.probe());
async function until(page, what, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const p = await probe(page);
    if (p && test(p)) return p;
    if (Date.now() > end) throw new Error(`${what} (last probe ${JSON.stringify(p)})`);
    await sleep(50);
  }
}

async function open(page, query, viewport) {
  await page.setViewport(viewport);
  await page.goto(pageUrl + query, { waitUntil: "load" });
  await page.waitForFunction(() => window.twPage && window.twPage.timing.firstFrame, {
    timeout: 60000,
  });
  return page.evaluate(() => window.twPage.timing);
}

async function frameRate(page, ms = 5000) {
  const from = await probe(page), t0 = Date.now();
  await sleep(ms);
  const to = await probe(page);
  return ((to.frames - from.frames) * 1000) / (Date.now() - t0);
}

// Pages skip the service worker (every load goes to the network, as before there was one)
// unless a step is about the worker.
// Every file any page asked the site for, in order.
const requested = [];
async function newPage({ worker = false } = {}) {
  const page = await browser.newPage();
  page.on("request", (r) => requested.push(new URL(r.url()).pathname));
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push("pageerror: " + e.message));
  if (!worker) await page.setBypassServiceWorker(true);
  return page;
}

const awaitLog = async (text, timeoutMs) => {
  const end = Date.now() + timeoutMs;
  while (!logs.some((l) => l.includes(text))) {
    if (Date.now() > end) throw new Error(`no log line "${text}" in ${JSON.stringify(logs)}`);
    await sleep(50);
  }
};

const measured = {};
const steps = [];
const step = (name, run) => steps.push({ name, run });
const desktop = { width: 1280, height: 720 };
const trackQuery = `?map=0&server=${encodeURIComponent(serverUrl)}`;
// Pages that need no document still get a server on this machine (a port nothing serves),
// never the build's own: no test leaves the machine.
const nowhere = `server=${encodeURIComponent("https://127.0.0.1:9")}`;
let page;

step("a progress bar fills while the code and data download", async () => {
  page = await newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  // What the browser really downloads (compressed, headers included) and what it unpacks.
  const files = new Map();
  cdp.on("Network.responseReceived", (e) => {
    files.set(e.requestId, { name: new URL(e.response.url).pathname.slice(1) || "index.html",
      wire: 0, bytes: 0 });
  });
  cdp.on("Network.dataReceived", (e) => {
    if (files.has(e.requestId)) files.get(e.requestId).bytes += e.dataLength;
  });
  cdp.on("Network.loadingFinished", (e) => {
    if (files.has(e.requestId)) files.get(e.requestId).wire = e.encodedDataLength;
  });
  // A slow link, so that the bar is seen on its way.
  await cdp.send("Network.emulateNetworkConditions", {
    offline: false,
    latency: 20,
    downloadThroughput: 5e5,
    uploadThroughput: 1e6,
  });
  await page.setViewport(desktop);
  // Every change of the status line, with the bar as it was then: the page may not draw
  // between two of them, so polling alone could miss one.
  await page.evaluateOnNewDocument(() => {
    window.statusSeen = [];
    document.addEventListener("DOMContentLoaded", () => {
      const status = document.getElementById("status"), bar = document.getElementById("bar");
      new MutationObserver(() =>
        window.statusSeen.push({
          text: status.textContent,
          full: bar.getBoundingClientRect().width / bar.parentElement.getBoundingClientRect().width,
        }),
      ).observe(status, { childList: true, characterData: true, subtree: true });
    });
  });
  await page.goto(pageUrl + "?map=0&" + nowhere, { waitUntil: "domcontentloaded" });
  const seen = [];
  const end = Date.now() + 30000;
  for (;;) {
    const s = await page.evaluate(() => ({
      bar: parseFloat(document.getElementById("bar").style.width) || 0,
      shown: !document.getElementById("loading").classList.contains("done"),
      text: document.getElementById("status").textContent,
    }));
    if (!s.shown) break;
    seen.push(s);
    check(Date.now() < end, "the loading screen never went away");
    await sleep(100);
  }
  const partial = seen.filter((s) => s.bar > 5 && s.bar < 95);
  check(partial.length >= 3, `the bar did not fill step by step: ${JSON.stringify(seen.map((s) => s.bar))}`);
  check(partial.every((s, i) => i === 0 || s.bar >= partial[i - 1].bar), "the bar went backwards");
  // In the browser's language: Russian, or English where it prefers English.
  check(/^(Загрузка|Loading)… [0-9]+%$/.test(partial[0].text), `status "${partial[0].text}"`);
  // Once every byte is in, the page says the game is starting, with the bar at its end.
  const said = await page.evaluate(() => window.statusSeen);
  const last = said[said.length - 1];
  check(last && /^(Запуск игры…|Starting the game…)$/.test(last.text),
    `the last status was ${JSON.stringify(said.slice(-3))}`);
  check(last.full > 0.99, `the bar stood at ${(100 * last.full).toFixed(0)} % while starting`);
  measured.download = [...files.values()];
  await cdp.send("Network.emulateNetworkConditions", {
    offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
  });
  await cdp.detach();
  await page.close();
});

step("without a WebGL 2 context the page says so and the game does not start", async () => {
  page = await newPage();
  // WebGL 2 known to the browser, but no context to be had (a blocked or lost GPU).
  await page.evaluateOnNewDocument(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attrs) {
      return type === "webgl2" ? null : get.call(this, type, attrs);
    };
  });
  await page.setViewport(desktop);
  await page.goto(pageUrl + "?map=0&" + nowhere, { waitUntil: "load" });
  const said = () => page.evaluate(() => ({
    text: document.getElementById("status").textContent,
    shown: !document.getElementById("loading").classList.contains("done"),
    ready: "runtimeReady" in window.twPage.timing,
  }));
  const expected = /^(Не удалось запустить игру: этот браузер не умеет WebGL 2|The game could not start: this browser cannot do WebGL 2)$/;
  // Long enough for the code and data to come: the message stays, nothing starts.
  const end = Date.now() + 3000;
  while (Date.now() < end) {
    const s = await said();
    check(expected.test(s.text) && s.shown && !s.ready, `the page said ${JSON.stringify(s)}`);
    await sleep(250);
  }
  await page.close();
});

step("a track opens and draws at 1280x720", async () => {
  // The full look's frame rate first, alone on the machine, to set the automatic one beside.
  const high = await newPage();
  await open(high, `?map=0&${nowhere}&quality=high`, desktop);
  await sleep(2000);
  measured.fps1280High = await frameRate(high);
  await high.close();
  page = await newPage();
  const t = await open(page, trackQuery, desktop);
  measured.firstFrameMs = Math.round(t.firstFrame);
  measured.runtimeReadyMs = Math.round(t.runtimeReady);
  const p = await until(page, "the track did not start", (p) => p.frames >= 3, 20000);
  check(p.state === 2, `game state ${p.state}, not Playing`);
  looksLikeTrack(await shot(page, "hud-1280x720.png"), "track at 1280x720");
  // The page's frame rate on the track, measured over a few seconds once the automatic
  // quality has found its level (reported, not checked: it is the machine's, not the game's).
  await sleep(3000);
  measured.fps1280 = await frameRate(page);
});

step("the remote document comes over https and is cached", async () => {
  await awaitLog("[RemoteConfig] применён v7 (сервер)", 20000);
  check(
    config.requests.some((u) => /^\/api\/config\.json\?t=[0-9]+$/.test(u)),
    `requests: ${config.requests}`,
  );
});

step("audio waits for the first touch; two fingers are two pointers", async () => {
  // Headless Chromium lets audio start without a gesture whatever its autoplay policy, so the
  // context is put back where a phone's browser holds it until the first touch.
  await page.evaluate(() => window.Module.SDL2.audioContext.suspend());
  check((await page.evaluate(() => window.twPage.audioState())) === "suspended", "audio ran");
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  const fingers = [
    { x: 200, y: 600, id: 1 },
    { x: 1100, y: 600, id: 2 },
  ];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers });
  await until(page, "two fingers down", (p) => p.pointers === 2, 5000);
  await cdp.send("Input.dispatchTouchEvent", {
    type: "touchMove",
    touchPoints: fingers.map((f) => ({ ...f, x: f.x + 20 })),
  });
  await until(page, "still two fingers after a move", (p) => p.pointers === 2, 5000);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await until(page, "all fingers up", (p) => p.pointers === 0, 5000);
  await page.waitForFunction(() => window.twPage.audioState() === "running", { timeout: 5000 });
  await cdp.detach();
});

step("a key press makes the athlete jump forward", async () => {
  const before = await until(page, "standing", (p) => p.player === "Standing", 10000);
  const still = await shot(page, "before-jump.png");
  await page.keyboard.down("d");
  await sleep(150);
  await page.keyboard.up("d");
  await until(page, "the athlete never left the ground", (p) => p.player === "Airborne", 5000);
  await until(page, "the athlete did not travel", (p) => p.com_x > before.com_x + 1.0, 10000);
  const moved = await shot(page, "after-jump.png");
  const d = difference(still, moved);
  check(d > 4, `the picture hardly changed (${d.toFixed(2)})`);
});

step("held upright the phone asks to turn; in landscape it fills 2340x1080", async () => {
  await page.close();
  page = await newPage();
  const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  await open(page, trackQuery, { width: 360, height: 780, ...phone });
  const upright = await page.evaluate(() => getComputedStyle(document.getElementById("rotate")).display);
  check(upright === "flex", `the rotate request is ${upright} when upright`);
  await shot(page, "rotate-portrait.png");
  await page.setViewport({ width: 780, height: 360, ...phone });
  // The canvas follows at the game's next frame, which takes a while at this size.
  await page
    .waitForFunction(() => document.getElementById("canvas").width === 2340, { timeout: 15000 })
    .catch(() => {});
  const flat = await page.evaluate(() => ({
    rotate: getComputedStyle(document.getElementById("rotate")).display,
    canvas: [document.getElementById("canvas").width, document.getElementById("canvas").height],
  }));
  check(flat.rotate === "none", `the rotate request shows in landscape (${flat.rotate})`);
  check(flat.canvas[0] === 2340 && flat.canvas[1] === 1080, `canvas ${flat.canvas}`);
  await until(page, "frames at phone size", (p) => p.frames >= 3, 30000);
  const img = await shot(page, "hud-2340x1080.png");
  check(img.width === 2340 && img.height === 1080, `screenshot ${img.width}x${img.height}`);
  looksLikeTrack(img, "track at 2340x1080");
  await open(page, "?" + nowhere, { width: 780, height: 360, ...phone });
  await until(page, "frames in the menu at phone size", (p) => p.frames >= 3, 30000);
  looksLikeTrack(await shot(page, "menu-2340x1080.png"), "menu at 2340x1080");
});

// Fingers on the page, in CSS pixels. The protocol keeps a touch sequence per session, so
// each page has one; it is given the fingers down after the event.
const sessions = new WeakMap();
async function touch(page, type, points) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  await sessions.get(page).send("Input.dispatchTouchEvent", { type, touchPoints: points });
}
const tap = async (page, x, y) => {
  await touch(page, "touchStart", [{ x, y, id: 1 }]);
  await sleep(120);
  await touch(page, "touchEnd", []);
};

step("the menu: Back keeps the page; a tap on ИГРАТЬ starts a track; two fingers hold tuck", async () => {
  await page.close();
  page = await newPage();
  await open(page, "?" + nowhere, { ...desktop, hasTouch: true });
  const p = await until(page, "frames in the menu", (p) => p.frames >= 3, 20000);
  check(p.state === 0, `game state ${p.state}, not Menu`);
  looksLikeTrack(await shot(page, "menu-1280x720.png"), "menu at 1280x720");
  // Back on the menu quits a desktop game, but a page is not quit: it keeps drawing.
  await page.keyboard.press("Escape");
  const back = await until(page, "no new frames after Back on the menu", (q) => q.frames >= p.frames + 30, 10000);
  check(back.state === 0, `Back on the menu left it for game state ${back.state}`);
  // ИГРАТЬ: the first button of the menu's panel (reference layout, 1080 units high).
  await tap(page, 288, 247);
  const run = await until(page, "ИГРАТЬ started no track", (p) => p.state === 2, 10000);
  check(run.map === 10, `ИГРАТЬ with the tutorial not done opened track ${run.map}, not 10`);
  await until(page, "standing on the track", (p) => p.player === "Standing", 10000);
  const still = await shot(page, "hud-tutorial-1280x720.png");
  // The tuck control: bottom right, 340 x 300 units at (-24, 268) from the corner.
  const tuck = { x: 1280 - (24 + 170) * (720 / 1080), y: 720 - (268 + 150) * (720 / 1080) };
  const one = { x: tuck.x - 40, y: tuck.y - 30, id: 11 };
  const two = { x: tuck.x + 40, y: tuck.y + 30, id: 12 };
  await touch(page, "touchStart", [one]);
  await touch(page, "touchStart", [one, two]);
  await until(page, "tuck not held by two fingers", (p) => p.pointers === 2 && (p.held & 1), 5000);
  await until(page, "the athlete never jumped", (p) => p.player === "Airborne", 5000);
  // One finger off (the protocol takes the fingers still down): the control stays held.
  await touch(page, "touchEnd", [one]);
  const half = await until(page, "the second finger never left", (p) => p.pointers === 1, 5000);
  check(half.held & 1, `one finger up released tuck: ${JSON.stringify(half)}`);
  await touch(page, "touchEnd", []);
  await until(page, "tuck still held with no finger", (p) => p.pointers === 0 && !(p.held & 1), 5000);
  await until(page, "the athlete did not travel", (p) => p.com_x > run.com_x + 1.0, 10000);
  const d = difference(still, await shot(page, "hud-after-tuck-1280x720.png"));
  check(d > 4, `the picture hardly changed after the jump (${d.toFixed(2)})`);
});

step("a finished track's record and the cached document survive a reload", async () => {
  await page.close();
  page = await newPage();
  // Small, so that SwiftShader draws the 13 s of the run quickly; fixed frames, as natively.
  await open(page, `?map=0&script=track0&fixed-dt=0.016666668&server=${encodeURIComponent(serverUrl)}`,
    { width: 480, height: 270 });
  const done = await until(page, "no record after the finish", (p) => p.best0 > 0, 240000);
  await until(page, "no results screen", (p) => p.state === 4, 20000);
  // The results at the desktop's and the phone's sizes.
  await page.setViewport(desktop);
  await page.waitForFunction(() => document.getElementById("canvas").width === 1280, { timeout: 15000 });
  await sleep(1500);
  check((await probe(page)).state === 4, "the results went away at 1280x720");
  looksLikeTrack(await shot(page, "results-1280x720.png"), "results at 1280x720");
  // A phone's pixels without its touch emulation: changing that would reload the page.
  await page.setViewport({ width: 780, height: 360, deviceScaleFactor: 3 });
  await page.waitForFunction(() => document.getElementById("canvas").width === 2340, { timeout: 15000 });
  await sleep(3000);
  const shown = await probe(page);
  check(shown.state === 4 && shown.best0 === done.best0, `not the same results: ${JSON.stringify(shown)}`);
  looksLikeTrack(await shot(page, "results-2340x1080.png"), "results at 2340x1080");
  // The record's write is stored in IndexedDB by the sync that follows it.
  await page.waitForFunction(() => window.Module.twPersistCount > 0 && !window.Module.twSyncing, {
    timeout: 10000,
  });
  await sleep(300);
  config.mode = "down";
  logs.length = 0;
  await open(page, `?map=0&server=${encodeURIComponent(serverUrl)}`, { width: 480, height: 270 });
  const again = await until(page, "no frame after the reload", (p) => p.frames >= 1, 20000);
  check(again.best0 === done.best0, `record ${again.best0} after the reload, ${done.best0} before`);
  await awaitLog("[RemoteConfig] применён v7 (кеш)", 10000);
  await awaitLog("[RemoteConfig] нет связи с сервером: HTTP 503", 20000);
  measured.record = done.best0;
});

// navigator.clipboard.writeText as the game calls it, recorded from before the game starts.
const recordCopies = (page) =>
  page.evaluateOnNewDocument(() => {
    window.copied = [];
    Object.defineProperty(navigator, "clipboard", {
      configurable: true,
      value: { writeText: (text) => (window.copied.push(text), Promise.resolve()) },
    });
  });

step("a desktop's sent run opens from its link as verified; SHARE downloads the run and copies its link", async () => {
  await page.close();
  page = await newPage();
  await recordCopies(page);
  const sent = fs.readFileSync(arg("sent-run"));
  const link = sent.toString("base64url");
  const downloads = fs.mkdtempSync(path.join(shots, "..", "downloads-"));
  const cdp = await browser.target().createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allowAndName", downloadPath: downloads, eventsEnabled: true });
  const began = [], done = [];
  cdp.on("Browser.downloadWillBegin", (e) => began.push(e));
  cdp.on("Browser.downloadProgress", (e) => e.state === "completed" && done.push(e.guid));
  try {
    // The desktop's run raced by the same script: the one sent from here must be its twin.
    const query = `?map=0&script=track0&fixed-dt=0.016666668&${nowhere}`;
    await open(page, query + "#run=" + link, { width: 480, height: 270 });
    const racing = await until(page, "the run from the link is not raced", (p) => p.state === 2 && p.ghost !== "none", 20000);
    check(racing.ghost === "verified", `the desktop's run from the link is marked "${racing.ghost}"`);
    await shot(page, "ghost-from-link-480x270.png");
    const results = await until(page, "no results with the share button", (p) => p.state === 4 && p.share, 240000);
    await sleep(1000);
    await shot(page, "results-share-480x270.png");
    const [x, y, w, h] = (await probe(page)).share;
    await page.mouse.click(x + w / 2, y + h / 2);
    const end = Date.now() + 15000;
    while (!(began.length && done.includes(began[0].guid))) {
      check(Date.now() < end, `no download after SHARE (${JSON.stringify(began)}, share at ${results.share})`);
      await sleep(50);
    }
    check(began.length === 1, `SHARE started ${began.length} downloads`);
    check(/^run_0_[0-9]{8}_[0-9]{6}\.twrun$/.test(began[0].suggestedFilename), `downloaded as ${began[0].suggestedFilename}`);
    const got = fs.readFileSync(path.join(downloads, began[0].guid));
    check(got.equals(sent), `the browser sent ${got.length} bytes unlike the desktop's ${sent.length}`);
    const copied = await page.evaluate(() => window.copied);
    const url = new URL(page.url());
    check(JSON.stringify(copied) === JSON.stringify([url.origin + url.pathname + url.search + "#run=" + link]),
      `copied ${JSON.stringify(copied).slice(0, 200)}`);
  } finally {
    await cdp.send("Browser.setDownloadBehavior", { behavior: "default" });
    await cdp.detach();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
});

step("the browser's fetch keeps the rules: cap, https only, time limit", async () => {
  const small = { width: 320, height: 180 };
  const cases = [
    ["large", "response larger than 1048576 bytes"],
    ["large-chunked", "response larger than 1048576 bytes"],
    ["to-http", "redirected to a non-https address"],
    ["silent", "timed out after 8000 ms"],
  ];
  for (const [mode, why] of cases) {
    config.mode = mode;
    logs.length = 0;
    await open(page, trackQuery, small);
    await awaitLog("[RemoteConfig] нет связи с сервером: " + why, 15000);
    check(!logs.some((l) => l.includes("(сервер)")), `${mode}: applied ${logs}`);
  }
  // None of them replaced the cached document.
  config.mode = "down";
  logs.length = 0;
  await open(page, trackQuery, small);
  await awaitLog("[RemoteConfig] применён v7 (кеш)", 10000);
});

step("installable: a manifest with the game's icons, a favicon, no installability errors", async () => {
  await page.close();
  page = await newPage({ worker: true });
  await open(page, "?" + nowhere, desktop);
  // The worker is part of what makes a page installable in some Chromium versions.
  await workerActive(page);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  measured.installabilityErrors = installabilityErrors.length;
  check(installabilityErrors.length === 0, `installability errors: ${JSON.stringify(installabilityErrors)}`);
  const { url, data, errors } = await cdp.send("Page.getAppManifest");
  check(errors.length === 0, `manifest errors: ${JSON.stringify(errors)}`);
  const m = JSON.parse(data);
  check(m.name === "Tumblewick" && m.short_name && m.start_url, `manifest ${data}`);
  check(m.display === "fullscreen" && m.orientation === "landscape", `display ${m.display}, ${m.orientation}`);
  check(/^#[0-9a-f]{6}$/i.test(m.theme_color) && /^#[0-9a-f]{6}$/i.test(m.background_color), "colours");
  await cdp.detach();
  // Every icon, and the favicon, is a PNG of the size it claims.
  const icons = m.icons.map((i) => [new URL(i.src, url).href, Number(i.sizes.split("x")[0])]);
  const favicon = await page.evaluate(() => document.querySelector("link[rel=icon]").href);
  icons.push([favicon, 48]);
  check(icons.some(([, s]) => s === 192) && icons.some(([, s]) => s === 512), "no 192 and 512 icons");
  for (const [href, size] of icons) {
    const bytes = Buffer.from(await page.evaluate(async (u) => {
      const r = await fetch(u);
      return Array.from(new Uint8Array(await r.arrayBuffer()));
    }, href));
    const img = readPng(bytes);
    check(img.width === size && img.height === size, `${href}: ${img.width}x${img.height}, not ${size}`);
    const colours = new Set();
    for (let y = 0; y < size; y += 4) for (let x = 0; x < size; x += 4) colours.add(img.at(x, y).join(","));
    check(colours.size > 20, `${href} is nearly blank (${colours.size} colours)`);
  }
});

step("the notch moves the pause button and the score in by its inset", async () => {
  await page.close();
  // Phone-sized pages with touch, as a phone's browser shows them in landscape; insets in CSS
  // pixels, as the browser gives env(safe-area-inset-*).
  const phones = [
    { name: "2340x1080", viewport: { width: 780, height: 360, deviceScaleFactor: 3 }, insets: { left: 44 } },
    { name: "1600x720", viewport: { width: 800, height: 360, deviceScaleFactor: 2 }, insets: { left: 30, right: 30, top: 12 } },
  ];
  for (const phone of phones) {
    page = await newPage();
    const vp = { ...phone.viewport, isMobile: true, hasTouch: true };
    const cdp = await page.createCDPSession();
    await open(page, trackQuery, vp);
    const bare = await until(page, `${phone.name}: no HUD`, (p) => p.pause && p.score && p.player === "Standing", 30000);
    await shot(page, `hud-${phone.name}.png`);
    await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: phone.insets });
    const css = await page.evaluate(() => getComputedStyle(document.getElementById("safe")).paddingLeft);
    check(css === `${phone.insets.left}px`, `${phone.name}: env(safe-area-inset-left) is ${css}`);
    const k = phone.viewport.deviceScaleFactor;
    const dx = (phone.insets.left || 0) * k, dy = (phone.insets.top || 0) * k;
    const moved = (a, b) => Math.abs(b[0] - a[0] - dx) < 1.5 && Math.abs(b[1] - a[1] - dy) < 1.5;
    const inset = await until(page, `${phone.name}: the HUD did not move in by ${dx}, ${dy} px (before ${JSON.stringify(bare)})`,
      (p) => p.pause && p.score && moved(bare.pause, p.pause) && moved(bare.score, p.score), 10000);
    const w = phone.viewport.width * k, h = phone.viewport.height * k;
    const right = (phone.insets.right || 0) * k;
    check(Math.abs(inset.safe[0] - dx) < 1 && Math.abs(inset.safe[2] - (w - dx - right)) < 1 &&
      Math.abs(inset.safe[3] - (h - dy)) < 1, `${phone.name}: safe area ${inset.safe}`);
    await shot(page, `hud-notch-${phone.name}.png`);
    // The pause dialog inside the safe area too, for the eye.
    await page.keyboard.press("Escape");
    await until(page, "no pause", (p) => p.state === 3, 10000);
    await sleep(500);
    await shot(page, `pause-notch-${phone.name}.png`);
    await open(page, "?" + nowhere, vp);
    await until(page, "no menu", (p) => p.frames >= 3 && p.safe[0] > 0, 30000);
    await sleep(500);
    await shot(page, `menu-notch-${phone.name}.png`);
    await cdp.detach();
    await page.close();
  }
  page = await newPage();
});

// A hidden page, as a phone's browser makes it when the player switches away: the page's
// visibility is overridden and the browser's own event sent (headless pages are never hidden).
const setHidden = (page, hidden) =>
  page.evaluate((hidden) => {
    Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);

step("a hidden page pauses the run and its sound; back, the sound plays and the run stays paused", async () => {
  await open(page, trackQuery, desktop);
  await until(page, "not playing", (p) => p.state === 2 && p.player === "Standing", 20000);
  await page.waitForFunction(() => window.twPage.audioState() === "running", { timeout: 10000 });
  await setHidden(page, true);
  await page.waitForFunction(() => window.twPage.audioState() === "suspended", { timeout: 5000 });
  const hidden = await probe(page);
  check(hidden.state === 3, `hidden, the run is in game state ${hidden.state}, not Paused`);
  await setHidden(page, false);
  await page.waitForFunction(() => window.twPage.audioState() === "running", { timeout: 5000 });
  const back = await until(page, "no frames after coming back", (p) => p.frames >= hidden.frames + 30, 10000);
  check(back.state === 3, `back, the run went on (game state ${back.state})`);
});

// navigator.vibrate as the game calls it, recorded from before the game starts.
const recordVibrations = (page) =>
  page.evaluateOnNewDocument(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => {
      window.vibrations.push(pattern);
      return true;
    };
  });

step("a crash vibrates once; with ВИБРАЦИЯ off it does not", async () => {
  await page.close();
  const crash = `?map=0&script=crash0&fixed-dt=0.016666668&${nowhere}`;
  const small = { width: 480, height: 270, hasTouch: true };
  const crashOnce = async () => {
    await open(page, crash, small);
    await until(page, "no crash", (p) => p.player === "Crashed", 60000);
    await sleep(300);
    return page.evaluate(() => window.vibrations);
  };
  page = await newPage();
  await recordVibrations(page);
  const on = await crashOnce();
  check(JSON.stringify(on) === "[200]", `vibrations of a crash: ${JSON.stringify(on)}`);
  // The setting, from the menu (reference layout, 1080 units high, here 720 pixels).
  await open(page, "?" + nowhere, { ...desktop, hasTouch: true });
  await until(page, "no menu", (p) => p.state === 0 && p.frames >= 3, 20000);
  await tap(page, 432, 557);  // НАСТРОЙКИ
  await sleep(500);
  // The dialog is 1030 units high, centred; its second row's middle is 271 units down it, the
  // button's 86 units up from its foot.
  await tap(page, 640, 197);  // ВИБРАЦИЯ: ВКЛ → ВЫКЛ
  await sleep(300);
  await shot(page, "settings-vibration-off.png");
  await tap(page, 640, 646);  // ГОТОВО
  await page.waitForFunction(() => window.Module.twPersistCount > 0 && !window.Module.twSyncing, { timeout: 10000 });
  const off = await crashOnce();
  check(JSON.stringify(off) === "[]", `vibrations of a crash with ВИБРАЦИЯ off: ${JSON.stringify(off)}`);
});

step("offline: after one visit the game starts and plays a track with the network off", async () => {
  await page.close();
  page = await newPage({ worker: true });
  await recordVibrations(page);
  config.mode = "good";
  logs.length = 0;
  // One visit online: the document comes from the server, the worker keeps the site.
  await page.setViewport({ width: 480, height: 270 });
  await page.goto(hostUrl + trackQuery, { waitUntil: "load" });
  await page.waitForFunction(() => window.twPage && window.twPage.timing.firstFrame, { timeout: 60000 });
  await awaitLog("[RemoteConfig] применён v7 (сервер)", 20000);
  await page.waitForFunction(() => window.Module.twPersistCount > 0 && !window.Module.twSyncing, { timeout: 10000 });
  const cacheA = cacheOf(arg("site"));
  await workerActive(page);
  const kept = await page.evaluate(async (name) => {
    const keys = await caches.keys();
    const c = keys.includes(name) ? await caches.open(name) : null;
    return { keys, files: c ? (await c.keys()).map((r) => new URL(r.url).pathname.slice(1)) : [] };
  }, cacheA);
  check(JSON.stringify(kept.keys) === JSON.stringify([cacheA]), `caches ${kept.keys}, not ${cacheA}`);
  check(JSON.stringify(kept.files.sort()) === JSON.stringify(filesOf(arg("site")).sort()), `cached ${kept.files}`);
  // Network off, the host gone too; the track's script plays it to the results.
  host.down = true;
  const asked = host.asked.length;
  await page.setOfflineMode(true);
  try {
    logs.length = 0;
    await page.goto(hostUrl + `?map=0&script=track0&fixed-dt=0.016666668&server=${encodeURIComponent(serverUrl)}`,
      { waitUntil: "load" });
    await page.waitForFunction(() => window.twPage && window.twPage.timing.firstFrame, { timeout: 60000 });
    measured.offlineFirstFrameMs = Math.round(await page.evaluate(() => window.twPage.timing.firstFrame));
    await awaitLog("[RemoteConfig] применён v7 (кеш)", 10000);
    const done = await until(page, "no record offline", (p) => p.best0 > 0, 240000);
    await until(page, "no results offline", (p) => p.state === 4, 20000);
    // Only the browser's own look for a newer worker may try the host.
    const tried = host.asked.slice(asked).filter((u) => !u.startsWith("/sw.js"));
    check(tried.length === 0, `the page asked the host for ${tried} while offline`);
    // Three somersaults and a clean landing: landings do not vibrate.
    const felt = await page.evaluate(() => window.vibrations);
    check(JSON.stringify(felt) === "[]", `vibrations of landings: ${JSON.stringify(felt)}`);
    measured.offlineRecord = done.best0;
  } finally {
    await page.setOfflineMode(false);
    host.down = false;
  }
});

step("a new build on the host replaces the old cache whole", async () => {
  const cacheA = cacheOf(arg("site")), cacheB = cacheOf(arg("site-b"));
  check(cacheA !== cacheB, "both builds have one cache name");
  const css = () => page.evaluate(() => fetch("page.css").then((r) => r.text()));
  host.root = arg("site-b");
  // This visit still loads the build it began with: every file the old one's. (Once it has
  // them all and draws, the new worker may take over at any moment, and from then on a fetch
  // gets the new build's file; the frames right after the first carry the rest of the
  // renderer's warm-up, so a fetch made after the first frame may well come after that.)
  await page.setViewport({ width: 480, height: 270 });
  await page.goto(hostUrl + "?" + nowhere, { waitUntil: "load" });
  check(!(await css()).includes("the next build"), "the visit that found the new build got its files");
  await page.waitForFunction(() => window.twPage && window.twPage.timing.firstFrame, { timeout: 60000 });
  // The new worker takes over once this page runs, and only the new cache is left.
  await page.waitForFunction((b) => caches.keys().then((k) => k.length === 1 && k[0] === b), { timeout: 30000 }, cacheB);
  await page.goto(hostUrl + "?" + nowhere, { waitUntil: "load" });
  await page.waitForFunction(() => window.twPage && window.twPage.timing.firstFrame, { timeout: 60000 });
  check((await css()).includes("the next build"), "the next visit did not get the new build");
  const files = await page.evaluate(async (b) =>
    (await (await caches.open(b)).keys()).map((r) => new URL(r.url).pathname.slice(1)), cacheB);
  check(JSON.stringify(files.sort()) === JSON.stringify(filesOf(arg("site-b")).sort()), `cached ${files}`);
  // And what the cache holds is the new build's bytes, file by file.
  for (const name of ["page.css", "tumblewick.wasm", "index.html"]) {
    const sha = await page.evaluate(async (b, n) => {
      const r = await (await caches.open(b)).match(n);
      const d = await crypto.subtle.digest("SHA-256", await r.arrayBuffer());
      return Array.from(new Uint8Array(d), (x) => x.toString(16).padStart(2, "0")).join("");
    }, cacheB, name);
    const want = crypto.createHash("sha256").update(fs.readFileSync(path.join(arg("site-b"), name))).digest("hex");
    check(sha === want, `${name} in the cache is not the new build's`);
  }
});

step("a remote text's character beyond the game's own brings the whole font, only then", async () => {
  const full = "/fonts/DejaVuSans.ttf";
  check(!requested.includes(full), "the whole font was fetched for the game's own texts");
  await page.close();
  page = await newPage();
  config.mode = "greek";
  logs.length = 0;
  const fetched = page.waitForResponse((r) => new URL(r.url()).pathname === full, { timeout: 20000 });
  await open(page, `?server=${encodeURIComponent(serverUrl)}`, desktop);
  await awaitLog("[RemoteConfig] применён v10 (сервер)", 20000);
  const res = await fetched;
  check(res.ok(), `the whole font: HTTP ${res.status()}`);
  // Once it is written in, the menu lays its texts out again and goes on drawing.
  const p = await probe(page);
  await until(page, "no frames after the whole font came", (q) => q.frames >= p.frames + 30, 10000);
  check(requested.filter((u) => u === full).length === 1, "the whole font was fetched twice");
  check(!logs.some((l) => l.includes("the full font did not come")), `logs: ${logs}`);
  await shot(page, "menu-remote-news-1280x720.png");
});

let passed = 0, failed = 0;
for (const s of steps) {
  const t0 = Date.now();
  try {
      await s.run();
      passed++;
      console.log(`ok   ${s.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${s.name}: ${e.message}`);
    }
  }
  const errors = logs.filter((l) => l.startsWith("pageerror"));
  if (errors.length) console.log("page errors:\n  " + errors.join("\n  "));
  console.log(`[web] frame rate on track 0 at 1280x720: ${measured.fps1280?.toFixed(1)} frames a second ` +
    `at the automatic quality, ${measured.fps1280High?.toFixed(1)} at the full look`);
  for (const f of measured.download || [])
    console.log(`[web] downloaded ${f.name}: ${f.wire} bytes over the wire, ${f.bytes} unpacked`);
  if (measured.download) {
    const sum = (k) => measured.download.reduce((a, f) => a + f[k], 0);
    console.log(`[web] the first visit downloaded ${sum("wire")} bytes (${sum("bytes")} unpacked)`);
  }
  console.log(`[web] first frame ${measured.firstFrameMs} ms after navigation ` +
    `(runtime ready at ${measured.runtimeReadyMs} ms); record after the scripted run ${measured.record}`);
  console.log(`[web] installability errors: ${measured.installabilityErrors}; offline reload: first frame ` +
    `${measured.offlineFirstFrameMs} ms after navigation, record ${measured.offlineRecord}`);
  await browser.close();
  configServer.closeAllConnections();
  configServer.close();
  plainServer.close();
  hostServer.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
