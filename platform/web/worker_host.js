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
  // The memory the worker shares, from its hello (the hooks answer nothing before it)
  var flags = null, numbers = null, ring = null, answer = null;
  var clockOffsetMs = 0;  // the page's performance.now() to the worker's
  var held = [], retry = 0;  // events the ring had no room for, in their order
  // The worker (started by index.html as soon as it could) loads the module
  // and starts the game; the page lays itself out once it is up.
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
      var at = (head & (S.ringEvents - 1)) * 6;
      ring.set(held[given++], at);
      ring[at + 3] += clockOffsetMs;
      head = (head + 1) | 0;
    }
    Atomics.store(flags, S.head, head);
    held = given === held.length ? [] : held.slice(given);
    // A game busy elsewhere takes the rest soon.
    if (held.length && !retry) retry = setTimeout(function () { retry = 0; pass(); page.waker(1); }, 4);
  }

  page.replay.play = function (recording, name) {
    page.replay.name = name || 'recording';  // for the page's messages
    Atomics.add(flags, S.mail, 1);
    var bytes = page.replay.bytesOf(recording);
    worker.postMessage({ t: 'recording', bytes: bytes });
    page.waker(1);
  };

  function onMessage(e) {
    var m = e.data;
    switch (m.t) {
    case 'hello': begin(m); break;
    case 'present': page.present(m.band, m.x, m.y, m.visible, m.left, m.top, m.width, m.height); break;
    case 'tone': page.tone(m.at, m.hz); break;
    case 'shot': page.shot(m.name, m.rgba); break;
    case 'state': page.state(m.name, m.json); break;
    case 'log': page.devLogLine(m.line); break;
    case 'title': page.replayTitle(m.title); break;
    case 'refused': page.recordingRefused(m.lines); break;
    case 'print': page.printed.push(m.line); break;
    case 'fail': page.fail(m.message); break;
    case 'end': page.end(m.code); break;
    }
  }

  // A question for the game, answered at its next sleep: a test hook may
  // wait for it, the game asleep or not, a second more than it takes.
  function ask(what, takesMs, noWait) {
    if (page.ended || !flags) return false;
    Atomics.store(flags, S.ask, what);
    Atomics.notify(flags, S.wake);
    if (noWait) return true;
    var until = performance.now() + 1000 + (takesMs || 0);
    while (Atomics.load(flags, S.ask) !== 0) if (performance.now() > until) return false;
    return true;
  }

  var test = page.test;
  ['virtualMs', 'framesWaited'].forEach(function (name) {
    Object.defineProperty(test, name, { get: function () { return numbers ? numbers[S[name]] : 0; } });
  });
  Object.defineProperty(test, 'sleeps', { get: function () { return flags ? Atomics.load(flags, S.sleeps) : 0; } });
  test.stateNow = function () {
    if (!ask(1)) return null;
    var bytes = answer.slice(0, Atomics.load(flags, S.answerBytes));  // out of the shared memory to decode
    return JSON.parse(new TextDecoder().decode(bytes));
  };
  test.heapInUse = function () { return ask(2) ? numbers[S.heapInUse] : -1; };
  test.heapClaimed = function () { return ask(2) ? numbers[S.heapClaimed] : -1; };
  test.heapSize = function () { return ask(2) ? numbers[S.heapSize] : -1; };
  test.stall = function (ms, noWait) {
    if (!numbers) return;
    numbers[S.stallMs] = ms;
    ask(3, ms, noWait);
  };
  test.trapSoon = function () {
    if (!flags) return;
    Atomics.store(flags, S.trap, 1);
    Atomics.notify(flags, S.wake);
  };

  function begin(hello) {
    var views = S.views(hello.shared);
    flags = views.flags;
    numbers = views.numbers;
    ring = views.ring;
    answer = views.answer;
    clockOffsetMs = performance.timeOrigin - hello.timeOrigin;
    Atomics.store(flags, S.hidden, document.hidden ? 1 : 0);
    page.start();  // input, and so the waker, only from here on
  }

  // A script's bytes are the one thing the game waits for (game_worker.js).
  if (page.scriptName !== null) {
    page.loadScript(function () { worker.postMessage({ t: 'script', bytes: page.scriptBytes }); });
  }

  // What the worker said, or how it failed, before this script came.
  if (worker.failed) page.fail('The game stopped: ' + worker.failed);
  (worker.said || []).forEach(onMessage);
})(Veklija);
