// The page around the show: the options from the address, the text console,
// the canvas, the sound and the keys; window.corvaxil tells how it goes.
// The show itself runs in corvaxil.js / corvaxil.wasm and calls in through
// Module.page (library.js). The one-file page carries both inline, in the
// script elements #corvaxil-program and #corvaxil-module (base64).
'use strict';

(function () {
  const kRate = 44100;
  const kWidth = 320;
  const kHeight = 200;
  const kEscMake = 0x01;
  const kEscBreak = 0x81;
  // Between two reports of the sound the played count is extrapolated at
  // most this far, in frames.
  const kMostExtrapolated = 2048;
  // A sound device not running this long after the gesture that starts it
  // never will (Firefox with no output device): the wall clock takes over.
  const kSoundStartMs = 1000;
  // How long a notice stays at the foot of the page.
  const kNoticeMs = 6000;

  const screen = document.getElementById('screen');
  const textScreen = document.getElementById('text');
  const textConsole = document.getElementById('console');
  const hint = document.getElementById('hint');
  const inlineProgram = document.getElementById('corvaxil-program');
  const inlineModule = document.getElementById('corvaxil-module');

  const state = window.corvaxil = {
    mode: 3, retrace: -1, ended: false, status: null, refused: null, failure: null, notice: null,
    asking: false, sound: 'none', paused: false,
    soundCrc: null, soundFrames: null, sent: 0, played: 0, underruns: 0, lateUnderruns: 0,
    startMs: null, endMs: null,  // the program's run
  };

  // The address's options, as the command line would have them. A switch
  // takes no value or 1 (0 leaves it off); a NUL can't reach the program's
  // command line, which would cut the value there.
  const args = [];
  const unknown = [];
  const bad = [];
  const switches = {trace: ['--trace', '-'], fast: ['--headless']};
  const params = new URLSearchParams(location.search);
  let fast = false;
  for (const [key, value] of params) {
    if (value.includes('\0')) bad.push(`?${key} can't hold a NUL character`);
    else if (key === 'port' || key === 'esc-at-tick' || key === 'start-at') args.push('--' + key, value);
    else if (!(key in switches)) unknown.push(key);
    else if (value !== '' && value !== '1' && value !== '0') bad.push(`?${key} takes no value, 1 or 0, not ${value}`);
    else if (value !== '0') {
      args.push(...switches[key]);
      if (key === 'fast') fast = true;
    }
  }

  // The text console, shown while the screen is in text mode. The prompt's
  // lines answer a tap as their digit's key would.
  let text = '';
  function print(s) {
    text += s.replace(/\r/g, '');
    textConsole.replaceChildren();
    for (const line of text.match(/[^\n]*\n?/g)) {
      const choice = /^([0-6])\. \d+\n/.exec(line);
      if (choice === null) {
        textConsole.append(line);
        continue;
      }
      const span = document.createElement('span');
      span.className = 'choice';
      span.dataset.key = choice[1];
      span.textContent = line;
      textConsole.append(span);
    }
    textScreen.scrollTop = textScreen.scrollHeight;
  }

  function setAsking(on) {
    if (state.asking === on) return;
    state.asking = on;
    textScreen.classList.toggle('asking', on);
    textScreen.scrollTop = textScreen.scrollHeight;
  }

  function modeSet(mode) {
    state.mode = mode;
    const graphics = mode !== 3;
    if (!graphics) {
      text = '';
      textConsole.textContent = '';
    }
    textScreen.style.display = graphics ? 'none' : '';
    screen.style.display = graphics ? 'block' : 'none';
    screenContext.fillStyle = '#000';
    screenContext.fillRect(0, 0, screen.width, screen.height);
  }

  // The picture: 320x200 enlarged by whole factors with nearest neighbour,
  // then stretched smoothly the rest of the way to 4:3.
  const picture = document.createElement('canvas');
  picture.width = kWidth;
  picture.height = kHeight;
  const pictureContext = picture.getContext('2d');
  const image = pictureContext.createImageData(kWidth, kHeight);
  const screenContext = screen.getContext('2d');

  function drawPicture() {
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(picture, 0, 0, screen.width, screen.height);
  }

  function layOut() {
    const scale = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.min(innerWidth, Math.floor(innerHeight * 4 / 3)));
    const height = Math.max(1, Math.floor(width * 3 / 4));
    screen.width = kWidth * Math.max(1, Math.floor(width * scale / kWidth));
    screen.height = kHeight * Math.max(1, Math.floor(height * scale / kHeight));
    screen.style.width = width + 'px';
    screen.style.height = height + 'px';
    drawPicture();
  }

  // rgba is null when the picture is the one already shown.
  function showPicture(rgba, retrace) {
    if (rgba) {
      image.data.set(rgba);
      pictureContext.putImageData(image, 0, 0);
      drawPicture();
    }
    state.retrace = retrace;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // A line at the foot of the page for a while: what the page does instead.
  let noticeTimer = null;
  function notice(message) {
    state.notice = message;
    console.warn(message);
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { noticeTimer = null; showHint(); }, kNoticeMs);
    showHint();
  }

  // The sound: an AudioWorklet, or a ScriptProcessorNode where it can't
  // load; with no Web Audio, or a device that never starts, the wall clock
  // stands in for the listener.
  let context = null;
  let output = null;  // the gain that fades the sound for a pause
  let worklet = null;
  let scriptQueue = null;
  const waiting = [];  // chunks made before the sound was ready
  let reportedAt = 0;
  let soundDeadline = null;
  // The wall clock's listener: frames reached, and since when it has run
  // (null while it stands: paused, or before the first sound).
  const wall = {played: 0, since: null};

  function report(r) {
    state.played = r.played;
    state.underruns = r.underruns;
    state.lateUnderruns = r.lateUnderruns;
    reportedAt = performance.now();
    wake();
  }

  function openSound() {
    let opened;
    try {
      opened = new AudioContext({sampleRate: kRate});
    } catch (e) {
      playWithoutSound('This browser has no Web Audio: the show plays without sound.');
      return;
    }
    context = opened;
    // Where the browser says sound may start without a gesture, it should start at once.
    if (navigator.getAutoplayPolicy && navigator.getAutoplayPolicy('audiocontext') === 'allowed') expectSound();
    output = context.createGain();
    output.connect(context.destination);
    const useScriptProcessor = () => {
      if (context !== opened) return;
      scriptQueue = new CorvaxilSoundQueue();
      const node = context.createScriptProcessor(1024, 0, 2);
      node.onaudioprocess = (e) => {
        scriptQueue.fill(e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
        report(scriptQueue.report());
      };
      node.connect(output);
      state.sound = 'script';
      flushWaiting();
    };
    if (!context.audioWorklet) {
      useScriptProcessor();
      return;
    }
    context.audioWorklet.addModule(workletSource()).then(() => {
      if (context !== opened) return;
      worklet = new AudioWorkletNode(context, 'corvaxil-sound', {numberOfInputs: 0, outputChannelCount: [2]});
      worklet.port.onmessage = (e) => report(e.data);
      worklet.connect(output);
      state.sound = 'worklet';
      flushWaiting();
    }, useScriptProcessor);
  }

  // The one-file page has no sound.js to fetch: the worklet's module comes
  // from its own inline copy.
  function workletSource() {
    if (!inlineModule) return 'sound.js';
    const source = document.getElementById('corvaxil-sound').textContent;
    return URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
  }

  // From here on the wall clock paces the show, from where the sound was.
  function playWithoutSound(why) {
    const dropped = context;
    context = worklet = scriptQueue = null;
    waiting.length = 0;
    if (dropped) dropped.close().catch(() => {});
    wall.played = state.played;
    wall.since = state.sent > 0 && !state.paused ? performance.now() : null;
    state.sound = 'clock';
    notice(why);
    wake();
  }

  function hand(stereo) {
    if (worklet) worklet.port.postMessage(stereo, [stereo.buffer]);
    else if (scriptQueue) scriptQueue.push(stereo);
    else waiting.push(stereo);
  }

  function flushWaiting() {
    while (waiting.length > 0) hand(waiting.shift());
  }

  function sound(stereo) {
    if (fast) return;
    state.sent += stereo.length / 2;
    if (state.sound !== 'clock') hand(stereo);
    else if (wall.since === null && !state.paused) wall.since = performance.now();
  }

  // A seek: the sound not yet played goes.
  function dropSound() {
    waiting.length = 0;
    if (worklet) worklet.port.postMessage('drop');
    if (scriptQueue) scriptQueue.drop();
    state.sent = playedFrames();
  }

  // A gesture: the sound device may start now, and has a second to do it.
  function startSound() {
    if (!context || context.state === 'running' || state.paused || state.ended) return;
    context.resume();
    expectSound();
  }

  function expectSound() {
    if (soundDeadline !== null) return;
    soundDeadline = setTimeout(() => {
      soundDeadline = null;
      if (context && context.state !== 'running' && !state.paused && !state.ended) {
        playWithoutSound('The sound did not start here: the show plays without it.');
      }
    }, kSoundStartMs);
  }

  // A pause stops the sound device after a fade of a few milliseconds (or
  // the wall clock); the listener stands still, so the show waits and the
  // picture holds.
  const kFadeSeconds = 0.005;
  function togglePause() {
    if (state.sent === 0 || state.ended) return;
    state.paused = !state.paused;
    if (state.sound === 'clock') {
      playedFrames();
      wall.since = state.paused ? null : performance.now();
    } else if (state.paused) {
      output.gain.setTargetAtTime(0, context.currentTime, kFadeSeconds);
      setTimeout(() => { if (state.paused && context) context.suspend(); }, 50);
    } else {
      context.resume().then(() => output.gain.setTargetAtTime(1, context.currentTime, kFadeSeconds));
    }
    wake();
  }

  function playedFrames() {
    const now = performance.now();
    if (state.sound === 'clock') {
      if (wall.since !== null) {
        wall.played = Math.min(state.sent, wall.played + (now - wall.since) * kRate / 1000);
        wall.since = now;
      }
      return (state.played = Math.floor(wall.played));
    }
    if (!context || context.state !== 'running') return state.played;
    const ahead = Math.min(kMostExtrapolated, Math.floor((now - reportedAt) * kRate / 1000));
    return Math.min(state.sent, state.played + ahead);
  }

  function showHint() {
    const waitsForSound = context && context.state === 'suspended' && state.sent > 0 && !state.paused &&
                          !state.ended;
    const message = noticeTimer !== null ? state.notice : waitsForSound ? 'Press a key or click to start the sound' : '';
    hint.textContent = message;
    hint.style.display = message ? 'block' : 'none';
  }

  // The show's waits: it resumes at the page's next event.
  let resume = null;
  const turn = new MessageChannel();
  turn.port1.onmessage = () => wake();

  function wait(wakeUp) {
    resume = wakeUp;
    if (fast) turn.port2.postMessage(0);
  }

  function wake() {
    showHint();
    if (resume === null) return;
    const go = resume;
    resume = null;
    go();
  }

  // Keys: each keystroke for the key read; Esc's make and release codes for
  // the keyboard port, handed over one a timer tick.
  const keys = [];
  const scanCodes = [];
  const kModifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock']);
  const kNamedCodes = {Enter: 13, Escape: 27, Tab: 9, Backspace: 8};
  // The seek keys, as the browser host numbers them: back, on, the scene
  // before, the scene after, the start.
  const kSeekKeys = {ArrowLeft: 0, ArrowRight: 1, PageUp: 2, ',': 2, PageDown: 3, '.': 3, Home: 4};
  const seekKeys = [];
  const kKeptKeys = 16;

  // A keystroke as the prompt reads it; only the prompt reads them, and a
  // few are kept for it.
  function keystroke(key) {
    startSound();
    if (keys.length < kKeptKeys) keys.push(key.length === 1 ? key.charCodeAt(0) & 0xFF : (kNamedCodes[key] || 0));
    wake();
  }

  function takeKey() {
    setAsking(keys.length === 0);
    return keys.length > 0 ? keys.shift() : -1;
  }

  addEventListener('keydown', (e) => {
    startSound();
    if (e.repeat || kModifiers.has(e.key)) return;
    if (e.key === 'f' || e.key === 'F') toggleFullScreen();
    if (e.key === ' ' && state.mode !== 3) togglePause();
    if (e.key in kSeekKeys && state.mode !== 3 && seekKeys.length < kKeptKeys) {
      seekKeys.push(kSeekKeys[e.key]);
      e.preventDefault();
    }
    // The show can only see Esc while it runs.
    if (e.key === 'Escape' && state.paused) togglePause();
    if (e.key === 'Escape') scanCodes.push(kEscMake);
    keystroke(e.key);
  });
  addEventListener('keyup', (e) => {
    if (e.key !== 'Escape') return;
    scanCodes.push(kEscBreak);
    wake();
  });
  const onChoice = (e) => e.target.closest && e.target.closest('.choice');
  textConsole.addEventListener('click', (e) => {
    const choice = onChoice(e);
    if (choice && state.asking) keystroke(choice.dataset.key);
  });
  addEventListener('click', startSound);
  addEventListener('dblclick', (e) => { if (!onChoice(e)) toggleFullScreen(); });
  addEventListener('resize', layOut);

  // The program's complaints name its options; the page names them as the
  // address does.
  function refuse(complaint) {
    const message = complaint.replace(/--(port|esc-at-tick|start-at)\b/g, '?$1');
    state.refused = message;
    console.error(message);
    print(message + '\n');
  }

  // The page could not run the show at all: it says why, in words.
  function fail(message) {
    if (state.failure !== null || state.ended) return;
    state.failure = message;
    console.error(message);
    if (context) context.suspend();
    textScreen.style.display = '';
    screen.style.display = 'none';
    print('\n' + message + '\n');
  }

  function end(status, soundCrc, soundFrames) {
    if (state.ended) return;
    // The listener has had all the sound; let the device's own buffer play out.
    const playing = context;
    if (playing) setTimeout(() => playing.suspend(), 500);
    state.soundCrc = soundCrc >>> 0;
    state.soundFrames = soundFrames;
    state.status = status;
    state.endMs = performance.now();
    state.ended = true;
    setAsking(false);
    showHint();
  }

  function decodeBase64(base64) {
    const bytes = atob(base64);
    const out = new Uint8Array(bytes.length);
    for (let i = 0; i < bytes.length; ++i) out[i] = bytes.charCodeAt(i);
    return out;
  }

  // The module, compiled while it loads where the server names its type.
  function loadModule() {
    if (inlineModule) return Promise.resolve(decodeBase64(inlineModule.textContent.trim()));
    return fetch('corvaxil.wasm', {credentials: 'same-origin'}).then((response) => {
      if (!response.ok) throw new Error(`corvaxil.wasm: ${response.status} ${response.statusText}`);
      return response;
    });
  }

  function instantiateWasm(imports, done) {
    loadModule().then((got) => {
      if (got instanceof Uint8Array) return WebAssembly.instantiate(got, imports);
      const streams = WebAssembly.instantiateStreaming && got.headers.get('Content-Type') === 'application/wasm';
      return streams ? WebAssembly.instantiateStreaming(got, imports)
                     : got.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
    }).then((compiled) => done(compiled.instance, compiled.module), (e) => fail(loadFailure(e)));
    return {};
  }

  function loadFailure(e) {
    if (location.protocol === 'file:') {
      return 'This browser does not load the show from a file. Serve the folder (scripts/web, or any ' +
             'web server) and open it from there, or open corvaxil.html, the one-file page beside the folder.';
    }
    return 'The show could not be loaded: ' + (e && e.message ? e.message : e) + '.';
  }

  // A fault in the show or the page, thrown in an event or a promise.
  const stopped = (what) => fail('The show stopped: ' + (what && what.message ? what.message : what) + '.');
  addEventListener('error', (e) => stopped(e.error || e.message));
  addEventListener('unhandledrejection', (e) => stopped(e.reason));

  window.Module = {
    arguments: args,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    instantiateWasm,
    onAbort: stopped,
    onRuntimeInitialized: () => { state.startMs = performance.now(); },
    page: {
      wait, playedFrames, sound, print, modeSet, refuse, end, takeKey,
      picture: showPicture,
      takeScanCode: () => (scanCodes.length > 0 ? scanCodes.shift() : -1),
      takeSeekKey: () => (seekKeys.length > 0 ? seekKeys.shift() : -1),
      dropSound,
    },
  };

  layOut();
  if (unknown.length > 0) bad.push('the page takes ?port=D, ?trace, ?esc-at-tick=N, ?start-at=T and ?fast, not ?' +
                                   unknown.join(', ?'));
  if (bad.length > 0) {
    refuse('corvaxil: ' + bad.join('; '));
    end(2, 0, 0);
    return;
  }
  if (typeof WebAssembly !== 'object') {
    fail('This browser has no WebAssembly, which the show needs.');
    return;
  }
  if (!fast) {
    openSound();
    // The sound's reports wake the show; this is for the wall clock, and
    // for a sound not yet started.
    setInterval(wake, 50);
  }
  const program = document.createElement('script');
  if (inlineProgram) program.textContent = inlineProgram.textContent;
  else program.src = 'corvaxil.js';
  program.onerror = () => fail(loadFailure(new Error('corvaxil.js did not load')));
  document.body.appendChild(program);
})();
