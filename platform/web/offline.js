// The page as an installable app that works offline: it registers the
// service worker (service_worker.js) and, when a new version of the page's
// files has arrived, offers it ("A new version is ready — reload") rather
// than changing the files under a running game. A page that will not start
// from the copy kept on the device (the module fails before its first
// picture) asks the service worker to go to the server, loads again from
// there and says so, once: the copy never keeps the game from starting.

(function (page) {
  'use strict';
  if (page.inWorker) return;
  var asked = false;
  page.test.offline = { registered: false, offered: false, fromServer: null };

  // Set for the one load after a fall back to the server: what the service
  // worker said of its copy ('mended' or 'not mended', 'asked' with no answer).
  var fallenBackKey = 'veklija-from-server', fallenBack = null;
  try {
    fallenBack = sessionStorage.getItem(fallenBackKey);
    sessionStorage.removeItem(fallenBackKey);
  } catch (err) { /* no session storage: no fall back */ }
  page.test.offline.fromServer = fallenBack;

  function fallBack(worker) {
    page.test.offline.fallingBack = true;
    if (page.notice) page.notice.show('The copy of the game kept on this device would not start: loading it from the server.');
    function again(said) {
      try { sessionStorage.setItem(fallenBackKey, said); } catch (err) { /* nothing kept: the next load tries again */ }
      location.reload();
    }
    var channel = new MessageChannel();
    channel.port1.onmessage = function (e) { again(e.data && e.data.mended ? 'mended' : 'not mended'); };
    worker.postMessage('from-server', [channel.port2]);
    setTimeout(function () { again('asked'); }, 20000);  // a worker that never answers
  }

  var end = page.end;
  page.end = function (code) {
    var sw = navigator.serviceWorker, t = page.test;
    if (t.offline.fallingBack) return;
    var brokenCopy = code === -1 && !page.ended && t.firstFrameMs < 0 && sw && sw.controller;
    if (brokenCopy && fallenBack === null) {
      fallBack(sw.controller);
      return;
    }
    end(code);
    if (brokenCopy && page.notice) {
      page.notice.show('Neither the copy of the game kept on this device nor the server\'s would start.');
    }
  };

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
    if (fallenBack !== null && page.notice) {
      page.notice.show('The copy of the game kept on this device would not start: this page came from the server' +
                       (fallenBack === 'mended' ? ', and the copy is mended.' : '.'), 20);
    }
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
