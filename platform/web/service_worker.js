// The page's files kept on the device, so that after one visit it starts
// and plays with the server gone. scripts/web-offline.sh writes the list
// and a version made from the files' contents in place of the two marks
// below, so a rebuilt page with any file changed is a new cache. Nothing is
// sent anywhere: the worker only answers the page's own requests.

var version = '@VERSION@';
var files = @FILES@;
var cacheName = 'veklija-' + version;

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(cacheName).then(function (cache) {
    return cache.addAll(files.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }));
  // No skipWaiting here: a game running on the old files keeps them, and
  // the page offers the new version to the player instead.
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('veklija-') === 0 && n !== cacheName; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('message', function (e) {
  if (e.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', function (e) {
  var request = e.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (request.mode === 'navigate' && name === '') name = 'index.html';
  // Anything else (a test's script beside the page) comes from the server as before.
  if (files.indexOf(name) < 0) return;
  e.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(name).then(function (hit) { return isolated(hit || fetch(request)); });
  }));
});

// The page's own files go out cross-origin isolated, as scripts/serve-web.sh
// serves them: the page may then share memory with the worker the game runs
// in, from whatever server it first came (and offline). The page loads
// nothing from elsewhere, so the isolation costs it nothing.
function isolated(response) {
  return Promise.resolve(response).then(function (r) {
    if (!r || r.type === 'opaque' || r.type === 'opaqueredirect') return r;
    var headers = new Headers(r.headers);
    headers.set('Cross-Origin-Opener-Policy', 'same-origin');
    headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
    return new Response(r.body, { status: r.status, statusText: r.statusText, headers: headers });
  });
}
