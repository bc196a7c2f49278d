// gl.h -- the OpenGL 1.1 and GLU headers, the same way on every platform.
// It sits with the platform layer, below every module that draws or uploads.
#pragma once

#if defined(_WIN32)
// The Windows GL headers expect these two macros from <windows.h>; define
// them here so that no file outside src/platform/ includes it.
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#endif

#include <GL/gl.h>
#include <GL/glu.h>
