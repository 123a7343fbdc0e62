// SPDX-License-Identifier: GPL-3.0-or-later
// The service worker: keeps every file of the site (web/build.mjs fills in
// the list and a name that changes with their content) so that the page
// opens and runs without the server, answering from that copy first. A new
// build is taken up once the pages of the old one have been closed; its
// copy then replaces the old one.
const CACHE = `ormic-site-${'SITE_VERSION'}`;
const FILES = ['SITE_FILES'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(
    keys.filter((k) => k.startsWith('ormic-site-') && k !== CACHE).map((k) => caches.delete(k)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
