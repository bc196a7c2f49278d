// library_invtro.js -- the page's side of the browser backend: the GL
// canvas, the dialog overlay, keys, full screen, Web Audio and the run's
// state. The C++ side (web_*.cpp) calls the invtro_web_* functions; the page
// (index.html) reads Module.invtro for its lines and its test hooks.

mergeInto(LibraryManager.library, {
  $Invtro__deps: ['$Browser'],
  $Invtro__postset: 'Invtro.init();',
  $Invtro: {
    state: 'loading-page',
    message: '',
    position: {order: 0, row: 0, ms: 0},
    frameTimes: [],     // with test hooks: the song time of every frame of the show
    ended: null,
    held: false,
    keys: [],
    overlayShown: false,
    modeDialog: false,
    fullscreen: null,   // the settled outcome of the request made on "GO!"
    audio: {ctx: null, node: null, rate: 0, ring: 0, bytes: 0, cursor: 0, copied: 0, heard: 0, chunks: [],
            refill: false, rec: null, recFrames: 0},

    init: function() {
      var page = Module['invtroPage'] || {};
      Invtro.page = page;
      Invtro.test = !!page.test;
      Invtro.noAudio = !!page.noAudio;
      Module['invtro'] = Invtro;
      var overlay = page.overlayCanvas;
      if (overlay) {
        overlay.addEventListener('mousedown', function(e) {
          if (e.button != 0 || !Invtro.overlayShown) return;
          Invtro.dragging = true;
          Invtro.dialogMouse(0, e);
          e.preventDefault();
        });
      }
      window.addEventListener('mousemove', function(e) {
        if (Invtro.dragging && Invtro.overlayShown) Invtro.dialogMouse(1, e);
      });
      window.addEventListener('mouseup', function(e) {
        if (e.button != 0 || !Invtro.dragging) return;
        Invtro.dragging = false;
        if (Invtro.overlayShown) Invtro.dialogMouse(2, e);
      });
      window.addEventListener('keydown', function(e) { Invtro.key(e, 1); });
      window.addEventListener('keyup', function(e) { Invtro.key(e, 0); });
    },

    setState: function(state) {
      Invtro.state = state;
      if (Invtro.page.onState) Invtro.page.onState(state);
    },

    // Mouse on the overlay, in its own pixels.
    dialogMouse: function(kind, e) {
      var canvas = Invtro.page.overlayCanvas;
      var r = canvas.getBoundingClientRect();
      var x = Math.floor((e.clientX - r.left) * canvas.width / r.width);
      var y = Math.floor((e.clientY - r.top) * canvas.height / r.height);
      var result = Module['_invtro_ui_mouse'](kind, x, y);
      if (result) Invtro.dialogAnswered(result);
    },

    key: function(e, down) {
      if (Invtro.overlayShown) {
        var result = Module['_invtro_ui_key'](down, e.keyCode, e.shiftKey ? 1 : 0);
        // The dialog keeps Tab, Space and the arrows to itself.
        if ([9, 13, 27, 32, 37, 38, 39, 40].indexOf(e.keyCode) >= 0) e.preventDefault();
        if (result) Invtro.dialogAnswered(result);
        return;
      }
      if (Invtro.state != 'loading' && Invtro.state != 'show') return;
      Invtro.keys.push([down, e.keyCode]);
      if ([27, 32, 37, 38, 39, 40].indexOf(e.keyCode) >= 0) e.preventDefault();
    },

    // Still inside the click or key press that answered: the moment a
    // browser lets a page start sound and go full screen.
    dialogAnswered: function(result) {
      if (!Invtro.modeDialog || result != 1 /* GO! */) return;
      Invtro.unlockAudio();
      Invtro.fullscreen = null;
      if (Module['_invtro_ui_fullscreen_checked']()) {
        var stage = Invtro.page.stage;
        var settle = function(ok) { if (Invtro.fullscreen === 'pending') Invtro.fullscreen = ok ? 1 : 0; };
        Invtro.fullscreen = 'pending';
        try {
          var request = stage.requestFullscreen ? stage.requestFullscreen() : null;
          if (request && request.then) request.then(function() { settle(1); }, function() { settle(0); });
          else settle(!!document.fullscreenElement);
        } catch (err) {
          settle(0);
        }
      }
    },

    // A context made and resumed inside the user's gesture; open() makes
    // another at the program's rate when this one's differs.
    unlockAudio: function() {
      var a = Invtro.audio;
      if (a.ctx) { a.ctx.resume(); return; }
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      try {
        a.ctx = new AC({sampleRate: Invtro.page.audioRate || 44000});
        a.ctx.resume();
      } catch (err) {
        a.ctx = null;
      }
    },

    controlRect: function(id) {
      if (!Invtro.overlayShown) return null;
      var p = Module['_invtro_ui_control_rect'](id);
      if (!p) return null;
      var canvas = Invtro.page.overlayCanvas;
      var r = canvas.getBoundingClientRect();
      var sx = r.width / canvas.width, sy = r.height / canvas.height;
      var q = p >> 2;
      return {x: r.left + HEAP32[q] * sx, y: r.top + HEAP32[q + 1] * sy,
              w: HEAP32[q + 2] * sx, h: HEAP32[q + 3] * sy};
    },

    // The samples the mixer handed to Web Audio from the song's start (the
    // first ten seconds at most), interleaved stereo.
    recordedAudio: function() {
      var a = Invtro.audio;
      if (!a.rec) return new Int16Array(0);
      return a.rec.slice(0, a.recFrames * 2);
    },

    sampleRate: function() {
      return Invtro.audio.rate || 0;
    },

    // Fills one buffer of the audio node from the ring, then lets the
    // program refill what has been heard.
    process: function(e) {
      var a = Invtro.audio;
      var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
      var n = left.length;
      if (!a.bytes) {
        left.fill(0);
        right.fill(0);
        return;
      }
      var frames = a.bytes >> 2, base = a.ring >> 1, cursor = a.cursor;
      var rec = a.rec, recFrames = a.recFrames, recMax = rec ? rec.length >> 1 : 0;
      for (var i = 0; i < n; i++) {
        var l = HEAP16[base + cursor * 2], r = HEAP16[base + cursor * 2 + 1];
        left[i] = l / 32768;
        right[i] = r / 32768;
        if (recFrames < recMax) {
          rec[recFrames * 2] = l;
          rec[recFrames * 2 + 1] = r;
          recFrames++;
        }
        if (++cursor >= frames) cursor = 0;
      }
      a.cursor = cursor;
      a.recFrames = recFrames;
      a.chunks.push({t: e.playbackTime, frame: a.copied / 4, n: n});
      if (a.chunks.length > 256) a.chunks.shift();
      a.copied += n * 4;
      if (a.refill) Module['_invtro_audio_refill']();
    },

    // Bytes of the ring heard so far: each buffer knows when the context
    // plays it; the context's output timestamp says what is at the speaker.
    audiblePosition: function() {
      var a = Invtro.audio;
      if (!a.ctx || !a.bytes || !a.chunks.length) return 0;
      var now = a.ctx.currentTime - (a.ctx.outputLatency || 0);
      if (a.ctx.getOutputTimestamp) {
        var ts = a.ctx.getOutputTimestamp();
        if (ts && ts.performanceTime > 0 && ts.contextTime > 0) {
          now = ts.contextTime + Math.max(0, (performance.now() - ts.performanceTime) / 1000);
          if (now > a.ctx.currentTime) now = a.ctx.currentTime;
        }
      }
      var rate = a.ctx.sampleRate, frame = 0;
      for (var i = a.chunks.length - 1; i >= 0; i--) {
        var c = a.chunks[i];
        if (c.t <= now) {
          frame = c.frame + Math.min(c.n, Math.floor((now - c.t) * rate));
          break;
        }
      }
      // The timestamp is extrapolated between the context's updates and can
      // step back a little; the position never does (the output would take
      // a step back for a whole ring's lap to refill).
      if (!(frame >= a.heard)) frame = a.heard;
      if (frame > a.copied / 4) frame = a.copied / 4;
      a.heard = frame;
      return frame * 4;
    },
  },

  invtro_web_set_state__deps: ['$Invtro'],
  invtro_web_set_state: function(state) {
    Invtro.setState(UTF8ToString(state));
  },

  invtro_web_set_ended__deps: ['$Invtro'],
  invtro_web_set_ended: function(how) {
    var p = Invtro.position;
    Invtro.ended = {how: UTF8ToString(how), position: {order: p.order, row: p.row, ms: p.ms}};
  },

  invtro_web_note_frame__deps: ['$Invtro'],
  invtro_web_note_frame: function(order, row, ms) {
    Invtro.position = {order: order, row: row, ms: ms >>> 0};
    if (Invtro.test) Invtro.frameTimes.push(ms >>> 0);
  },

  invtro_web_set_title: function(title) {
    document.title = UTF8ToString(title);
  },

  invtro_web_set_message__deps: ['$Invtro'],
  invtro_web_set_message: function(text) {
    Invtro.message = UTF8ToString(text);
  },

  invtro_web_wait_frame__deps: ['$Invtro'],
  invtro_web_wait_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      var go = function() {
        if (done || Invtro.held) return false;
        done = true;
        wakeUp();
        return true;
      };
      var frame = function() { if (!go() && !done) requestAnimationFrame(frame); };
      // A hidden page gets no animation frames: a timer keeps the program
      // (and its sound's refill) going, slowly. A visible page waits for
      // them, so that frames are never handed over faster than drawn.
      var late = function() {
        if (done) return;
        if (!document.hidden || !go()) setTimeout(late, 250);
      };
      requestAnimationFrame(frame);
      setTimeout(late, 250);
    });
  },

  invtro_web_wait_fullscreen__deps: ['$Invtro'],
  invtro_web_wait_fullscreen: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var waited = 0;
      var poll = function() {
        if (Invtro.fullscreen !== 'pending' || waited >= 2000) {
          wakeUp(Invtro.fullscreen === 1 ? 1 : 0);
          return;
        }
        waited += 20;
        setTimeout(poll, 20);
      };
      poll();
    });
  },

  invtro_web_show_overlay__deps: ['$Invtro'],
  invtro_web_show_overlay: function(pixels, width, height, caption, modeDialog) {
    var page = Invtro.page, canvas = page.overlayCanvas;
    if (!canvas) return;
    if (canvas.width != width || canvas.height != height) {
      canvas.width = width;
      canvas.height = height;
    }
    var ctx = canvas.getContext('2d');
    var image = ctx.createImageData(width, height);
    var data = image.data, q = pixels >> 2;
    for (var i = 0, n = width * height; i < n; i++) {
      var p = HEAPU32[q + i];
      data[i * 4] = (p >>> 16) & 255;
      data[i * 4 + 1] = (p >>> 8) & 255;
      data[i * 4 + 2] = p & 255;
      data[i * 4 + 3] = 255;
    }
    ctx.putImageData(image, 0, 0);
    if (page.overlayCaption) page.overlayCaption.textContent = UTF8ToString(caption);
    if (page.overlay) page.overlay.hidden = false;
    Invtro.overlayShown = true;
    Invtro.modeDialog = !!modeDialog;
  },

  invtro_web_hide_overlay__deps: ['$Invtro'],
  invtro_web_hide_overlay: function() {
    if (Invtro.page.overlay) Invtro.page.overlay.hidden = true;
    Invtro.overlayShown = false;
    Invtro.dragging = false;
  },

  invtro_web_gl_create__deps: ['$Invtro', '$Browser'],
  invtro_web_gl_create: function(width, height) {
    var canvas = Module['canvas'];
    canvas.width = width;
    canvas.height = height;
    // The desktop program's context: no multisampling, an opaque canvas, a
    // depth buffer; kept after presenting, so a held picture stays readable.
    var ctx = Browser.createContext(canvas, true, true, {antialias: false, alpha: false, depth: true,
                                                         stencil: false, preserveDrawingBuffer: true,
                                                         majorVersion: 1});
    return ctx ? 1 : 0;
  },

  invtro_web_show_pointer: function(show) {
    Module['canvas'].style.cursor = show ? '' : 'none';
  },

  invtro_web_poll_key__deps: ['$Invtro'],
  invtro_web_poll_key: function(down, key) {
    var e = Invtro.keys.shift();
    if (!e) return 0;
    HEAP32[down >> 2] = e[0];
    HEAP32[key >> 2] = e[1];
    return 1;
  },

  invtro_web_audio_open__deps: ['$Invtro'],
  invtro_web_audio_open: function(rate) {
    return Asyncify.handleSleep(function(wakeUp) {
      var a = Invtro.audio;
      // Test mode can play a machine whose audio will not start.
      if (Invtro.test && Invtro.noAudio) {
        if (a.ctx) a.ctx.close();
        a.ctx = null;
        wakeUp(0);
        return;
      }
      var AC = window.AudioContext || window.webkitAudioContext;
      if (a.ctx && a.ctx.sampleRate != rate) {
        a.ctx.close();
        a.ctx = null;
      }
      if (!a.ctx) {
        try {
          a.ctx = AC ? new AC({sampleRate: rate}) : null;
        } catch (err) {
          a.ctx = null;
        }
      }
      if (!a.ctx) {
        wakeUp(0);
        return;
      }
      a.ctx.resume();
      var waited = 0;
      var poll = function() {
        if (a.ctx.state == 'running') {
          a.rate = a.ctx.sampleRate;
          a.node = a.ctx.createScriptProcessor(4096, 0, 2);
          a.node.onaudioprocess = Invtro.process;
          a.node.connect(a.ctx.destination);
          wakeUp(1);
        } else if (waited >= 3000) {
          a.ctx.close();
          a.ctx = null;
          wakeUp(0);
        } else {
          waited += 50;
          setTimeout(poll, 50);
        }
      };
      poll();
    });
  },

  invtro_web_audio_play__deps: ['$Invtro'],
  invtro_web_audio_play: function(ring, bytes) {
    var a = Invtro.audio;
    a.ring = ring;
    a.bytes = bytes;
    a.cursor = 0;
    a.copied = 0;
    a.heard = 0;
    a.chunks = [];
    if (Invtro.test) {
      a.rec = new Int16Array(Math.round(a.rate) * 2 * 10);
      a.recFrames = 0;
    }
  },

  invtro_web_audio_position__deps: ['$Invtro'],
  invtro_web_audio_position: function() {
    return Invtro.audiblePosition();
  },

  invtro_web_audio_stop__deps: ['$Invtro'],
  invtro_web_audio_stop: function() {
    var a = Invtro.audio;
    a.ring = 0;
    a.bytes = 0;
    a.cursor = 0;
    a.copied = 0;
    a.heard = 0;
    a.chunks = [];
  },

  invtro_web_audio_close__deps: ['$Invtro'],
  invtro_web_audio_close: function() {
    var a = Invtro.audio;
    a.bytes = 0;
    a.refill = false;
    if (a.node) {
      a.node.disconnect();
      a.node.onaudioprocess = null;
      a.node = null;
    }
    if (a.ctx) a.ctx.close();
    a.ctx = null;
  },

  invtro_web_audio_refill__deps: ['$Invtro'],
  invtro_web_audio_refill: function(on) {
    Invtro.audio.refill = !!on;
  },
});
