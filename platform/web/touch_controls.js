// The touch controls: an eight-way d-pad (the arrows, chosen by the angle
// from its centre, a thumb free to slide between them, a held direction
// repeating as a held key does), a large Enter and the keys Tab (pause),
// Esc, I, O, S, D and L. Each control is an element whose data-key holds
// the key it sends, in the headless script's names. They show on touch
// screens only, give way when a keyboard key is pressed or a pad connects,
// and come back at the next touch. Touches on the picture stay the mouse.

(function (page) {
  'use strict';
  if (page.inWorker) return;
  var K = veklijaDosKeys;
  // The keys by their script names: [code, extended]. Letters go as typed, in lower case.
  var keys = {
    Up: [K.up, 1], Down: [K.down, 1], Left: [K.left, 1], Right: [K.right, 1], Enter: [K.enter, 0],
    Tab: [K.tab, 0], Esc: [K.esc, 0], I: [105, 0], O: [111, 0], S: [115, 0], D: [100, 0], L: [108, 0]
  };
  // The d-pad's eight ways, counter-clockwise from the right (y grows downwards).
  var ways = [['Right'], ['Up', 'Right'], ['Up'], ['Up', 'Left'], ['Left'], ['Down', 'Left'], ['Down'], ['Down', 'Right']];
  var deadZone = 0.2;                       // of the d-pad's radius: the centre sends nothing
  var repeatDelayMs = 500, repeatEveryMs = 33;  // the desktop's defaults for a held key

  var touch = {
    visible: false,
    held: [],        // the d-pad's keys now held
    repeatTimer: 0,
    dpadPointer: null
  };
  page.touch = touch;

  touch.coarse = function () {
    return (window.matchMedia && matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0;
  };
  touch.shown = function () { return touch.visible; };

  function setVisible(on) {
    if (on === touch.visible) return;
    touch.visible = on;
    var box = document.getElementById('touch');
    if (box) box.hidden = !on;
    if (!on) letGoDpad();
    page.layout();
  }
  touch.hide = function () { setVisible(false); };
  touch.show = function () { setVisible(true); };

  function send(name) {
    var key = keys[name];
    page.test.keys.push(key);
    page.arrive(key[1] ? 2 : 1, key[0], 0);
  }

  // --- where the controls stand (page_layout.js hands over the room) ---------------

  touch.arrange = function (left, right, wide) {
    var l = document.getElementById('touch-left'), r = document.getElementById('touch-right');
    var dpad = document.getElementById('dpad'), grid = document.getElementById('keys');
    if (!l || !r || !dpad || !grid) return;
    [[l, left], [r, right]].forEach(function (pair) {
      var s = pair[0].style, box = pair[1];
      s.left = box.x + 'px'; s.top = box.y + 'px'; s.width = box.w + 'px'; s.height = box.h + 'px';
    });
    var margin = 8, button = 44;  // room kept for the fullscreen button under the d-pad
    var size = Math.floor(Math.max(0, Math.min(left.w - 2 * margin, left.h - 2 * margin - 2 * button, 220)));
    dpad.style.width = dpad.style.height = size + 'px';
    var gridW = Math.floor(Math.max(0, Math.min(right.w - 2 * margin, 260)));
    grid.style.width = gridW + 'px';
    var rows = 5, gap = 6;
    var keyH = Math.floor(Math.max(0, Math.min(56, (right.h - 2 * margin - (rows - 1) * gap) / (rows + 0.5))));
    Array.prototype.forEach.call(grid.children, function (k) {
      k.style.minHeight = (k.getAttribute('data-key') === 'Enter' ? Math.floor(keyH * 1.5) : keyH) + 'px';
    });
    touch.leftBox = left;
  };

  // The fullscreen button goes under the d-pad, in the controls' own room.
  touch.fullscreenSpot = function (button) {
    var box = touch.leftBox, r = button.getBoundingClientRect();
    return { x: box.x + (box.w - r.width) / 2, y: box.y + box.h - r.height - 8 };
  };

  // --- the d-pad ----------------------------------------------------------------------

  function wayAt(e) {
    var r = document.getElementById('dpad').getBoundingClientRect();
    var dx = e.clientX - (r.left + r.width / 2), dy = e.clientY - (r.top + r.height / 2);
    if (Math.hypot(dx, dy) < deadZone * r.width / 2) return [];
    var sector = Math.round(Math.atan2(-dy, dx) / (Math.PI / 4));
    return ways[(sector + 8) % 8];
  }

  function holdDpad(now) {
    var before = touch.held;
    touch.held = now;
    var added = now.filter(function (k) { return before.indexOf(k) < 0; });
    added.forEach(send);
    Array.prototype.forEach.call(document.querySelectorAll('#dpad .arrow'), function (a) {
      a.classList.toggle('on', now.indexOf(a.getAttribute('data-key')) >= 0);
    });
    if (added.length === 0 && now.length === before.length) return;
    // A new way pressed starts the repeat afresh, as a newly pressed key does.
    clearTimeout(touch.repeatTimer);
    if (now.length === 0) return;
    touch.repeatTimer = setTimeout(function repeat() {
      touch.held.forEach(send);
      touch.repeatTimer = setTimeout(repeat, repeatEveryMs);
    }, repeatDelayMs);
  }

  function letGoDpad() {
    touch.dpadPointer = null;
    holdDpad([]);
  }

  function onDpad(e) {
    e.preventDefault();
    e.stopPropagation();
    if (e.type === 'pointerdown') {
      page.unlockAudio();
      touch.dpadPointer = e.pointerId;
      if (e.target.setPointerCapture) try { e.target.setPointerCapture(e.pointerId); } catch (err) {}
    }
    if (e.pointerId !== touch.dpadPointer) return;
    if (e.type === 'pointerup' || e.type === 'pointercancel') { letGoDpad(); return; }
    holdDpad(wayAt(e));
  }

  // --- the keys -----------------------------------------------------------------------

  function onKey(e) {
    e.preventDefault();
    e.stopPropagation();
    var el = e.currentTarget;
    if (e.type === 'pointerdown') {
      page.unlockAudio();
      el.classList.add('on');
      send(el.getAttribute('data-key'));
    } else if (e.type !== 'pointermove') {
      el.classList.remove('on');
    }
  }

  page.addons.push(function () {
    var dpad = document.getElementById('dpad');
    if (!dpad) return;
    ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'].forEach(function (type) {
      dpad.addEventListener(type, onDpad);
      Array.prototype.forEach.call(document.querySelectorAll('#keys .key'), function (k) {
        k.addEventListener(type, onKey);
      });
    });
    document.getElementById('touch').addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // Any touch brings the controls back once it has ended (the picture
    // then makes room, and must not move under a finger still down); a
    // touch screen shows them from the start.
    window.addEventListener('pointerup', function (e) {
      if (e.pointerType === 'touch' && !touch.visible) setTimeout(touch.show, 0);
    }, true);
    window.addEventListener('blur', letGoDpad);
    if (window.matchMedia && matchMedia('(pointer: coarse)').matches) touch.show();
  });
})(Veklija);
