// A recording watched in the page as on the desktop: dropped on the page it
// plays from its start; while one plays (a dropped one or the page's
// ?script=), Space pauses and goes on, + and - change the speed (1/4x to
// 16x), Right and Left jump 10 s on and back, Home starts it again, Esc
// ends it (the program ends, as Esc on the title screen ends it). The keys
// go to the machine as their own kind of event (platform/web/page_bindings.h,
// PageEvent::replay_key = 7, numbered as platform/live/replay_control.h's keys);
// the game never sees them. The title of the page shows where the recording
// is, its length and the speed. A file that is not a recording, or a bad
// one, is refused with the lines the desktop gives for it (the shared
// reader's), shown beside the picture (notice.js).
// Veklija.replay.play(text) (window.veklija.replay.play in the page's test
// hooks) is the drop for tests.
(function () {
  'use strict';
  if (Veklija.inWorker) return;
  var keys = { ' ': 0, '+': 1, '=': 1, '-': 2, ArrowRight: 3, ArrowLeft: 4, Home: 5, Escape: 6 };
  var replay = Veklija.replay =
      { active: false, pending: null, taken: null, playing: null, title: '', name: 'recording', refused: null };

  function wake() { if (Veklija.waker) Veklija.waker(1); }

  // A recording's bytes: a dropped file's, or a text (the test hook's) as UTF-8.
  replay.bytesOf = function (recording) {
    if (recording instanceof ArrayBuffer) return new Uint8Array(recording);
    if (ArrayBuffer.isView(recording)) return new Uint8Array(recording.buffer, recording.byteOffset, recording.byteLength);
    return new TextEncoder().encode(String(recording));
  };
  // Its bytes stay here, as they are (a byte-order mark too, which the
  // reader refuses as every machine does); the game reads them a piece at a
  // time. Its name is for the messages (the machine calls every dropped
  // file "recording").
  replay.play = function (recording, name) {
    replay.name = name || 'recording';
    replay.pending = replay.bytesOf(recording);
    wake();
  };
  // The test hooks: window.veklija.replay.play(text), .title, .active.
  Veklija.test.replay = replay;

  // The machine refused it: its lines as the desktop words them, the file's
  // name where the machine says "recording".
  Veklija.recordingRefused = function (lines) {
    var text = lines.split('\n').map(function (line) {
      return line.replace(/^(cannot read )?recording(?=:)/, function (all, cannot) {
        return (cannot || '') + replay.name;
      });
    }).join('\n');
    replay.refused = text;
    if (Veklija.notice) Veklija.notice.show(text);
  };

  // The machine says where the recording is.
  Veklija.replayTitle = function (title) {
    replay.active = true;
    replay.title = document.title = title;
  };

  // Before the page's own key handler (capture, on the window): these keys
  // are the player's controls, not the game's.
  window.addEventListener('keydown', function (e) {
    if (!replay.active || e.ctrlKey || e.altKey || e.metaKey) return;
    var key = keys[e.key];
    if (key === undefined) return;
    e.preventDefault();
    e.stopPropagation();
    if (e.repeat && (key === 0 || key >= 5)) return;
    Veklija.arrive(7, key, 0);
  }, true);

  window.addEventListener('dragover', function (e) { e.preventDefault(); });
  window.addEventListener('drop', function (e) {
    e.preventDefault();
    var file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (file) file.arrayBuffer().then(function (bytes) { replay.play(bytes, file.name); });
  });
})();
