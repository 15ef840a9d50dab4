// The installable game's service worker. It keeps the game's files, so the
// page opens without a network after the first visit, and it answers with the
// cross-origin isolation headers the game's threads need, for hosts that do
// not send them (our own server does). The service's API (/v1/) is never
// cached: it goes to the network as it is.
//
// The build names the big files after their content (tools/web/stage.sh fills
// in the two lines below), so a file of that name never changes: it is
// answered from the cache without asking the network. The cache is named
// after the build, and a new build's worker drops the old one.
//
// The page is kept under each address it is opened at: the folder itself
// ("./", the address people are given) and pillfall.html. Both go into the
// cache at install, so the first offline start works after one visit.
'use strict';
var CACHE = 'pillfall-dev';
var HASHED = [];
var FILES = ['./', 'pillfall.html', 'pillfall-page.js', 'manifest.webmanifest', 'icon.svg'].concat(
  HASHED.length ? HASHED : ['pillfall.js', 'pillfall.worker.js', 'pillfall.wasm', 'pillfall.data']);

self.addEventListener('install', function (event) {
  // A failed pre-cache fails the install, so the worker never takes over
  // with a partial cache; the page hears why (see pillfall-page.js).
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES).catch(function (e) {
      tell({ type: 'pf-precache-failed', reason: String(e && e.message || e) });
      throw e;
    });
  }).then(function () { return self.skipWaiting(); }));
});

function tell(message) {
  self.clients.matchAll({ includeUncontrolled: true, type: 'window' }).then(function (all) {
    all.forEach(function (client) { client.postMessage(message); });
  });
}

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k !== CACHE; }).map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === 'opaque') return response;
  var headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers: headers });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin || url.pathname.indexOf('/v1/') >= 0) return;
  var name = url.pathname.slice(url.pathname.lastIndexOf('/') + 1);
  if (HASHED.indexOf(name) >= 0) {
    event.respondWith(caches.match(request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request).then(function (response) {
        if (response.ok) {
          var copy = response.clone();
          caches.open(CACHE).then(function (cache) { cache.put(request, copy); });
        }
        return response;
      });
    }).then(isolated, function () { return new Response('offline', { status: 503 }); }));
    return;
  }
  // The network first, so a new build is picked up at once; the cache when offline.
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { cache.put(request, copy); });
    }
    return isolated(response);
  }).catch(function () {
    return caches.match(request, { ignoreSearch: true }).then(function (hit) {
      return hit ? isolated(hit) : new Response('offline', { status: 503 });
    });
  }));
});
