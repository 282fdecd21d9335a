// The functions the wasm side calls (platform/web/page_bindings.h). They
// hand over to the page object: page.js's on the page's own thread, or
// game_worker.js's when the game runs in a worker of its own.

mergeInto(LibraryManager.library, {
  veklija_page_sleep: function (ms) {
    // In a worker the sleep blocks until its time or the page's input; it
    // yields to the worker's own events only when the page has posted it
    // something (an answer below 0).
    if (Veklija.sleepNow && Asyncify.state === Asyncify.State.Normal) {
      var why = Veklija.sleepNow(ms);
      if (why >= 0) return why;
    }
    return Asyncify.handleSleep(function (wakeUp) { Veklija.sleep(ms, wakeUp); });
  },

  veklija_page_hidden: function () { return Veklija.hidden() ? 1 : 0; },

  // Only the rows of the rectangle that changed travel.
  veklija_page_present: function (rgba, x, y, visible, left, top, width, height) {
    var band = HEAPU8.subarray(rgba + top * 640 * 4, rgba + (top + height) * 640 * 4);
    Veklija.present(band, x, y, visible, left, top, width, height);
  },

  veklija_page_take_input: function (fields, arrivedMs) {
    var e = Veklija.takeInput();
    if (!e) return 0;
    HEAP32[fields >> 2] = e[0];
    HEAP32[(fields >> 2) + 1] = e[1];
    HEAP32[(fields >> 2) + 2] = e[2];
    HEAP32[(fields >> 2) + 3] = e[4];
    HEAP32[(fields >> 2) + 4] = e[5];
    HEAPF64[arrivedMs >> 3] = e[3];
    return 1;
  },

  veklija_page_tone: function (atUs, hz) { Veklija.tone(atUs, hz); },

  veklija_page_shot: function (name, rgba) { Veklija.shot(UTF8ToString(name), HEAPU8.slice(rgba, rgba + 640 * 480 * 4)); },

  veklija_page_state: function (name, json) { Veklija.state(UTF8ToString(name), UTF8ToString(json)); },

  veklija_page_script_size: function () { return Veklija.scriptBytes === null ? -1 : Veklija.scriptBytes.length; },

  veklija_page_script_read: function (offset, into, size) {
    var bytes = Veklija.scriptBytes;
    if (bytes === null || offset >= bytes.length) return 0;
    var part = bytes.subarray(offset, Math.min(bytes.length, offset + size));
    HEAPU8.set(part, into);
    return part.length;
  },

  veklija_page_seed: function () { return Veklija.seed; },

  veklija_page_clock: function (virtualMs, framesWaited) { Veklija.clock(virtualMs, framesWaited); },

  veklija_page_wants_dev_log: function () { return Veklija.wantsDevLog ? 1 : 0; },

  veklija_page_dev_log: function (line) { Veklija.devLogLine(UTF8ToString(line)); },

  veklija_page_ended: function (code) { Veklija.end(code); },

  // A dropped recording's bytes stay in the page, read a piece at a time
  // (replay_drop.js): the one taken to be checked, and the one playing.
  veklija_page_take_recording: function () {
    var bytes = Veklija.replay.pending;
    if (bytes === null) return -1;
    Veklija.replay.pending = null;
    Veklija.replay.taken = bytes;
    return bytes.length;
  },

  veklija_page_play_recording: function () {
    Veklija.replay.playing = Veklija.replay.taken;
    Veklija.replay.taken = null;
  },

  veklija_page_recording_read: function (playing, offset, into, size) {
    var bytes = playing ? Veklija.replay.playing : Veklija.replay.taken;
    if (!bytes || offset >= bytes.length) return 0;
    var part = bytes.subarray(offset, Math.min(bytes.length, offset + size));
    HEAPU8.set(part, into);
    return part.length;
  },

  veklija_page_recording_refused: function (lines) { Veklija.recordingRefused(UTF8ToString(lines)); },

  veklija_page_replay_title: function (title) { Veklija.replayTitle(UTF8ToString(title)); }
});
