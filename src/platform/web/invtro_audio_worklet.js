// invtro_audio_worklet.js -- the page's sound on the audio thread: plays the
// chunks of interleaved 16-bit stereo the page sends through the node's port,
// in order, and tells the page every few buffers how far it has played, so
// that the page can keep the queue filled and knows what is heard. Runs in
// the AudioWorkletGlobalScope (sampleRate and currentTime are its globals).

const REPORT_FRAMES = 1024;

class InvtroOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];      // Int16Arrays, interleaved stereo
    this.offset = 0;      // frames of queue[0] already played
    this.queued = 0;      // frames waiting
    this.generation = -1; // the play the queue belongs to; -1 between plays
    this.played = 0;      // frames played of this play
    this.fed = false;     // the play's first chunk has come
    this.underruns = 0;   // buffers of a fed play that found the queue short
    this.sinceReport = 0;
    this.port.onmessage = (e) => this.receive(e.data);
  }

  receive(m) {
    if (m.type === 'data') {
      if (m.generation !== this.generation) return;
      this.queue.push(m.samples);
      this.fed = true;
      this.queued += m.samples.length >> 1;
      return;
    }
    // 'start' begins a play, 'stop' ends it: both drop what is queued.
    this.generation = m.type === 'start' ? m.generation : -1;
    this.queue = [];
    this.offset = 0;
    this.queued = 0;
    this.played = 0;
    this.fed = false;
    this.underruns = 0;
    this.sinceReport = 0;
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    const n = left.length;
    let i = 0;
    while (i < n && this.queue.length) {
      const s = this.queue[0];
      const frames = s.length >> 1;
      let o = this.offset;
      for (; i < n && o < frames; i++, o++) {
        left[i] = s[o * 2] / 32768;
        right[i] = s[o * 2 + 1] / 32768;
      }
      if (o >= frames) {
        this.queue.shift();
        o = 0;
      }
      this.offset = o;
    }
    left.fill(0, i);
    right.fill(0, i);
    if (this.generation < 0) return true;
    const short = this.fed && i < n;
    if (short) this.underruns++;
    this.played += i;
    this.queued -= i;
    this.sinceReport += n;
    if (this.sinceReport >= REPORT_FRAMES || short) {
      this.sinceReport = 0;
      // `played` frames have been heard by the end of this buffer.
      this.port.postMessage({generation: this.generation, played: this.played, queued: this.queued,
                             time: currentTime + n / sampleRate, underruns: this.underruns});
    }
    return true;
  }
}

registerProcessor('invtro-output', InvtroOutput);
