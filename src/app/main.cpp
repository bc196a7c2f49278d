// main.cpp -- entry point: bring up the platform, run the intro.
#include "app/application.h"
#include "platform/platform.h"

int main() {
    if (!platform::Startup()) return 1;
    int exitCode = RunIntro();
    platform::Shutdown();
    return exitCode;
}
