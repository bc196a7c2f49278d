// library_invtro_audio.js -- the page's sound: Web Audio plays the program's
// ring. An AudioWorkletNode (invtro_audio_worklet.js) plays on the audio
// thread from a queue the page keeps at least QUEUE_SECONDS long, sending it
// copies of the ring through the node's message port; a busy page thread
// then leaves no gap. Where the page has no AudioWorklet (a page that is not
// a secure context) a ScriptProcessorNode copies the ring on the page's
// thread instead. The position heard comes from the audio context's clock.

mergeInto(LibraryManager.library, {
  $InvtroAudio: {
    // Frames the worklet's queue holds at least (and a chunk more) before
    // the page sends no more: longer than a page stays busy in practice.
    QUEUE_SECONDS: 0.5,
    CHUNK_FRAMES: 2048,
    ctx: null,
    node: null,
    path: '',          // 'worklet' or 'script'
    rate: 0,
    ring: 0, bytes: 0, // the program's ring in the module's memory
    cursor: 0,         // the next frame of the ring to copy
    copied: 0,         // frames copied out of the ring since play
    heard: 0,          // frames heard, as last reported (never less)
    refill: false,
    generation: 0,     // tells the worklet's reports of this play from older ones
    report: null,      // the worklet's last {played, time, queued}
    chunks: [],        // the script node's buffers: {t, frame, n}
    scriptOrigin: 0,   // when the script node's frame 0 played, less its gaps
    underruns: 0,
    rec: null, recFrames: 0,  // with test hooks: the song's first 10 s as sent

    // A context made and resumed inside the user's gesture; open() makes
    // another at the program's rate when this one's differs.
    unlock: function(rate) {
      var a = InvtroAudio;
      if (a.ctx) { a.ctx.resume(); return; }
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      try {
        a.ctx = new AC({sampleRate: rate});
        a.ctx.resume();
      } catch (err) {
        a.ctx = null;
      }
    },

    // Waits up to 3 s for the context to run; calls done(true) when it does.
    whenRunning: function(done) {
      var a = InvtroAudio, waited = 0;
      a.ctx.resume();
      var poll = function() {
        if (a.ctx.state == 'running') done(true);
        else if (waited >= 3000) done(false);
        else {
          waited += 50;
          setTimeout(poll, 50);
        }
      };
      poll();
    },

    // The worklet's node, or null where the page has none or it will not load.
    makeWorklet: function(url, done) {
      var a = InvtroAudio;
      if (!a.ctx.audioWorklet || !window.AudioWorkletNode || !url) { done(null); return; }
      a.ctx.audioWorklet.addModule(url).then(function() {
        var node = new AudioWorkletNode(a.ctx, 'invtro-output', {numberOfInputs: 0, outputChannelCount: [2]});
        node.port.onmessage = function(e) { InvtroAudio.onReport(e.data); };
        done(node);
      }, function(err) {
        console.warn('invtro: no audio worklet (' + err + '); the page thread feeds the sound');
        done(null);
      });
    },

    makeScriptNode: function() {
      var a = InvtroAudio;
      var node = a.ctx.createScriptProcessor(4096, 0, 2);
      node.onaudioprocess = a.scriptProcess;
      return node;
    },

    // Copies n frames of the ring from the cursor into `out` (interleaved
    // Int16 or two Float32 channels), and the first seconds into the record.
    copyRing: function(n, interleaved, left, right) {
      var a = InvtroAudio;
      var frames = a.bytes >> 2, base = a.ring >> 1, cursor = a.cursor;
      var rec = a.rec, recFrames = a.recFrames, recMax = rec ? rec.length >> 1 : 0;
      for (var i = 0; i < n; i++) {
        var l = HEAP16[base + cursor * 2], r = HEAP16[base + cursor * 2 + 1];
        if (interleaved) {
          interleaved[i * 2] = l;
          interleaved[i * 2 + 1] = r;
        } else {
          left[i] = l / 32768;
          right[i] = r / 32768;
        }
        if (recFrames < recMax) {
          rec[recFrames * 2] = l;
          rec[recFrames * 2 + 1] = r;
          recFrames++;
        }
        if (++cursor >= frames) cursor = 0;
      }
      a.cursor = cursor;
      a.recFrames = recFrames;
      a.copied += n;
    },

    // Plays from the start of `ring` (none when 0): nothing copied or heard
    // yet, and the worklet's reports of an earlier play ignored.
    restart: function(ring, bytes) {
      var a = InvtroAudio;
      a.ring = ring;
      a.bytes = bytes;
      a.cursor = 0;
      a.copied = 0;
      a.heard = 0;
      a.chunks = [];
      a.report = null;
      a.generation++;
    },

    // Tops the worklet's queue up, then lets the program refill what has
    // been heard.
    pump: function() {
      var a = InvtroAudio;
      if (!a.bytes || a.path != 'worklet') return;
      var target = Math.ceil(a.QUEUE_SECONDS * a.rate), sent = false;
      while (a.copied - a.heardFrames() < target) {
        var samples = new Int16Array(a.CHUNK_FRAMES * 2);
        a.copyRing(a.CHUNK_FRAMES, samples);
        a.node.port.postMessage({type: 'data', generation: a.generation, samples: samples}, [samples.buffer]);
        sent = true;
      }
      if (sent && a.refill) Module['_invtro_audio_refill']();
    },

    onReport: function(r) {
      var a = InvtroAudio;
      a.underruns = r.underruns;
      if (r.generation != a.generation) return;
      a.report = r;
      a.pump();
    },

    // The script node's buffer: copies from the ring, then lets the program
    // refill what has been heard. A buffer asked for after it was due to
    // play, or due later than the frames before it fill, is a gap: the
    // audio thread played silence while this thread was busy.
    scriptProcess: function(e) {
      var a = InvtroAudio;
      var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
      var n = left.length;
      if (!a.bytes) {
        left.fill(0);
        right.fill(0);
        return;
      }
      if (!a.chunks.length) {
        a.scriptOrigin = e.playbackTime;
      } else {
        var slip = e.playbackTime - (a.scriptOrigin + a.copied / a.rate);
        if (slip > n / a.rate / 2 || a.ctx.currentTime > e.playbackTime) {
          a.underruns++;
          a.scriptOrigin += Math.max(0, slip);
        }
      }
      a.chunks.push({t: e.playbackTime, frame: a.copied, n: n});
      if (a.chunks.length > 256) a.chunks.shift();
      a.copyRing(n, null, left, right);
      if (a.refill) Module['_invtro_audio_refill']();
    },

    // Frames heard by the context's clock: from what the worklet last said
    // it had played (and when), or from when the script node's buffers
    // play; never more than was sent, never less than before (a step back
    // would make the output wait a whole ring's lap to refill).
    heardFrames: function() {
      var a = InvtroAudio;
      if (!a.ctx || !a.bytes) return 0;
      var now = a.ctx.currentTime, rate = a.ctx.sampleRate, frame = 0;
      if (a.path == 'worklet') {
        var r = a.report;
        if (r) frame = r.played + Math.min(r.queued, Math.max(0, Math.floor((now - r.time) * rate)));
      } else {
        for (var i = a.chunks.length - 1; i >= 0; i--) {
          var c = a.chunks[i];
          if (c.t <= now) {
            frame = c.frame + Math.min(c.n, Math.floor((now - c.t) * rate));
            break;
          }
        }
      }
      if (!(frame >= a.heard)) frame = a.heard;
      if (frame > a.copied) frame = a.copied;
      a.heard = frame;
      return frame;
    },

    // The samples sent to Web Audio from the song's start (the first ten
    // seconds at most), interleaved stereo.
    recorded: function() {
      var a = InvtroAudio;
      return a.rec ? a.rec.slice(0, a.recFrames * 2) : new Int16Array(0);
    },
  },

  invtro_web_audio_open__deps: ['$InvtroAudio', '$Invtro'],
  invtro_web_audio_open: function(rate) {
    return Asyncify.handleSleep(function(wakeUp) {
      var a = InvtroAudio, page = Invtro.page;
      // Test mode can play a machine whose audio will not start.
      if (Invtro.test && Invtro.noAudio) {
        if (a.ctx) a.ctx.close();
        a.ctx = null;
        wakeUp(0);
        return;
      }
      if (a.ctx && a.ctx.sampleRate != rate) {
        a.ctx.close();
        a.ctx = null;
      }
      if (!a.ctx) a.unlock(rate);
      if (!a.ctx) {
        wakeUp(0);
        return;
      }
      var fail = function() {
        a.ctx.close();
        a.ctx = null;
        wakeUp(0);
      };
      a.whenRunning(function(running) {
        if (!running) { fail(); return; }
        a.rate = a.ctx.sampleRate;
        var forceScript = Invtro.test && page.audioPath == 'script';
        a.makeWorklet(forceScript ? null : page.workletUrl, function(node) {
          a.path = node ? 'worklet' : 'script';
          a.node = node || a.makeScriptNode();
          a.node.connect(a.ctx.destination);
          wakeUp(1);
        });
      });
    });
  },

  invtro_web_audio_play__deps: ['$InvtroAudio', '$Invtro'],
  invtro_web_audio_play: function(ring, bytes) {
    var a = InvtroAudio;
    a.restart(ring, bytes);
    if (Invtro.test) {
      a.rec = new Int16Array(Math.round(a.rate) * 2 * 10);
      a.recFrames = 0;
    }
    if (a.path == 'worklet') {
      a.node.port.postMessage({type: 'start', generation: a.generation});
      a.pump();
    }
  },

  invtro_web_audio_position__deps: ['$InvtroAudio'],
  invtro_web_audio_position: function() {
    return InvtroAudio.heardFrames() * 4;
  },

  invtro_web_audio_stop__deps: ['$InvtroAudio'],
  invtro_web_audio_stop: function() {
    var a = InvtroAudio;
    a.restart(0, 0);
    if (a.path == 'worklet' && a.node) a.node.port.postMessage({type: 'stop'});
  },

  invtro_web_audio_close__deps: ['$InvtroAudio'],
  invtro_web_audio_close: function() {
    var a = InvtroAudio;
    a.bytes = 0;
    a.refill = false;
    if (a.node) {
      a.node.disconnect();
      if (a.path == 'worklet') a.node.port.onmessage = null;
      else a.node.onaudioprocess = null;
      a.node = null;
    }
    if (a.ctx) a.ctx.close();
    a.ctx = null;
  },

  invtro_web_audio_refill__deps: ['$InvtroAudio'],
  invtro_web_audio_refill: function(on) {
    InvtroAudio.refill = !!on;
  },
});
