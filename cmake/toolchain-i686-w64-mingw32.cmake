# Cross-building for Windows (i686) with mingw-w64:
#   cmake -S . -B build-win-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
# The win32 thread model: the POSIX one links the static winpthread library,
# which imports functions that Windows XP lacks (GetTickCount64). Its C++
# runtime has no <mutex> or <thread>; the program's threads are the
# platform layer's own Win32 calls.
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-win32)
# SSE2 maths. Windows calls our procedures with the stack aligned to 4
# bytes only; those realign it (WINDOWS_CALLBACK in the Win32 backend).
include(${CMAKE_CURRENT_LIST_DIR}/i686_flags.cmake)
set(CMAKE_C_FLAGS_INIT "${INVTRO_I686_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${INVTRO_I686_FLAGS}")
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
