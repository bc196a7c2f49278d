// win32_local.h -- what the Win32 backend's sources share; only they
// include it.
#pragma once

// On a procedure that Windows calls (window and dialog procedures, thread
// procedures). 32-bit Windows calls them with the stack aligned to 4 bytes,
// while the compiler's SSE2 code keeps 16-byte values on it: the procedure
// realigns the stack on entry. The 64-bit calling convention aligns it
// already.
#if defined(__i386__)
#define WINDOWS_CALLBACK __attribute__((force_align_arg_pointer))
#else
#define WINDOWS_CALLBACK
#endif
