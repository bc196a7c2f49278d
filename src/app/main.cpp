// main.cpp -- the program: bring up the platform, run the intro. The
// backend's entry point calls IntroMain.
#include "app/application.h"
#include "platform/platform.h"

int IntroMain() {
    if (!platform::Startup()) return 1;
    int exitCode = RunIntro();
    platform::Shutdown();
    return exitCode;
}
