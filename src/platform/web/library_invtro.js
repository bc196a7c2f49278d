// library_invtro.js -- the page's side of the browser backend: the GL
// canvas, the dialog overlay, mouse, touch and keys, full screen, the frames
// and the run's state (the sound is library_invtro_audio.js). The C++ side
// (web_*.cpp) calls the invtro_web_* functions; the page (index.html) reads
// Module.invtro for its lines and its test hooks.

mergeInto(LibraryManager.library, {
  $Invtro__deps: ['$Browser', '$InvtroAudio'],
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
    frames: 0,          // the show's frames presented, by the program's frame record

    init: function() {
      var page = Module['invtroPage'] || {};
      Invtro.page = page;
      Invtro.test = !!page.test;
      Invtro.noAudio = !!page.noAudio;
      Invtro.audio = InvtroAudio;
      Module['invtro'] = Invtro;
      var overlay = page.overlayCanvas;
      if (overlay) {
        overlay.addEventListener('mousedown', function(e) {
          if (e.button != 0 || !Invtro.overlayShown) return;
          Invtro.dragging = true;
          Invtro.dialogMouse(0, e);
          e.preventDefault();
        });
        // A finger is the left button. Its end answers inside the touch, so
        // that "GO!" may still start sound and full screen; preventDefault
        // keeps the browser from pressing once more with a mouse of its own.
        var touch = function(kind) {
          return function(e) {
            var t = e.changedTouches[0];
            if (!t || !Invtro.overlayShown || (kind != 0 && !Invtro.dragging)) return;
            Invtro.dragging = kind != 2;
            Invtro.dialogMouse(kind, t);
            e.preventDefault();
          };
        };
        overlay.addEventListener('touchstart', touch(0), {passive: false});
        overlay.addEventListener('touchmove', touch(1), {passive: false});
        overlay.addEventListener('touchend', touch(2), {passive: false});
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
      InvtroAudio.unlock(Invtro.page.audioRate || 44000);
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

    // Reads the program's record of the frame about to be presented: a new
    // count is a new frame of the show. True once the show has drawn one.
    noteFrame: function() {
      var q = Module['_invtro_frame_record']() >> 2;
      var frames = HEAPU32[q];
      if (frames != Invtro.frames) {
        Invtro.frames = frames;
        var position = HEAPU32[q + 1], ms = HEAPU32[q + 2];
        Invtro.position = {order: position >>> 16, row: position & 0xFFFF, ms: ms};
        if (Invtro.test && frames) Invtro.frameTimes.push(ms);
      }
      return frames > 0;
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

  invtro_web_set_title: function(title) {
    document.title = UTF8ToString(title);
  },

  invtro_web_set_message__deps: ['$Invtro'],
  invtro_web_set_message: function(text) {
    Invtro.message = UTF8ToString(text);
  },

  invtro_web_wait_frame__deps: ['$Invtro'],
  invtro_web_wait_frame: function() {
    var showing = Invtro.noteFrame() ? 1 : 0;
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      var go = function() {
        if (done || Invtro.held) return false;
        done = true;
        wakeUp(showing);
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
});
