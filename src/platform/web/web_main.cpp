// web_main.cpp -- the entry point of the program in the browser: runs the
// program once, then tells the page how it went.
#include "platform/platform.h"
#include "platform/web/web_local.h"
#include "platform/web/web_state.h"

int main() {
    int exitCode = IntroMain();
    platform::web::Finish(exitCode);
    return exitCode;
}
