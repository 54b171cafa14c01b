// The browser host's calls into the page: each one hands over to page.js
// (Module.page). corvaxil_page_wait is the one that suspends the show.
mergeInto(LibraryManager.library, {
  corvaxil_page_wait: function () {
    return Asyncify.handleSleep(function (wakeUp) { Module.page.wait(wakeUp); });
  },
  corvaxil_page_now_ms: function () { return performance.now(); },
  corvaxil_page_played_frames: function () { return Module.page.playedFrames(); },
  corvaxil_page_sound: function (stereo, frames) {
    Module.page.sound(HEAP16.slice(stereo >> 1, (stereo >> 1) + 2 * frames));
  },
  corvaxil_page_picture: function (rgba, retrace) {
    Module.page.picture(rgba ? HEAPU8.subarray(rgba, rgba + 320 * 200 * 4) : null, retrace);
  },
  corvaxil_page_print: function (text, length) {
    Module.page.print(String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)));
  },
  corvaxil_page_mode_set: function (mode) { Module.page.modeSet(mode); },
  corvaxil_page_take_key: function () { return Module.page.takeKey(); },
  corvaxil_page_take_scan_code: function () { return Module.page.takeScanCode(); },
  corvaxil_page_take_seek_key: function () { return Module.page.takeSeekKey(); },
  corvaxil_page_drop_sound: function () { Module.page.dropSound(); },
  corvaxil_page_refuse: function (text, length) {
    Module.page.refuse(String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)));
  },
  corvaxil_page_end: function (status, soundCrc, soundFrames) { Module.page.end(status, soundCrc, soundFrames); },
});
