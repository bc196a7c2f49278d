// gl.h -- the OpenGL 1.1 and GLU headers, the same way on every platform.
// It sits with the platform layer, below every module that draws or uploads.
#pragma once

#if defined(_WIN32)
// The Windows GL and GLU headers expect these macros from <windows.h>;
// define them here so that no file outside src/platform/ includes it. The
// backend includes <windows.h> first, which defines them the same way.
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#ifndef CALLBACK
#define CALLBACK __stdcall
#endif
#endif

#include <GL/gl.h>
#include <GL/glu.h>

// In the browser, what the GL 1.1 emulation lacks is the program's own.
#if defined(__EMSCRIPTEN__)
#include "platform/web/web_gl.h"
#endif
