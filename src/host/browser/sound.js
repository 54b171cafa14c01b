// The show's sound on its way to the speakers: a queue of 16-bit stereo
// chunks read out at the context's 44,100 Hz. The same queue serves the
// AudioWorklet (this file as its module) and, where worklets can't load,
// a ScriptProcessorNode on the page (this file as a plain script).
'use strict';

class CorvaxilSoundQueue {
  constructor() {
    this.chunks = [];
    this.offset = 0;        // samples of chunks[0] already played
    this.played = 0;        // frames played
    // Quanta that ran out of sound after the start, and those after the
    // first second: counted when sound comes after them, since running out
    // after the show's last sound is no fault.
    this.underruns = 0;
    this.lateUnderruns = 0;
    this.dry = 0;
    this.lateDry = 0;
  }

  push(stereo) {
    this.chunks.push(stereo);
    this.underruns += this.dry;
    this.lateUnderruns += this.lateDry;
    this.dry = this.lateDry = 0;
  }

  drop() {
    this.chunks = [];
    this.offset = 0;
  }

  fill(left, right) {
    let i = 0;
    while (i < left.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const n = Math.min(left.length - i, (chunk.length - this.offset) >> 1);
      for (let k = 0; k < n; ++k) {
        left[i + k] = chunk[this.offset + 2 * k] / 32768;
        right[i + k] = chunk[this.offset + 2 * k + 1] / 32768;
      }
      i += n;
      this.offset += 2 * n;
      this.played += n;
      if (this.offset >= chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (i === left.length) return;
    left.fill(0, i);
    right.fill(0, i);
    if (this.played === 0) return;
    ++this.dry;
    if (this.played >= 44100) ++this.lateDry;
  }

  report() { return {played: this.played, underruns: this.underruns, lateUnderruns: this.lateUnderruns}; }
}

if (typeof registerProcessor === 'function') {
  // Reports every fourth quantum (512 frames, 11.6 ms): the page's clock.
  registerProcessor('corvaxil-sound', class extends AudioWorkletProcessor {
    constructor() {
      super();
      this.queue = new CorvaxilSoundQueue();
      this.quanta = 0;
      this.port.onmessage = (e) => {
        if (e.data === 'drop') this.queue.drop();
        else this.queue.push(e.data);
      };
    }

    process(inputs, outputs) {
      const out = outputs[0];
      this.queue.fill(out[0], out[1]);
      if (++this.quanta % 4 === 0) this.port.postMessage(this.queue.report());
      return true;
    }
  });
}
