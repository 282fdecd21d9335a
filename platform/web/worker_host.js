// The page's side of the game run in a worker (game_worker.js is the
// game's), where the page is cross-origin isolated (page.remote). The
// page keeps everything a player touches and sees: input goes into the
// shared ring and wakes the game, pictures and tones come back as
// messages, and the test hooks that ask the game a question wait a moment
// for its answer at the game's next sleep.
//
// The last of the page's parts, so every set-up has hooked in before the
// page starts.

(function (page) {
  'use strict';
  if (page.inWorker || !page.remote) return;
  var S = VeklijaShared;
  var shared = new SharedArrayBuffer(S.bytes);
  var flags = new Int32Array(shared, 0, S.words);
  var numbers = new Float64Array(shared, S.numbersAt, S.numbers);
  var ring = new Float64Array(shared, S.ringAt, S.ringEvents * 6);
  var answer = new Uint8Array(shared, S.answerAt, S.answerLength);
  var held = [], retry = 0;  // events the ring had no room for, in their order
  // The worker (started by index.html as soon as it could) loads the module
  // while the page waits for it to be up (its 'hello'), then lays itself
  // out and starts the game.
  var worker = self.veklijaWorker;

  page.test.inWorker = true;

  worker.onmessage = onMessage;
  // What the worker could not even load (its script, its module) ends the page too.
  worker.onerror = function (e) {
    e.preventDefault();
    page.fail('The game stopped: ' + (e.message || 'its worker failed'));
  };

  page.waker = function (why) {
    Atomics.store(flags, S.hidden, document.hidden ? 1 : 0);
    Atomics.compareExchange(flags, S.wake, 0, why);
    Atomics.notify(flags, S.wake);
  };

  page.enqueue = function (e) {
    held.push(e);
    pass();
  };

  function pass() {
    var head = Atomics.load(flags, S.head), given = 0;
    while (given < held.length && ((head - Atomics.load(flags, S.tail)) | 0) < S.ringEvents) {
      ring.set(held[given++], (head & (S.ringEvents - 1)) * 6);
      head = (head + 1) | 0;
    }
    Atomics.store(flags, S.head, head);
    held = given === held.length ? [] : held.slice(given);
    // A game busy elsewhere takes the rest soon.
    if (held.length && !retry) retry = setTimeout(function () { retry = 0; pass(); page.waker(1); }, 4);
  }

  page.replay.play = function (text) {
    Atomics.add(flags, S.mail, 1);
    worker.postMessage({ t: 'recording', text: String(text) });
    page.waker(1);
  };

  function onMessage(e) {
    var m = e.data;
    switch (m.t) {
    case 'hello': begin(); break;
    case 'present': page.present(m.band, m.x, m.y, m.visible, m.left, m.top, m.width, m.height); break;
    case 'tone': page.tone(m.at, m.hz); break;
    case 'shot': page.shot(m.name, m.rgba); break;
    case 'state': page.state(m.name, m.json); break;
    case 'log': page.devLogLine(m.line); break;
    case 'title': page.replayTitle(m.title); break;
    case 'print': page.printed.push(m.line); break;
    case 'fail': page.fail(m.message); break;
    case 'end': page.end(m.code); break;
    }
  }

  // A question for the game, answered at its next sleep: a test hook may
  // wait for it, the game asleep or not, a second more than it takes.
  function ask(what, takesMs, noWait) {
    if (page.ended) return false;
    Atomics.store(flags, S.ask, what);
    Atomics.notify(flags, S.wake);
    if (noWait) return true;
    var until = performance.now() + 1000 + (takesMs || 0);
    while (Atomics.load(flags, S.ask) !== 0) if (performance.now() > until) return false;
    return true;
  }

  var test = page.test;
  ['virtualMs', 'framesWaited'].forEach(function (name) {
    Object.defineProperty(test, name, { get: function () { return numbers[S[name]]; } });
  });
  Object.defineProperty(test, 'sleeps', { get: function () { return Atomics.load(flags, S.sleeps); } });
  test.stateNow = function () {
    if (!ask(1)) return null;
    var bytes = answer.slice(0, Atomics.load(flags, S.answerBytes));  // out of the shared memory to decode
    return JSON.parse(new TextDecoder().decode(bytes));
  };
  test.heapInUse = function () { return ask(2) ? numbers[S.heapInUse] : -1; };
  test.heapClaimed = function () { return ask(2) ? numbers[S.heapClaimed] : -1; };
  test.heapSize = function () { return ask(2) ? numbers[S.heapSize] : -1; };
  test.stall = function (ms, noWait) {
    numbers[S.stallMs] = ms;
    ask(3, ms, noWait);
  };
  test.trapSoon = function () {
    Atomics.store(flags, S.trap, 1);
    Atomics.notify(flags, S.wake);
  };

  function begin() {
    page.start();
    page.loadScript(function () {
      Atomics.store(flags, S.hidden, document.hidden ? 1 : 0);
      worker.postMessage({ t: 'start', shared: shared, timeOrigin: performance.timeOrigin, script: page.scriptBytes,
                           seed: page.seed, devLog: page.wantsDevLog });
    });
  }

  // What the worker said, or how it failed, before this script came.
  if (worker.failed) page.fail('The game stopped: ' + worker.failed);
  (worker.said || []).forEach(onMessage);
})(Veklija);
