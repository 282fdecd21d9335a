// The game's side of a game run in a worker (the page's side is
// worker_host.js). The same veklija.js runs there, and the wasm side's calls
// (veklija_web.js) reach this object in place of page.js's:
//
// - a sleep blocks in Atomics.wait on memory shared with the page, which
//   ends it early for input, a change of visibility or a test hook's
//   question; the wake costs the browser far less than a wake of the
//   page's own thread;
// - input comes through a ring in that memory, stamped by the page on the
//   worker's clock;
// - what the page shows and sounds (pictures, tones, the end) is posted to
//   it; the clock's figures are written into the shared memory, where the
//   page reads them without a message.
//
// The game starts without waiting for the page: the worker makes the shared
// memory and hands it over in its first message, and reads the page's
// settings from the name index.html gave it (the page's query). Only a
// script (?script=) waits for the page, which fetches it.
//
// VeklijaShared is the layout of the shared memory, the same on both sides,
// and the settings both sides read from the page's query.

var VeklijaShared = {
  // Int32 words
  wake: 0,       // why the page woke the game: 1 input, 2 shown or hidden (0: it did not)
  hidden: 1,     // the page is hidden
  mail: 2,       // messages posted to the worker it has still to take
  ask: 3,        // a test hook's question: 1 the state now, 2 the heap's figures, 3 a stall (0 when answered)
  trap: 4,       // the test hook trapSoon() asked for a trap
  head: 5,       // events the page has written into the ring, counted on (wrapping)
  tail: 6,       // events the game has taken from it
  answerBytes: 7,
  sleeps: 8,
  words: 16,
  // Float64 numbers, from numbersAt
  numbersAt: 64, virtualMs: 0, framesWaited: 1, heapInUse: 2, heapClaimed: 3, heapSize: 4, stallMs: 5, numbers: 8,
  // The ring of events, [kind, a, b, arrived_ms, c, d] each
  ringAt: 128, ringEvents: 4096,
  // A question's answer (the state dump's JSON)
  answerAt: 128 + 4096 * 6 * 8, answerLength: 256 * 1024
};
VeklijaShared.bytes = VeklijaShared.answerAt + VeklijaShared.answerLength;

// The views of the shared memory both sides read and write.
VeklijaShared.views = function (shared) {
  var S = VeklijaShared;
  return {
    flags: new Int32Array(shared, 0, S.words),
    numbers: new Float64Array(shared, S.numbersAt, S.numbers),
    ring: new Float64Array(shared, S.ringAt, S.ringEvents * 6),
    answer: new Uint8Array(shared, S.answerAt, S.answerLength)
  };
};

// ?seed=N (a whole number that fits 32 bits), ?devlog, ?script=NAME.txt
VeklijaShared.settings = function (query) {
  var params = new URLSearchParams(query);
  var seed = params.get('seed');
  return {
    seed: seed !== null && /^\d{1,10}$/.test(seed) && +seed <= 4294967295 ? +seed : -1,
    devLog: params.has('devlog'),
    scriptName: params.get('script')
  };
};

var VeklijaInWorker = typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope ? (function () {
  'use strict';
  var S = VeklijaShared;
  var shared = new SharedArrayBuffer(S.bytes);
  var views = S.views(shared);
  var flags = views.flags, numbers = views.numbers, ring = views.ring, answer = views.answer;
  var settings = S.settings(self.name);
  var waiting = false;  // for the script's bytes
  var page = {
    inWorker: true, addons: [], test: {}, replay: { active: false, pending: null, taken: null, playing: null },
    scriptBytes: null, seed: settings.seed, wantsDevLog: settings.devLog, waker: null
  };

  function post(message, transfer) { self.postMessage(message, transfer || []); }
  // A message to a worker waits for a free moment of the page's thread,
  // which lays itself out once this one comes: the module loads here
  // meanwhile, and nothing it needs is in a message.
  post({ t: 'hello', shared: shared, timeOrigin: performance.timeOrigin });

  self.addEventListener('message', function (e) {
    var m = e.data;
    if (m.t === 'script') {
      page.scriptBytes = m.bytes;
      if (waiting) removeRunDependency('script');
      waiting = false;
    } else if (m.t === 'recording') {
      page.replay.pending = m.bytes;
      if (Atomics.sub(flags, S.mail, 1) === 1 && page.waker) page.waker(1);
    }
  });

  // Whatever the module throws and nobody catches ends the page, as on its own thread.
  function failed(what) { post({ t: 'fail', message: 'The game stopped: ' + what }); }
  self.addEventListener('error', function (e) {
    e.preventDefault();
    failed(e.error && e.error.message ? e.error.message : e.message);
  });
  self.addEventListener('unhandledrejection', function (e) {
    e.preventDefault();
    failed(e.reason && e.reason.message ? e.reason.message : String(e.reason));
  });
  Module['print'] = function (line) { post({ t: 'print', line: line }); };
  Module['printErr'] = function (line) { console.warn(line); };
  Module['onExit'] = function (status) { page.end(status); };
  Module['onAbort'] = function (what) { failed(what); };
  Module['preRun'] = [function () {
    if (settings.scriptName === null || page.scriptBytes !== null) return;
    waiting = true;
    addRunDependency('script');  // met once the page has the script's bytes; never when it fails
  }];

  // A test hook's question, answered at the game's next sleep.
  function answerQuestions() {
    if (Atomics.load(flags, S.trap)) {
      Atomics.store(flags, S.trap, 0);
      Module['_veklija_test_trap_soon']();
    }
    var ask = Atomics.load(flags, S.ask);
    if (!ask) return;
    if (ask === 1) {
      var at = Module['_veklija_state_now'](), end = at;
      while (HEAPU8[end] !== 0) end++;
      var length = Math.min(end - at, S.answerLength);
      answer.set(HEAPU8.subarray(at, at + length));
      Atomics.store(flags, S.answerBytes, length);
    } else if (ask === 2) {
      numbers[S.heapInUse] = Module['_veklija_heap_in_use']();
      numbers[S.heapClaimed] = Module['_veklija_heap_claimed']();
      numbers[S.heapSize] = HEAPU8.length;
    } else if (ask === 3) {
      var until = performance.now() + numbers[S.stallMs];  // busy, as a stalled machine would be
      while (performance.now() < until) {}
    }
    Atomics.store(flags, S.ask, 0);
    Atomics.notify(flags, S.ask);
  }

  // Sleeps ms or until the page wakes it: 0 the time ran out, 1 input, 2
  // the page was hidden or shown; -1 the page has posted it something,
  // which only the worker's own events can take (page.sleep below).
  page.sleepNow = function (ms) {
    Atomics.add(flags, S.sleeps, 1);
    var until = performance.now() + ms;
    for (;;) {
      answerQuestions();
      if (Atomics.load(flags, S.mail) > 0) return -1;
      var why = Atomics.exchange(flags, S.wake, 0);
      if (why) return why;
      var left = until - performance.now();
      if (left <= 0) return 0;
      Atomics.wait(flags, S.wake, 0, left);
    }
  };

  // Yields to the worker's events until the posted messages are taken.
  page.sleep = function (ms, wakeUp) {
    page.waker = function (why) {
      page.waker = null;
      wakeUp(why);
    };
    if (Atomics.load(flags, S.mail) <= 0) page.waker(1);
  };

  page.hidden = function () { return Atomics.load(flags, S.hidden) !== 0; };

  page.takeInput = function () {
    var tail = Atomics.load(flags, S.tail);
    if (tail === Atomics.load(flags, S.head)) return null;
    var at = (tail & (S.ringEvents - 1)) * 6;
    var e = [ring[at], ring[at + 1], ring[at + 2], ring[at + 3], ring[at + 4], ring[at + 5]];
    Atomics.store(flags, S.tail, (tail + 1) | 0);
    return e;
  };

  page.present = function (band, x, y, visible, left, top, width, height) {
    var rows = band.slice();
    post({ t: 'present', band: rows, x: x, y: y, visible: visible, left: left, top: top, width: width, height: height },
         [rows.buffer]);
  };
  page.tone = function (atUs, hz) { post({ t: 'tone', at: atUs, hz: hz }); };
  page.shot = function (name, rgba) { post({ t: 'shot', name: name, rgba: rgba }, [rgba.buffer]); };
  page.state = function (name, json) { post({ t: 'state', name: name, json: json }); };
  page.devLogLine = function (line) { post({ t: 'log', line: line }); };
  page.replayTitle = function (title) {
    page.replay.active = true;
    post({ t: 'title', title: title });
  };
  page.recordingRefused = function (lines) { post({ t: 'refused', lines: lines }); };
  page.clock = function (virtualMs, framesWaited) {
    numbers[S.virtualMs] = virtualMs;
    numbers[S.framesWaited] = framesWaited;
  };
  page.end = function (code) { post({ t: 'end', code: code }); };
  return page;
})() : null;
