// Game controllers through the browser's Gamepad API. While a pad is there,
// each animation frame the pads are read and any change of a pad's buttons or axes is handed to
// the machine, which turns it into keys by the desktop's very mapping
// (platform/live/pad_keys.h: the d-pad and left stick the arrows with their dead
// zone and repeat, A Enter, B and Back Esc, Start Tab, X 'O', Y 'I', the
// shoulders 'S' and 'L', either trigger 'D') and stamps them as it stamps
// keys. A pad that connects puts the touch controls away, and the page says
// for a few seconds which button is which.

(function (page) {
  'use strict';
  if (page.inWorker) return;
  // The standard mapping's button numbers, by our button names
  // (veklijaPadButtons, made from platform/live/pad_keys.h, gives each its bit).
  var standard = { a: 0, b: 1, x: 2, y: 3, leftShoulder: 4, rightShoulder: 5, back: 8, start: 9,
                   up: 12, down: 13, left: 14, right: 15 };
  var triggers = [6, 7];
  var last = {};   // by the pad's index: its state as last handed over
  page.test.padStates = 0;

  function axis16(v) { return Math.max(-32768, Math.min(32767, Math.round((+v || 0) * 32767))); }
  function pair(lo, hi) { return (lo & 0xffff) | (hi << 16); }
  function pressed(b) { return !!b && (typeof b === 'object' ? b.pressed : b === 1.0); }
  function value(b) { return !b ? 0 : typeof b === 'object' ? b.value : b; }

  function read(pad) {
    var bits = 0;
    for (var name in standard) if (pressed(pad.buttons[standard[name]])) bits |= 1 << veklijaPadButtons[name];
    var axes = pad.axes || [];
    return [bits, pair(axis16(axes[0]), axis16(axes[1])),
            pair(axis16(value(pad.buttons[triggers[0]])), axis16(value(pad.buttons[triggers[1]])))];
  }

  // Reads every pad and hands over what changed; says whether any is there.
  function poll() {
    var pads = [];
    try { pads = navigator.getGamepads ? navigator.getGamepads() : []; } catch (err) { pads = []; }
    var seen = {};
    for (var i = 0; i < pads.length; i++) {
      var pad = pads[i];
      if (!pad || pad.connected === false) continue;
      seen[pad.index] = true;
      var state = read(pad), key = state.join(',');
      if (last[pad.index] === key) continue;
      if (last[pad.index] === undefined) showHelp();
      if (last[pad.index] === undefined || state[0] !== 0) { if (page.touch) page.touch.hide(); }
      last[pad.index] = key;
      page.test.padStates++;
      page.arrive(5, pad.index, state[0], state[1], state[2]);
    }
    for (var index in last) {
      if (seen[index]) continue;
      delete last[index];
      page.arrive(6, +index, 0);
    }
    return Object.keys(seen).length > 0;
  }

  var helpShown = false;
  function showHelp() {
    var help = document.getElementById('pad-help');
    if (helpShown || !help) return;
    helpShown = true;
    help.hidden = false;
    setTimeout(function () { help.classList.add('gone'); }, 6000);
    setTimeout(function () { help.hidden = true; }, 7000);
  }

  // The browser tells of a pad only once it is there (for most, once a
  // button on it is pressed), so with none the page reads nothing: an
  // animation frame for each read would keep the whole browser awake.
  var polling = false;
  function frame() {
    polling = poll();
    if (polling) requestAnimationFrame(frame);
  }
  function startPolling() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(frame);
  }

  page.addons.push(function () {
    if (!navigator.getGamepads) return;
    window.addEventListener('gamepadconnected', function () {
      if (page.touch) page.touch.hide();
      showHelp();
      if (poll()) startPolling();
    });
    window.addEventListener('gamepaddisconnected', function () { if (poll()) startPolling(); });
    if (poll()) startPolling();
  });
})(Veklija);
