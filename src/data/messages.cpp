// messages.cpp -- the fixed English texts of the program's message boxes.
#include "data/messages.h"

namespace msg {

// Both the pointer and the text are const and have static storage, so any user may keep a pointer
// for the whole run. They get external linkage only because messages.h, included above, declares
// them extern first.
const char* const kProgramTitle = "Korvan 10 Invtro (Vorlane)";

// This caption goes with the three failure texts below, one for each of the three start-up stages
// that Application::InitStage runs.
const char* const kInitCaption = "Initialization Error";
const char* const kVideoInitFailed = "Could not initialize video system!";
const char* const kSoundInitFailed = "Could not initialize sound system!";
const char* const kEffectInitFailed = "Could not initialize effect system!";

const char* const kErrorCaption = "ERROR";
const char* const kShutdownCaption = "SHUTDOWN ERROR";
const char* const kFullscreenCaption = "Tesk GL";
// The embedded line break splits the question over two lines of text.
const char* const kFullscreenQuestion =
    "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";
const char* const kProgramWillClose = "Program Will Now Close.";
const char* const kRegisterClassFailed = "Failed To Register The Window Class.";
const char* const kWindowCreationFailed = "Window Creation Error.";
const char* const kDeviceContextFailed = "Can't Create A GL Device Context.";
const char* const kNoPixelFormat = "Can't Find A Suitable PixelFormat.";
const char* const kSetPixelFormatFailed = "Can't Set The PixelFormat.";
const char* const kCreateContextFailed = "Can't Create A GL Rendering Context.";
const char* const kActivateContextFailed = "Can't Activate The GL Rendering Context.";
const char* const kInitGLFailed = "Initialization Failed.";
// From here down to kUnregisterClassFailed, each text names one release step of the window
// teardown, apart from the creation texts above.
const char* const kReleaseContextFailed = "Release Of DC And RC Failed.";
const char* const kDeleteContextFailed = "Release Rendering Context Failed.";
const char* const kReleaseDeviceContextFailed = "Release Device Context Failed.";
const char* const kDestroyWindowFailed = "Could Not Release hWnd.";
const char* const kUnregisterClassFailed = "Could Not Unregister Class.";

const char* const kTextureLoadCaption = "Could not load this texture!";
const char* const kTextureNotFoundCaption = "Texture not found";

}  // namespace msg
