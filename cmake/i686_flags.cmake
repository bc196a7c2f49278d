# i686_flags.cmake -- the maths every 32-bit x86 build of the program uses,
# the Windows program (toolchain-i686-w64-mingw32.cmake) and the 32-bit
# Linux build of its portable tests (tests/windows/portable32) alike: SSE2,
# as on x86_64, since x87's extended precision mixes other samples than
# every other build. SSE2 is in every x86 processor since about 2003.
set(INVTRO_I686_FLAGS "-msse2 -mfpmath=sse")
