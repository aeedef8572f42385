// Keeps one build of the game on the device so that it starts and plays without a network.
// The build writes BUILD (a hash of every file below) and FILES (each file's SHA-256): the
// cache carries the build's hash in its name, and a file is only kept when its bytes are that
// build's, so a host caught half way through an upload never leaves two builds in one cache.
"use strict";
const BUILD = "@BUILD@";
const FILES = @FILES@;
const PREFIX = "tumblewick-";
const CACHE = PREFIX + BUILD;

const hex = (buf) => Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, "0")).join("");

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      await Promise.all(
        Object.entries(FILES).map(async ([name, sha]) => {
          // Past the browser's HTTP cache, which may hold an older build's file.
          const res = await fetch(name, { cache: "no-store" });
          if (!res.ok) throw new Error(`${name}: HTTP ${res.status}`);
          const body = await res.arrayBuffer();
          if (hex(await crypto.subtle.digest("SHA-256", body)) !== sha)
            throw new Error(`${name} is not from build ${BUILD}`);
          // The length is given, so the page's progress bar counts cached bytes too.
          const type = res.headers.get("Content-Type") || "application/octet-stream";
          await cache.put(
            name,
            new Response(body, { headers: { "Content-Type": type, "Content-Length": String(body.byteLength) } }),
          );
        }),
      );
    })().catch(async (err) => {
      // Half a build is no build: the next visit tries again.
      await caches.delete(CACHE);
      throw err;
    }),
  );
});

// A page that has all its files in memory hands over to a newer build; a page still loading
// stays with the build it began with.
self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys())
        if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

self.addEventListener("fetch", (event) => {
  const req = event.request;
  const url = new URL(req.url);
  // The remote document and everything else from elsewhere goes its own way: the game keeps
  // its own copy of the document.
  if (req.method !== "GET" || url.origin !== self.location.origin) return;
  const base = new URL("./", self.location.href).pathname;
  if (!url.pathname.startsWith(base)) return;
  let name = url.pathname.slice(base.length);
  if (req.mode === "navigate" || name === "") name = "index.html";
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      const hit = await cache.match(name, { ignoreSearch: true });
      if (hit) return hit;
      return fetch(req);
    })(),
  );
});
