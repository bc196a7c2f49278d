// web_local.h -- the page's side of the browser backend (library_invtro.js),
// as the backend's sources call it, and what they share; nobody else
// includes it.
#pragma once

#include <cstdint>

extern "C" {

// Page state for the page's own lines and its test hooks: "dialog",
// "loading", "show", "ended", "cancelled", "message", "error".
void invtro_web_set_state(const char* state);
// The show's end: how ("end" or "escape") and the last frame's position.
void invtro_web_set_ended(const char* how);
void invtro_web_set_title(const char* title);

// Waits for the browser's next frame (and while the test hook holds the
// picture); the program's thread of control yields to the page meanwhile.
// 1 once the show has drawn a frame (the page reads the program's frame
// record at each present).
int invtro_web_wait_frame(void);
// Waits until the page's full-screen request (made on "GO!") is settled;
// 1 when the canvas is full screen.
int invtro_web_wait_fullscreen(void);

// The overlay that shows a dialog or message box: 0xAARRGGBB pixels, top
// row first.
void invtro_web_show_overlay(const uint32_t* pixels, int width, int height, const char* caption, int modeDialog);
void invtro_web_hide_overlay(void);
void invtro_web_set_message(const char* text);

// The GL canvas.
int invtro_web_gl_create(int width, int height);
void invtro_web_show_pointer(int show);
// Takes one queued key event: 1 and its fields, or 0 when none waits.
int invtro_web_poll_key(int* down, int* key);

// Web Audio: opens the context at `rate` (waiting for it to run), 0 when
// it will not start.
int invtro_web_audio_open(int rate);
void invtro_web_audio_play(const void* ring, uint32_t bytes);
double invtro_web_audio_position(void);
void invtro_web_audio_stop(void);
void invtro_web_audio_close(void);
void invtro_web_audio_refill(int on);

}
