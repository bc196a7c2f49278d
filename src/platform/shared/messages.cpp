// messages.cpp -- the message boxes on every backend: the test hook, the
// echo on stderr, then the backend's own box.
#include <cstdio>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {

namespace {

MessageHook gMessageHook = nullptr;

}  // namespace

void SetMessageHook(MessageHook hook) { gMessageHook = hook; }

void ShowMessage(const char* caption, const char* text, MessageIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (gMessageHook) {
        gMessageHook(caption, text, false);
        return;
    }
    bool unused = false;
    if (!backend::ShowBox(caption, text, icon, false, &unused))
        std::fprintf(stderr, "(no message box could be shown)\n");
}

bool AskYesNo(const char* caption, const char* text, MessageIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (gMessageHook) return gMessageHook(caption, text, true);
    bool yes = false;
    if (!backend::ShowBox(caption, text, icon, true, &yes)) {
        std::fprintf(stderr, "(no message box could be shown; answering No)\n");
        return false;
    }
    std::fprintf(stderr, "-> %s\n", yes ? "Yes" : "No");
    return yes;
}

}  // namespace platform
