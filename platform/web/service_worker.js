// The page's files kept on the device, so that after one visit it starts
// and plays with the server gone. scripts/web-offline.sh writes, in place
// of the two marks below, a version made from the files' contents (a
// rebuilt page with any file changed is a new cache) and each file's
// SHA-256 as built. A version is taken only whole: every file fetched
// must be the one it lists, or the install fails and the version already
// kept stays in charge (a server caught half-updated, or a file cut short
// on its way, never becomes the copy the page starts from). Nothing is
// sent anywhere: the worker only answers the page's own requests.

var version = '@VERSION@';
var files = @FILES@;
var names = Object.keys(files);
var cacheName = 'veklija-' + version;
// Until then the page's files come from the server first: the page asked,
// as the copy on the device would not start (offline.js).
var serverFirstUntil = 0;

function hex(digest) {
  return Array.prototype.map.call(new Uint8Array(digest), function (b) {
    return (b < 16 ? '0' : '') + b.toString(16);
  }).join('');
}

// Every file from the server, each checked against its hash: all of them, or an error naming the first that is not.
function fetchChecked() {
  return Promise.all(names.map(function (name) {
    return fetch(new Request(name, { cache: 'reload' })).then(function (r) {
      if (!r.ok) throw new Error(name + ': the server answered ' + r.status);
      return r.arrayBuffer().then(function (body) {
        return crypto.subtle.digest('SHA-256', body).then(function (digest) {
          if (hex(digest) !== files[name]) {
            throw new Error(name + ' on the server is not the one version ' + version + ' lists');
          }
          return { name: name, body: body, headers: new Headers(r.headers) };
        });
      });
    });
  }));
}

function keep(fetched) {
  return caches.open(cacheName).then(function (cache) {
    return Promise.all(fetched.map(function (f) {
      return cache.put(f.name, new Response(f.body, { status: 200, headers: f.headers }));
    }));
  });
}

self.addEventListener('install', function (e) {
  // A failure leaves no part of this version behind.
  e.waitUntil(fetchChecked().then(keep).catch(function (err) {
    return caches.delete(cacheName).then(function () { throw err; });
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
  if (e.data !== 'from-server') return;
  // The page did not start from the copy kept here: its next load comes
  // from the server, and the copy is mended from the server's files where
  // they are this version's. The page hears once the next load is sure
  // to go to the server, and whether the copy was mended.
  serverFirstUntil = Date.now() + 60000;
  var port = e.ports && e.ports[0];
  e.waitUntil(fetchChecked().then(keep).then(function () { return true; }, function () { return false; })
    .then(function (mended) { if (port) port.postMessage({ mended: mended }); }));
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
  if (!Object.prototype.hasOwnProperty.call(files, name)) return;
  var serverFirst = Date.now() < serverFirstUntil;
  e.respondWith(caches.open(cacheName).then(function (cache) {
    if (serverFirst) {
      return isolated(fetch(url.href, { cache: 'no-store' }).catch(function () { return cache.match(name); }));
    }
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
