// Keeps every file of the site, so after one visit the clock loads and runs
// with no network. The build writes the list and a version made from the
// files' contents: a changed site is fetched whole on the next visit.
'use strict';
const cacheName = 'kalvendrome-@VERSION@';
const siteFiles = [@FILES@];

// Past the browser's own cache, so one version's files are kept together.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(siteFiles.map((file) => new Request(file, {cache: 'reload'})))).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith('kalvendrome-') && name !== cacheName)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  // The address's parameters choose the mode, not the file.
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, {ignoreSearch: true}))
    .then((kept) => kept || fetch(event.request)));
});
