// sdl_main.cpp -- the entry point of the program on SDL2. SDL's own main
// wrapper is not used: the program needs nothing of it.
#include "platform/platform.h"

int main() { return IntroMain(); }
