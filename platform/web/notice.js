// A short message to the player beside the picture, never over it: why a
// dropped file was not played, or that the page came from the server when
// the copy kept on the device would not start. It stands below the picture
// where the window leaves room there; where it leaves none (the picture
// fills the window, or the touch controls take the room below it), the
// picture makes room for it while it shows. It goes at its button, or
// fades after a while.

(function (page) {
  'use strict';
  if (page.inWorker) return;
  var gap = 8;                 // CSS px between the notice and what is beside it
  var reserved = 0;            // CSS px taken from the bottom of the window for it
  var fadeTimer = 0, goneTimer = 0;
  var notice = page.notice = { shown: 0 };

  function box() { return document.getElementById('notice'); }

  // The room the picture leaves for it, once the layout has placed the picture.
  var layout = page.layout;
  page.layout = function () {
    layout();
    place();
  };

  function place() {
    var b = box(), pic = page.pictureRect, safe = document.getElementById('safe');
    if (!b || !safe) return;
    if (!pic) {
      // Before the page is laid out (its module failed to load): at the
      // window's foot, where the picture will not be before it is.
      b.style.left = gap + 'px';
      b.style.top = Math.max(0, window.innerHeight - b.getBoundingClientRect().height - gap) + 'px';
      return;
    }
    if (b.hidden) {
      if (reserved) {
        reserved = 0;
        safe.style.bottom = '';
        layout();
      }
      return;
    }
    var touchBelow = page.touch && page.touch.shown() && window.innerWidth <= window.innerHeight;
    b.style.left = b.style.top = '0px';  // measured at its own width, not squeezed by where it stood
    b.style.maxWidth = Math.max(240, pic.w - 2 * gap) + 'px';
    var height = b.getBoundingClientRect().height + 2 * gap;
    var room = touchBelow ? 0 : window.innerHeight - (pic.y + pic.h);
    if (room < height && reserved < height) {
      reserved = Math.ceil(height);
      safe.style.bottom = 'calc(env(safe-area-inset-bottom, 0px) + ' + reserved + 'px)';
      layout();
      pic = page.pictureRect;
    }
    var top = reserved ? safe.getBoundingClientRect().bottom + gap : pic.y + pic.h + gap;
    var width = b.getBoundingClientRect().width;
    b.style.left = Math.max(gap, pic.x + (pic.w - width) / 2) + 'px';
    b.style.top = top + 'px';
  }

  function hide() {
    clearTimeout(fadeTimer);
    clearTimeout(goneTimer);
    var b = box();
    if (!b || b.hidden) return;
    b.hidden = true;
    b.classList.remove('fading');
    place();
  }
  notice.hide = hide;

  // Shows text (lines apart by newlines) for about `seconds`, longer for more to read.
  notice.show = function (text, seconds) {
    var b = box(), words = document.getElementById('notice-text');
    if (!b || !words) return;
    clearTimeout(fadeTimer);
    clearTimeout(goneTimer);
    words.textContent = text;
    b.classList.remove('fading');
    b.hidden = false;
    notice.shown++;
    place();
    var lasting = (seconds || 10 + Math.min(20, text.length / 20)) * 1000;
    fadeTimer = setTimeout(function () {
      b.classList.add('fading');
      goneTimer = setTimeout(hide, 1000);  // the fade's length (index.html)
    }, lasting);
  };

  page.addons.push(function () {
    var close = document.getElementById('notice-close');
    if (close) close.addEventListener('click', hide);
  });
})(Veklija);
