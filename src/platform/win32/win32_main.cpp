// win32_main.cpp -- the Windows entry point of the program.
#include <windows.h>

#include "platform/platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return IntroMain(); }
