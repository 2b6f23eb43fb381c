// The page's service worker: the page and its data in a cache of their own, so that a second
// visit starts without the network. The cache's name carries the build's version (written in by
// scripts/web), so a new build installs a new cache on the next visit and the old one goes.
"use strict";
const VERSION = "@LUMIVALE_WEB_VERSION@";
const CACHE = "lumivale-" + VERSION;
const FILES = ["./", "index.html", "index.js", "index.wasm", "art-first.js", "art-first.data",
               "art-rest.js", "art-rest.data", "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("lumivale-") && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files from the cache first (they change only with the version); anything else,
// and the query strings the page is opened with, go to the network as usual.
self.addEventListener("fetch", (event) => {
  const req = event.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(req, { ignoreSearch: true }).then((hit) => hit || fetch(req))));
});
