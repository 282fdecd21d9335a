// Where everything stands on the page: the picture, the touch controls and
// the fullscreen button. The picture is always wholly on screen, inside the
// safe area (clear of notches and rounded corners), as the largest 4:3 the
// room beside the controls holds: with touch controls, they take the sides
// when the window is wider than tall (a 4:3 picture leaves both sides free
// on a phone) and the part below the picture when it is upright. Nothing is
// ever laid over the picture, the fullscreen button included: where the
// picture leaves no room for it, it shows only while the pointer moves.

(function (page) {
  'use strict';
  if (page.inWorker) return;
  var W = 640, H = 480;
  var sideAtLeast = 150;   // CSS px for each side's controls, the window wider than tall
  var belowAtLeast = 230;  // CSS px for the controls under the picture, upright

  function rect(x, y, w, h) { return { x: x, y: y, w: Math.max(0, w), h: Math.max(0, h) }; }

  function place(el, r) {
    var s = el.style;
    s.left = r.x + 'px';
    s.top = r.y + 'px';
    s.width = r.w + 'px';
    s.height = r.h + 'px';
  }

  // The largest 4:3 picture the area holds, in device pixels, centred. It
  // is drawn at the smallest whole multiple of 640 x 480 at least that
  // large, with square pixels, and the browser shrinks that smoothly to the
  // final size: a whole multiple is shown exactly, any other size crisply.
  function fitPicture(area, dpr) {
    var availW = Math.floor(area.w * dpr), availH = Math.floor(area.h * dpr);
    var w = Math.min(availW, Math.floor(availH * 4 / 3));
    w -= w % 4;
    w = Math.max(w, 4);
    var h = w * 3 / 4;
    return { x: area.x + Math.floor((availW - w) / 2) / dpr, y: area.y + Math.floor((availH - h) / 2) / dpr,
             w: w / dpr, h: h / dpr, deviceW: w };
  }

  page.layout = function () {
    if (!page.screen) return;
    var dpr = window.devicePixelRatio || 1;
    var safeBox = document.getElementById('safe');
    var s = safeBox ? safeBox.getBoundingClientRect() : null;
    var safe = s && s.width > 0 && s.height > 0 ? rect(s.left, s.top, s.width, s.height)
                                                : rect(0, 0, window.innerWidth, window.innerHeight);
    var touch = page.touch && page.touch.shown();
    var wide = safe.w > safe.h;
    var area = safe;
    if (touch && wide) {
      var side = Math.max(sideAtLeast, (safe.w - safe.h * 4 / 3) / 2);
      area = rect(safe.x + side, safe.y, safe.w - 2 * side, safe.h);
    } else if (touch) {
      var below = Math.max(belowAtLeast, safe.h - safe.w * 3 / 4);
      area = rect(safe.x, safe.y, safe.w, safe.h - below);
    }
    var pic = fitPicture(area, dpr);
    var scale = Math.max(1, Math.ceil(pic.deviceW / W));
    if (page.screen.width !== W * scale) {
      page.screen.width = W * scale;
      page.screen.height = H * scale;
    }
    page.scale = scale;
    place(page.screen, pic);
    page.pictureRect = pic;
    if (touch) {
      // The controls take what the picture leaves, up to its very edge.
      var left, right;
      if (wide) {
        left = rect(safe.x, safe.y, pic.x - safe.x, safe.h);
        right = rect(pic.x + pic.w, safe.y, safe.x + safe.w - pic.x - pic.w, safe.h);
      } else {
        var top = pic.y + pic.h, height = safe.y + safe.h - top;
        left = rect(safe.x, top, safe.w / 2, height);
        right = rect(safe.x + safe.w / 2, top, safe.w / 2, height);
      }
      page.touch.arrange(left, right, wide);
    }
    placeFullscreenButton(pic, safe, touch);
    page.draw();
  };

  // --- the fullscreen button ----------------------------------------------------------

  var awakeTimer = 0;

  function overlaps(a, b) {
    return a.left < b.x + b.w && b.x < a.right && a.top < b.y + b.h && b.y < a.bottom;
  }

  function placeFullscreenButton(pic, safe, touch) {
    var button = document.getElementById('fullscreen');
    if (!button) return;
    var s = button.style;
    button.classList.remove('over-picture');
    if (touch && page.touch.fullscreenSpot) {
      var spot = page.touch.fullscreenSpot(button);
      s.left = spot.x + 'px';
      s.top = spot.y + 'px';
      s.right = s.bottom = 'auto';
    } else {
      s.left = s.top = 'auto';
      s.right = (window.innerWidth - safe.x - safe.w + 8) + 'px';
      s.bottom = (window.innerHeight - safe.y - safe.h + 8) + 'px';
    }
    if (overlaps(button.getBoundingClientRect(), pic)) button.classList.add('over-picture');
  }

  // Over the picture, the button wakes while the mouse moves and fades a
  // couple of seconds after.
  function wakeFullscreenButton(e) {
    if (e.pointerType === 'touch') return;
    var button = document.getElementById('fullscreen');
    if (!button || !button.classList.contains('over-picture')) return;
    button.classList.add('awake');
    clearTimeout(awakeTimer);
    awakeTimer = setTimeout(function () { button.classList.remove('awake'); }, 2000);
  }

  page.addons.push(function () {
    window.addEventListener('pointermove', wakeFullscreenButton, true);
    window.addEventListener('orientationchange', page.layout);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', page.layout);
  });
})(Veklija);
