// The page around the show: the options from the address, the text console,
// the canvas, the sound and the keys; window.corvaxil tells how it goes.
// The show itself runs in corvaxil.js / corvaxil.wasm and calls in through
// Module.page (library.js).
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

  const screen = document.getElementById('screen');
  const textConsole = document.getElementById('console');
  const hint = document.getElementById('hint');

  const state = window.corvaxil = {
    mode: 3, retrace: -1, ended: false, status: null, refused: null, sound: 'none', paused: false,
    soundCrc: null, soundFrames: null, sent: 0, played: 0, underruns: 0, lateUnderruns: 0,
    startMs: null, endMs: null,  // the program's run
  };

  // The address's options, as the command line would have them.
  const args = [];
  const unknown = [];
  const params = new URLSearchParams(location.search);
  for (const [key, value] of params) {
    if (key === 'port') args.push('--port', value);
    else if (key === 'esc-at-tick') args.push('--esc-at-tick', value);
    else if (key === 'start-at') args.push('--start-at', value);
    else if (key === 'trace' && value === '') args.push('--trace', '-');
    else if (key === 'fast' && value === '') args.push('--headless');
    else unknown.push(key);
  }
  const fast = params.has('fast');

  // The text console, shown while the screen is in text mode.
  let text = '';
  function print(s) {
    text += s.replace(/\r/g, '');
    textConsole.textContent = text;
  }

  function modeSet(mode) {
    state.mode = mode;
    const graphics = mode !== 3;
    if (!graphics) {
      text = '';
      textConsole.textContent = '';
    }
    textConsole.style.display = graphics ? 'none' : '';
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

  // The sound: an AudioWorklet, or a ScriptProcessorNode where it can't
  // load; with no Web Audio at all the wall clock stands in for the listener.
  let context = null;
  let output = null;  // the gain that fades the sound for a pause
  let worklet = null;
  let scriptQueue = null;
  const waiting = [];  // chunks made before the sound was ready
  let reportedAt = 0;
  let firstSoundAt = null;

  function report(r) {
    state.played = r.played;
    state.underruns = r.underruns;
    state.lateUnderruns = r.lateUnderruns;
    reportedAt = performance.now();
    wake();
  }

  function openSound() {
    try {
      context = new AudioContext({sampleRate: kRate});
    } catch (e) {
      state.sound = 'clock';
      return;
    }
    output = context.createGain();
    output.connect(context.destination);
    const useScriptProcessor = () => {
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
    context.audioWorklet.addModule('sound.js').then(() => {
      worklet = new AudioWorkletNode(context, 'corvaxil-sound', {numberOfInputs: 0, outputChannelCount: [2]});
      worklet.port.onmessage = (e) => report(e.data);
      worklet.connect(output);
      state.sound = 'worklet';
      flushWaiting();
    }, useScriptProcessor);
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
    if (firstSoundAt === null) firstSoundAt = performance.now();
    state.sent += stereo.length / 2;
    if (context) hand(stereo);
  }

  // A seek: the sound not yet played goes.
  function dropSound() {
    waiting.length = 0;
    if (worklet) worklet.port.postMessage('drop');
    if (scriptQueue) scriptQueue.drop();
    state.sent = playedFrames();
  }

  function startSound() {
    if (context && context.state === 'suspended' && !state.paused) context.resume();
  }

  // A pause stops the sound device after a fade of a few milliseconds; the
  // listener stands still, so the show waits and the picture holds.
  const kFadeSeconds = 0.005;
  function togglePause() {
    if (!context || state.sent === 0 || state.ended) return;
    state.paused = !state.paused;
    if (state.paused) {
      output.gain.setTargetAtTime(0, context.currentTime, kFadeSeconds);
      setTimeout(() => { if (state.paused) context.suspend(); }, 50);
    } else {
      context.resume().then(() => output.gain.setTargetAtTime(1, context.currentTime, kFadeSeconds));
    }
  }

  function playedFrames() {
    const now = performance.now();
    if (!context) return firstSoundAt === null ? 0 : Math.min(state.sent, Math.floor((now - firstSoundAt) * kRate / 1000));
    if (context.state !== 'running') return state.played;
    const ahead = Math.min(kMostExtrapolated, Math.floor((now - reportedAt) * kRate / 1000));
    return Math.min(state.sent, state.played + ahead);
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
    const waitsForSound = context && context.state === 'suspended' && state.sent > 0 && !state.paused;
    hint.style.display = waitsForSound ? 'block' : 'none';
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
    // Only the prompt reads keystrokes; a few are kept for it.
    if (keys.length < kKeptKeys) keys.push(e.key.length === 1 ? e.key.charCodeAt(0) & 0xFF : (kNamedCodes[e.key] || 0));
    if (e.key === 'Escape') scanCodes.push(kEscMake);
    wake();
  });
  addEventListener('keyup', (e) => {
    if (e.key !== 'Escape') return;
    scanCodes.push(kEscBreak);
    wake();
  });
  addEventListener('click', startSound);
  addEventListener('dblclick', toggleFullScreen);
  addEventListener('resize', layOut);

  // The program's complaints name its options; the page names them as the
  // address does.
  function refuse(complaint) {
    const message = complaint.replace(/--(port|esc-at-tick|start-at)\b/g, '?$1');
    state.refused = message;
    console.error(message);
    print(message + '\n');
  }

  function end(status, soundCrc, soundFrames) {
    if (worklet) worklet.port.postMessage('end');
    if (scriptQueue) scriptQueue.ended = true;
    // The listener has had all the sound; let the device's own buffer play out.
    if (context) setTimeout(() => context.suspend(), 500);
    state.soundCrc = soundCrc >>> 0;
    state.soundFrames = soundFrames;
    state.status = status;
    state.endMs = performance.now();
    state.ended = true;
  }

  window.Module = {
    arguments: args,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onAbort: (what) => refuse('corvaxil: the show stopped: ' + what),
    onRuntimeInitialized: () => { state.startMs = performance.now(); },
    page: {
      wait, playedFrames, sound, print, modeSet, refuse, end,
      picture: showPicture,
      takeKey: () => (keys.length > 0 ? keys.shift() : -1),
      takeScanCode: () => (scanCodes.length > 0 ? scanCodes.shift() : -1),
      takeSeekKey: () => (seekKeys.length > 0 ? seekKeys.shift() : -1),
      dropSound,
    },
  };

  layOut();
  if (unknown.length > 0) {
    refuse('corvaxil: the page takes ?port=D, ?trace, ?esc-at-tick=N, ?start-at=T and ?fast, not ?' +
           unknown.join(', ?'));
    return;
  }
  if (!fast) {
    openSound();
    // The sound's reports wake the show; this is for the wall clock with no
    // sound, and for a sound not yet started.
    setInterval(wake, 50);
  }
  const program = document.createElement('script');
  program.src = 'corvaxil.js';
  document.body.appendChild(program);
})();
