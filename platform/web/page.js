// The page around the browser machine: the picture on a canvas scaled to the
// window, keys and the pointer into a queue the machine's pump drains, the
// speaker in an AudioWorklet, and the end of the program. The functions the
// wasm side calls are in veklija_web.js; they reach this object.
//
// For tests, window.veklija exposes what the page saw and did (frames, the
// speaker's timeline, the keys it delivered, the script's shots and states).
//
// Where the page is cross-origin isolated, the game itself runs in a worker
// of its own (game_worker.js, worker_host.js): there it sleeps in
// Atomics.wait, which costs the browser a third of what a wake of the
// page's own thread does. This object stays the page's either way.
//
// Over 300 lines: the page's core in one piece (its picture, input queue,
// speaker and end share the one Veklija object); touch controls, pads,
// layout, offline and dropped recordings are files of their own.

var Veklija = VeklijaInWorker || (function () {
  'use strict';
  var W = 640, H = 480;
  var page = {
    queue: [],            // [kind, a, b, arrived_ms, c, d]
    addons: [],           // set-ups of the page's other parts (layout, touch, pads), run at start
    waker: null,          // ends the wasm side's sleep early
    timer: 0,
    frame: null,          // 640 x 480 canvas holding the last picture
    screen: null,         // the canvas in the page, a whole multiple of 640 x 480
    scale: 1,
    buttons: 0,
    printed: [],
    ended: false,
    test: {
      firstFrameMs: -1, presents: 0,
      pointer: { x: 0, y: 0, visible: false },
      shots: {}, states: {}, tones: [], keys: [],
      virtualMs: 0, framesWaited: 0, sleeps: 0, endedWith: null, devLog: [], audioRests: 0, audioWakes: 0,
      inWorker: false
    }
  };
  // The game in a worker needs memory shared with it, which a browser
  // grants only to a cross-origin isolated page; index.html decides (and
  // ?mainthread keeps the game here) and has started the worker.
  page.remote = !!self.veklijaWorker;

  // --- time and waking ----------------------------------------------------------

  page.sleep = function (ms, wakeUp) {
    var done = false;
    page.test.sleeps++;
    function finish(why) {
      if (done) return;
      done = true;
      clearTimeout(page.timer);
      page.waker = null;
      wakeUp(why);
    }
    page.waker = finish;
    page.timer = setTimeout(function () { finish(0); }, ms);
  };

  function wake(why) { if (page.waker) page.waker(why); }

  function arrive(kind, a, b, c, d) {
    page.enqueue([kind, a, b, performance.now(), c || 0, d || 0]);
    wake(1);
  }
  page.arrive = arrive;
  page.enqueue = function (e) { page.queue.push(e); };
  page.takeInput = function () { return page.queue.shift(); };
  page.hidden = function () { return document.hidden; };

  // --- picture --------------------------------------------------------------------

  // page.layout (page_layout.js) places the picture and the controls.

  // The frame onto the screen at its whole multiple: all of it, or only
  // the rectangle (left, top, width, height) of it.
  page.draw = function (left, top, width, height) {
    if (!page.screen || !page.frame) return;
    if (width === undefined) { left = 0; top = 0; width = W; height = H; }
    var c = page.screen.getContext('2d'), s = page.screen.width / W;
    c.imageSmoothingEnabled = false;
    c.drawImage(page.frame, left, top, width, height, left * s, top * s, width * s, height * s);
  };

  // A picture of which only the rectangle (left, top, width, height)
  // changed: just that goes into the frame and onto the screen, so the
  // browser has only that to draw again. `band` holds the RGBA of the
  // rectangle's rows, whole rows.
  page.present = function (band, x, y, visible, left, top, width, height) {
    if (!page.image) page.image = new ImageData(W, H);
    if (width > 0 && height > 0) {
      page.image.data.set(band, top * W * 4);
      page.frame.getContext('2d').putImageData(page.image, 0, 0, left, top, width, height);
      page.draw(left, top, width, height);
    }
    var t = page.test;
    t.presents++;
    if (t.firstFrameMs < 0) t.firstFrameMs = performance.now();  // since the page began to load
    t.pointer = { x: x, y: y, visible: !!visible };
  };

  // --- keys -------------------------------------------------------------------------

  // The codes come from platform/pc/dos_key_codes.h (veklijaDosKeys, made at build time).
  var K = veklijaDosKeys;
  var namedKeys = {
    Escape: [K.esc, 0], Enter: [K.enter, 0], Backspace: [K.backspace, 0],
    ArrowUp: [K.up, 1], ArrowLeft: [K.left, 1], ArrowRight: [K.right, 1], ArrowDown: [K.down, 1],
    Home: [K.home, 1], End: [K.end, 1], PageUp: [K.pgUp, 1], PageDown: [K.pgDn, 1], Insert: [K.ins, 1],
    Delete: [K.del, 1], F11: [K.f11, 1], F12: [K.f12, 1]
  };
  var letterRows = ['qwertyuiop', 'asdfghjkl', 'zxcvbnm'], letterScans = [K.altQ, K.altA, K.altZ];

  // A key going down (or repeating) as DOS console input gives it: [code,
  // extended] or null. The same table as the desktop's.
  function dosKey(e) {
    var k = e.key;
    var altGr = (e.getModifierState && e.getModifierState('AltGraph')) || (e.ctrlKey && e.altKey);
    if (namedKeys[k]) return namedKeys[k];
    var f = /^F(\d+)$/.exec(k);
    if (f && +f[1] >= 1 && +f[1] <= 10) return [K.f1 - 1 + +f[1], 1];
    if (k === 'Tab') return e.shiftKey ? [K.shiftTab, 1] : [K.tab, 0];
    if (k.length !== 1) return null;
    var lower = k.toLowerCase(), c = lower.charCodeAt(0);
    if (!altGr && e.ctrlKey) return c >= 97 && c <= 122 ? [c - 96, 0] : null;
    if (!altGr && e.altKey) {
      for (var r = 0; r < 3; r++) {
        var at = letterRows[r].indexOf(lower);
        if (at >= 0) return [letterScans[r] + at, 1];
      }
      if (c >= 49 && c <= 57) return [K.alt1 + c - 49, 1];
      if (c === 48) return [K.alt0, 1];
      return null;
    }
    c = k.charCodeAt(0);
    return c >= 32 && c <= 126 ? [c, 0] : null;
  }

  function onKeyDown(e) {
    unlockAudio();
    if (page.touch) page.touch.hide();  // a keyboard is there: the touch controls give way
    if (e.key === 'Enter' && e.altKey) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    var key = dosKey(e);
    if (!key) return;
    // The browser keeps its own chords (Ctrl+R, Ctrl+W...) and F11, F12;
    // everything else the game takes is the game's alone.
    if (!e.ctrlKey && e.key !== 'F11' && e.key !== 'F12') e.preventDefault();
    page.test.keys.push(key);
    arrive(key[1] ? 2 : 1, key[0], 0);
  }

  // --- pointer and touch ----------------------------------------------------------------

  function toScreen(e) {
    var r = page.screen.getBoundingClientRect();
    var x = Math.floor((e.clientX - r.left) * W / r.width);
    var y = Math.floor((e.clientY - r.top) * H / r.height);
    return [Math.min(W - 1, Math.max(0, x)), Math.min(H - 1, Math.max(0, y))];
  }

  function onPointerMove(e) {
    // A finger moves the pointer only on the picture (the controls keep theirs).
    if (e.pointerType === 'touch' && e.target !== page.screen) return;
    var p = toScreen(e);
    arrive(3, p[0], p[1]);
  }

  function onPointerButton(e, down) {
    unlockAudio();
    var bit = e.pointerType === 'touch' || e.button === 0 ? 1 : e.button === 2 ? 2 : e.button === 1 ? 4 : 0;
    if (!bit) return;
    if (down && e.target !== page.screen) return;  // a press counts on the picture only
    if (!down && !(page.buttons & bit)) return;     // nor does a release of what the game never saw
    if (down) e.preventDefault();
    var p = toScreen(e);
    arrive(3, p[0], p[1]);
    var buttons = down ? page.buttons | bit : page.buttons & ~bit;
    if (buttons === page.buttons) return;
    page.buttons = buttons;
    arrive(4, buttons, 0);
  }

  function letGo() {
    // What is held when the page loses the keyboard is let go: the game
    // never sees a button stuck down.
    if (page.buttons === 0) return;
    page.buttons = 0;
    arrive(4, 0, 0);
  }

  // --- fullscreen --------------------------------------------------------------------

  function toggleFullscreen() {
    var d = document;
    if (d.fullscreenElement) { if (d.exitFullscreen) d.exitFullscreen(); return; }
    var root = d.documentElement;
    if (!root.requestFullscreen) return;
    root.requestFullscreen().then(function () {
      // On a phone the game is wider than tall: turn it so, where the browser lets a page.
      var o = screen.orientation;
      if (page.touch && page.touch.coarse() && o && o.lock) o.lock('landscape').catch(function () {});
    }).catch(function () {});
  }
  page.toggleFullscreen = toggleFullscreen;

  // --- speaker ---------------------------------------------------------------------------

  // The worklet runs the same band-limited synth as the desktop, from its
  // own small wasm module; changes arrive as [sample, hz] at the context's
  // sample clock.
  var workletSource = [
    'class VeklijaSpeaker extends AudioWorkletProcessor {',
    '  constructor(options) {',
    '    super();',
    '    var mod = new WebAssembly.Module(options.processorOptions.wasm);',
    '    var imports = {};',
    '    WebAssembly.Module.imports(mod).forEach(function (i) {',
    '      (imports[i.module] = imports[i.module] || {})[i.name] = function () { return 0; };',
    '    });',
    '    this.x = new WebAssembly.Instance(mod, imports).exports;',
    '    if (this.x._initialize) this.x._initialize();',
    '    this.x.veklija_synth_start(sampleRate);',
    '    this.base = -1; this.early = []; this.peak = 0;',
    '    var self = this;',
    '    this.port.onmessage = function (e) {',
    '      if (e.data === "peak") { self.port.postMessage({ peak: self.peak }); return; }',
    '      if (self.base < 0) self.early.push(e.data); else self.place(e.data);',
    '    };',
    '  }',
    '  place(c) { this.x.veklija_synth_schedule(c[0] - this.base, c[1]); }',
    '  process(inputs, outputs) {',
    '    var out = outputs[0][0];',
    '    if (this.base < 0) { this.base = currentFrame; this.early.forEach(this.place, this); this.early = []; }',
    '    var at = this.x.veklija_synth_render(out.length);',
    '    out.set(new Float32Array(this.x.memory.buffer, at, out.length));',
    '    for (var i = 0; i < out.length; i++) if (Math.abs(out[i]) > this.peak) this.peak = Math.abs(out[i]);',
    '    return true;',
    '  }',
    '}',
    'registerProcessor("veklija-speaker", VeklijaSpeaker);'
  ].join('\n');

  page.unlockAudio = function () { unlockAudio(); };
  var audio = { ctx: null, node: null, anchorUs: 0, anchorSample: -1, lastSample: 0, lastHz: 0,
                resting: false, waking: false, held: [], restTimer: 0 };
  var leadSeconds = 0.05;  // room for the next render quantum and the hand-over
  // After this long in silence (the stop's fade and the filters long settled)
  // the audio context is suspended: a running one keeps the browser's audio
  // threads at work, a few per cent of a core, for nothing. The next tone
  // wakes it.
  var restAfterSeconds = 0.5;

  // The synth's module (speaker.wasm, beside the page), fetched once, at start.
  var speakerBytes = null;
  function speakerModule() {
    if (!speakerBytes) {
      speakerBytes = fetch('speaker.wasm').then(function (r) {
        if (!r.ok) throw new Error('cannot fetch speaker.wasm (' + r.status + ')');
        return r.arrayBuffer();
      });
      speakerBytes.catch(function (err) { console.warn('No sound: ' + err.message); });
    }
    return speakerBytes;
  }
  page.speakerModule = speakerModule;

  function unlockAudio() {
    if (audio.ctx) {
      if (audio.ctx.state === 'suspended' && !document.hidden && !audio.resting) audio.ctx.resume();
      return;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio.ctx = new Context({ latencyHint: 'interactive' });
    } catch (err) { return; }
    if (!audio.ctx.audioWorklet) return;
    var url = URL.createObjectURL(new Blob([workletSource], { type: 'application/javascript' }));
    Promise.all([speakerModule(), audio.ctx.audioWorklet.addModule(url)]).then(function (ready) {
      var node = new AudioWorkletNode(audio.ctx, 'veklija-speaker',
        { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions: { wasm: ready[0] } });
      node.connect(audio.ctx.destination);
      audio.node = node;
      if (audio.ctx.state === 'suspended' && !document.hidden) audio.ctx.resume();
      restSoon();
    }).catch(function () {});
  }

  // Looks again once the last change has sounded and the silence has lasted.
  function restSoon() {
    clearTimeout(audio.restTimer);
    if (!audio.node || audio.lastHz !== 0) return;
    var ahead = Math.max(0, audio.lastSample / audio.ctx.sampleRate - audio.ctx.currentTime);
    audio.restTimer = setTimeout(rest, (ahead + restAfterSeconds) * 1000);
  }

  function rest() {
    if (audio.lastHz !== 0 || audio.held.length || audio.ctx.state !== 'running') return;
    if (audio.ctx.currentTime * audio.ctx.sampleRate < audio.lastSample) { restSoon(); return; }
    audio.resting = true;
    page.test.audioRests++;
    audio.ctx.suspend();
  }

  // A tone while the context rests (or is on its way back) waits for it to
  // run: changes go to the worklet in their order, spaced as they came.
  function wakeAudio() {
    if (audio.waking) return;
    audio.waking = true;
    audio.ctx.resume().then(function () {
      audio.waking = false;
      audio.resting = false;
      page.test.audioWakes++;
      var held = audio.held;
      audio.held = [];
      held.forEach(function (c) { place(c[0], c[1]); });
      restSoon();
    }, function () { audio.waking = false; });
  }

  // A speaker change at virtual time atUs. Changes keep their spacing in
  // samples exactly (a 200 ms note is 200 ms long); the mapping onto the
  // audio clock moves only in silence, or when a change would land in the
  // past.
  page.tone = function (atUs, hz) {
    if (audio.node && (audio.resting || audio.held.length) && !document.hidden) {
      clearTimeout(audio.restTimer);
      audio.held.push([atUs, hz]);
      wakeAudio();
      return;
    }
    place(atUs, hz);
    restSoon();
  };

  function place(atUs, hz) {
    var sample = -1;
    if (audio.node && audio.ctx.state === 'running') {
      var rate = audio.ctx.sampleRate;
      var earliest = Math.round((audio.ctx.currentTime + leadSeconds) * rate);
      var mapped = audio.anchorSample + (atUs - audio.anchorUs) * rate / 1e6;
      var silent = audio.lastHz === 0 && audio.ctx.currentTime * rate >= audio.lastSample;
      // In silence the mapping follows the audio clock when it has wandered
      // off by more than the jitter of its render quanta.
      var off = Math.abs(mapped - earliest) > 0.25 * leadSeconds * rate;
      if (audio.anchorSample < 0 || mapped < earliest - 0.75 * leadSeconds * rate || (silent && off)) {
        audio.anchorUs = atUs;
        audio.anchorSample = earliest;
        mapped = earliest;
      }
      sample = Math.round(mapped);
      audio.lastSample = sample;
      audio.lastHz = hz;
      audio.node.port.postMessage([sample, hz]);
    }
    page.test.tones.push([atUs, hz, sample]);
  }

  page.speakerPeak = function () {
    return new Promise(function (resolve) {
      if (!audio.node) { resolve(0); return; }
      audio.node.port.onmessage = function (e) { resolve(e.data.peak); };
      audio.node.port.postMessage('peak');
    });
  };

  function onVisibility() {
    // Time stands still while the page is hidden, and so does the speaker.
    if (audio.ctx) {
      if (document.hidden) audio.ctx.suspend();
      else if (!audio.resting) { audio.ctx.resume(); restSoon(); }
    }
    wake(2);
  }

  // --- the end ---------------------------------------------------------------------

  page.end = function (code) {
    if (page.ended) return;
    page.ended = true;
    page.test.endedWith = code;
    var box = document.getElementById('ended');
    var text = document.getElementById('ended-text');
    if (!box || !text) return;
    text.textContent = code === 0 ? 'The game has ended.' :
      (page.printed.join('\n') || 'The game could not start (exit code ' + code + ').');
    box.hidden = false;
    if (page.screen) page.screen.hidden = code !== 0;
  };

  function fail(message) {
    page.printed.push(String(message));
    page.end(-1);
  }
  page.fail = fail;

  // --- what the game hands the test hooks ----------------------------------------------

  page.shot = function (name, rgba) { page.test.shots[name] = rgba; };
  page.state = function (name, json) { page.test.states[name] = json; };
  page.devLogLine = function (line) { page.test.devLog.push(line); };
  page.clock = function (virtualMs, framesWaited) {
    page.test.virtualMs = virtualMs;
    page.test.framesWaited = framesWaited;
  };

  // --- start-up ----------------------------------------------------------------------

  page.start = function () {
    page.screen = document.getElementById('screen');
    page.frame = document.createElement('canvas');
    page.frame.width = W;
    page.frame.height = H;
    var black = page.frame.getContext('2d');
    black.fillStyle = '#000';
    black.fillRect(0, 0, W, H);
    page.layout();
    window.addEventListener('resize', page.layout);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('blur', letGo);
    window.addEventListener('pointermove', onPointerMove);
    window.addEventListener('pointerdown', function (e) { onPointerButton(e, true); });
    window.addEventListener('pointerup', function (e) { onPointerButton(e, false); });
    window.addEventListener('pointercancel', function (e) { onPointerButton(e, false); });
    page.screen.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    document.addEventListener('visibilitychange', onVisibility);
    document.addEventListener('fullscreenchange', page.layout);
    var button = document.getElementById('fullscreen');
    if (button) button.addEventListener('click', function () { button.blur(); toggleFullscreen(); });
    var again = document.getElementById('again');
    if (again) again.addEventListener('click', function () { location.reload(); });
    page.addons.forEach(function (setUp) { setUp(); });
    page.layout();
    speakerModule();
  };

  // ?script=NAME.txt: a script beside the page, in the headless runner's
  // format. Only a plain file name, so the page fetches nothing else.
  var settings = VeklijaShared.settings(location.search);
  page.scriptName = settings.scriptName;
  page.scriptBytes = null;
  page.wantsDevLog = settings.devLog;
  page.seed = settings.seed;

  Module['print'] = function (line) { page.printed.push(line); };
  Module['printErr'] = function (line) { console.warn(line); };
  Module['onExit'] = function (status) { page.end(status); };
  Module['onAbort'] = function (what) { fail('The game stopped: ' + what); };
  // Whatever the module throws and nobody catches (a trap inside the wasm
  // after start-up, from a timer or an event) ends the page as a failure
  // does: its message and Start again, not a picture that stops.
  function uncaught(error) {
    if (page.ended) return;
    var what = error && error.message ? error.message : String(error);
    fail('The game stopped: ' + what);
  }
  window.addEventListener('error', function (e) { uncaught(e.error || e.message); });
  window.addEventListener('unhandledrejection', function (e) { uncaught(e.reason); });
  // The script's bytes into page.scriptBytes, then ready(); a bad name or a
  // failed fetch ends the page instead, and the program never starts.
  page.loadScript = function (ready) {
    if (page.scriptName === null) { ready(); return; }
    if (!/^[A-Za-z0-9_.-]+\.txt$/.test(page.scriptName) || page.scriptName.charAt(0) === '.') {
      fail('The script name must be a plain NAME.txt beside the page.');
      return;
    }
    fetch(page.scriptName, { cache: 'no-store' }).then(function (r) {
      if (!r.ok) throw new Error('cannot fetch ' + page.scriptName + ' (' + r.status + ')');
      return r.arrayBuffer();
    }).then(function (buffer) {
      // The bytes as they are (a NUL byte too): the game's reader takes
      // them a chunk at a time, with the runner's limits and messages.
      page.scriptBytes = new Uint8Array(buffer);
      ready();
    }).catch(function (err) { fail(err.message); });
  };

  if (page.remote) {
    // The module is the worker's (worker_host.js starts it): nothing of it
    // is fetched or compiled here.
    Module['instantiateWasm'] = function () { return {}; };
  } else {
    Module['preRun'] = [function () {
      page.start();
      if (page.scriptName === null) return;
      addRunDependency('script');  // met once the script's bytes are here; never when they fail
      page.loadScript(function () { removeRunDependency('script'); });
    }];
  }

  window.veklija = page.test;
  function base64(data) {
    var s = '';
    for (var i = 0; i < data.length; i += 32768) s += String.fromCharCode.apply(null, data.subarray(i, i + 32768));
    return btoa(s);
  }
  page.test.frameRGBA = function () { return base64(page.frame.getContext('2d').getImageData(0, 0, W, H).data); };
  page.test.shotRGBA = function (name) { return page.test.shots[name] ? base64(page.test.shots[name]) : null; };
  page.test.layout = function () {
    var r = page.screen.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height,
             backingWidth: page.screen.width, backingHeight: page.screen.height, scale: page.scale };
  };
  page.test.speakerPeak = page.speakerPeak;
  page.test.heapInUse = function () { return Module['_veklija_heap_in_use'](); };
  page.test.heapClaimed = function () { return Module['_veklija_heap_claimed'](); };
  page.test.heapSize = function () { return HEAPU8.length; };
  page.test.trapSoon = function () { Module['_veklija_test_trap_soon'](); };
  // The game's thread kept busy for ms, as a stalled tab would keep it
  // (in the game's worker, with noWait, while the page goes on).
  page.test.stall = function (ms) {
    var end = performance.now() + ms;
    while (performance.now() < end) {}
  };
  page.test.stateNow = function () { return JSON.parse(UTF8ToString(Module['_veklija_state_now']())); };
  page.test.sampleRate = function () { return audio.ctx ? audio.ctx.sampleRate : 0; };
  // The audio context's state; 'resting' when the page suspended it in silence.
  page.test.audioState = function () {
    if (!audio.ctx) return 'none';
    return audio.resting && audio.ctx.state === 'suspended' ? 'resting' : audio.ctx.state;
  };
  return page;
})();
