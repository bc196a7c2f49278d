// messages.h -- every text the program shows the user, in one place.
#pragma once

namespace msg {

// Window and dialog title.
extern const char* const kProgramTitle;

// Start-up stages.
extern const char* const kInitCaption;
extern const char* const kVideoInitFailed;
extern const char* const kSoundInitFailed;
extern const char* const kEffectInitFailed;

// Window creation and teardown.
extern const char* const kErrorCaption;
extern const char* const kShutdownCaption;
extern const char* const kFullscreenCaption;
extern const char* const kFullscreenQuestion;
extern const char* const kProgramWillClose;
extern const char* const kRegisterClassFailed;
extern const char* const kWindowCreationFailed;
extern const char* const kDeviceContextFailed;
extern const char* const kNoPixelFormat;
extern const char* const kSetPixelFormatFailed;
extern const char* const kCreateContextFailed;
extern const char* const kActivateContextFailed;
extern const char* const kInitGLFailed;
extern const char* const kReleaseContextFailed;
extern const char* const kDeleteContextFailed;
extern const char* const kReleaseDeviceContextFailed;
extern const char* const kDestroyWindowFailed;
extern const char* const kUnregisterClassFailed;

// Textures.
extern const char* const kTextureLoadCaption;
extern const char* const kTextureNotFoundCaption;

}  // namespace msg
