// The page as an installable app that works offline: it registers the
// service worker (service_worker.js) and, when a new version of the page's
// files has arrived, offers it ("A new version is ready — reload") rather
// than changing the files under a running game.

(function (page) {
  'use strict';
  if (page.inWorker) return;
  var asked = false;
  page.test.offline = { registered: false, offered: false };

  function offer(worker) {
    // The first visit installs the files and has nothing to replace.
    if (!worker || !navigator.serviceWorker.controller) return;
    page.test.offline.offered = true;
    var box = document.getElementById('update'), button = document.getElementById('reload');
    if (!box || !button) return;
    box.hidden = false;
    button.onclick = function () {
      asked = true;
      button.disabled = true;
      worker.postMessage('take-over');
    };
  }

  page.addons.push(function () {
    var sw = navigator.serviceWorker;
    if (!sw || !window.isSecureContext) return;
    sw.addEventListener('controllerchange', function () {
      if (asked) location.reload();  // the new version's files, from the start
    });
    sw.register('service_worker.js').then(function (registration) {
      page.test.offline.registered = true;
      if (registration.waiting) offer(registration.waiting);
      registration.addEventListener('updatefound', function () {
        var worker = registration.installing;
        if (!worker) return;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed') offer(worker);
        });
      });
      // The browser looks for a new version at each visit; a page left open
      // looks again whenever it is shown.
      document.addEventListener('visibilitychange', function () {
        if (document.hidden) return;
        registration.update().then(function () { offer(registration.waiting); }).catch(function () {});
      });
    }).catch(function () {});
  });
})(Veklija);
