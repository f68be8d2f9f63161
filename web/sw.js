// The page offline: this version's files, kept together in one cache of the browser's, serve the
// page when the network does not. The page itself is asked of the network first, so a new
// version is seen at once; the program's files carry the version in their addresses
// (zmatch.js?v=VERSION), so a page only ever loads the program it names, and old and new never
// mix. The build writes the version (a digest of the site's files) into this file, which makes
// the browser install the new version's worker beside the page that still runs the old one.
'use strict';
const Version = '@ZMATCH_SITE_VERSION@';
const CacheName = 'zmatch-' + Version;
const Page = './';
const Files = [Page, 'zmatch.js?v=' + Version, 'zmatch.wasm?v=' + Version, 'manifest.webmanifest',
               'icons/192x192/apps/zmatch.png', 'icons/512x512/apps/zmatch.png'];

// The page and the unversioned files are fetched past the browser's HTTP cache. A file with the
// version in its address is the same whatever the day, so the copy that the page loaded a moment
// ago serves: a first visit downloads the program once, not twice. A page that does not name this
// version's program (a deployment under way) installs nothing, and the browser tries again later.
const versioned = (file) => file.endsWith('?v=' + Version);
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(Files.map(async (file) => {
      const response = await fetch(new Request(file, {cache: versioned(file) ? 'force-cache' : 'reload'}));
      if (!response.ok) throw new Error(`${file}: ${response.status}`);
      return response;
    }));
    const page = await responses[0].clone().text();
    if (!page.includes('zmatch.js?v=' + Version)) throw new Error('the page is of another version');
    const cache = await caches.open(CacheName);
    await Promise.all(Files.map((file, i) => cache.put(file, responses[i])));
    await self.skipWaiting();
  })());
});

// Earlier versions' files go once this one serves.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('zmatch-') && name !== CacheName) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CacheName);
    if (request.mode === 'navigate') {
      try {
        return await fetch(request.url, {cache: 'no-cache', credentials: 'same-origin'});
      } catch (e) {
        return (await cache.match(Page)) || Response.error();
      }
    }
    const kept = await cache.match(request);
    if (kept) return kept;
    // The tools' files (tools-worker.js and the tools' modules) are fetched when first used,
    // not at install; those of this version are then kept with the rest of it.
    const response = await fetch(request);
    if (response.ok && new URL(request.url).searchParams.get('v') === Version)
      await cache.put(request, response.clone());
    return response;
  })());
});
