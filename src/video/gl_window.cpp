// gl_window.cpp -- window creation and teardown step by step, projection, swap.
#include "video/gl_window.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "data/messages.h"
#include "data/pictures.h"
#include "text/bitmap_font.h"
#include "textures/texture_manager.h"
#include "platform/gl.h"
#include "video/loading_screen.h"

// Set by the constructor and cleared by the destructor only while it still points at this window,
// so deleting an older window does not clear a newer one's pointer.
GLWindow* gGLWindow = nullptr;

namespace {

// The copy includes the terminator and is freed with std::free by SetTitle and the destructor;
// null is returned when malloc fails.
char* copyString(const char* s) {
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

void creationError(const char* text) {
    platform::ShowMessage(msg::kErrorCaption, text, platform::MessageIcon::Exclamation);
}

void shutdownError(const char* text) {
    platform::ShowMessage(msg::kShutdownCaption, text, platform::MessageIcon::Information);
}

}  // namespace

// killed starts at 1, so neither the destructor nor Create calls Kill on a window that was never
// opened. perspective starts at 1, so the first BeginOrtho2D really switches.
GLWindow::GLWindow(WindowEventHandler handler)
    : colorBits(0),
      fullscreen(0),
      killed(1),
      wndProc(handler),
      loadingScreen(nullptr),
      hRC(nullptr),
      classRegistered(false),
      hWnd(nullptr),
      textures(nullptr),
      active(1),
      perspective(1),
      width(0),
      height(0),
      title(copyString(msg::kProgramTitle)),
      hDC(nullptr),
      fontStorage(nullptr),
      clientWidth(0),
      clientHeight(0) {
    gGLWindow = this;
    textures = new TextureManager();
    loadingScreen = new LoadingScreen();
    fontStorage = new BitmapFont();
}

// Kill runs only after a Create that succeeded; a Create that failed has already run Kill through
// abandonCreate.
GLWindow::~GLWindow() {
    delete loadingScreen;
    std::free(title);
    if (!killed) Kill();
    delete textures;
    delete fontStorage;
    if (gGLWindow == this) gGLWindow = nullptr;
}

// A null title keeps the current one, which is how Create(..., nullptr) keeps the program title.
void GLWindow::SetTitle(const char* newTitle) {
    if (!newTitle) return;
    std::free(title);
    title = copyString(newTitle);
    if (hWnd) platform::SetWindowTitle(hWnd, title);
}

// width and height are narrowed to 16 bits. BeginOrtho2D uses them for its pixel space, while
// Resize keeps its own client size.
bool GLWindow::Create(int w, int h, int bits, bool fs, const char* newTitle) {
    assert(w > 0 && h > 0 && bits > 0);
    if (!killed) Kill();

    height = static_cast<uint16_t>(h);
    colorBits = static_cast<uint8_t>(bits);
    width = static_cast<uint16_t>(w);
    fullscreen = fs ? 1 : 0;
    SetTitle(newTitle);

    // Nothing has been made yet, so there is nothing to take down.
    if (!platform::RegisterWindowClass()) {
        creationError(msg::kRegisterClassFailed);
        return false;
    }
    classRegistered = true;

    bool popup = false;
    // If the display mode cannot be changed and the user answers yes, an ordinary framed window is
    // made instead of a popup.
    if (fullscreen) {
        if (platform::ChangeDisplayMode(w, h, bits)) {
            popup = true;
            platform::ShowPointer(false);
        } else if (!platform::AskYesNo(msg::kFullscreenCaption, msg::kFullscreenQuestion,
                                       platform::MessageIcon::Exclamation)) {
            platform::ShowMessage(msg::kErrorCaption, msg::kProgramWillClose, platform::MessageIcon::Stop);
            return false;
        }
    }

    // From here each failed step goes through abandonCreate. Kill checks every handle for null, so
    // only what exists is released.
    hWnd = platform::CreateMainWindow(title, w, h, popup);
    if (!hWnd) return abandonCreate(msg::kWindowCreationFailed);
    platform::SetWindowIcon(hWnd, iconPixels, kIconSize, kIconSize);
    hDC = platform::GetDeviceContext(hWnd);
    if (!hDC) return abandonCreate(msg::kDeviceContextFailed);
    int format = platform::ChooseGLPixelFormat(hDC, bits, 16);
    if (format == 0) return abandonCreate(msg::kNoPixelFormat);
    if (!platform::SetGLPixelFormat(hDC, format)) return abandonCreate(msg::kSetPixelFormatFailed);
    hRC = platform::CreateContext(hDC);
    if (!hRC) return abandonCreate(msg::kCreateContextFailed);
    if (!platform::MakeCurrent(hDC, hRC)) return abandonCreate(msg::kActivateContextFailed);
    platform::SetSwapInterval(1);
    platform::ShowMainWindow(hWnd);
    // The loading screen's matrices are not pushed yet, so this sets both the viewport and the
    // projection for the requested size.
    Resize(w, h);
    if (!InitGL()) return abandonCreate(msg::kInitGLFailed);
    // The window counts as live only once every step has succeeded.
    killed = 0;
    return true;
}

// A creation step failed: what was made is taken down, then the step's
// message is shown.
bool GLWindow::abandonCreate(const char* message) {
    Kill();
    creationError(message);
    return false;
}

// The loading screen pushes its matrices before the texture table opens, so a Resize during
// loading changes only the viewport.
bool GLWindow::InitVideo() {
    loadingScreen->Init();
    return textures->Init();
}

// Order matters here: at progress 1000, Draw pops the loading matrices first, so the Resize that
// follows sets the projection again.
bool GLWindow::LoadStep() {
    uint32_t progress = textures->LoadStep();
    loadingScreen->Draw(progress);
    // The projection popped back is the one of before loading; the window
    // may have changed size since (Resize left the loading matrices alone).
    if (progress == 1000) Resize(clientWidth, clientHeight);
    Swap();
    return progress == 1000;
}

// Resources are released in the reverse order of creation, and the context is made not current
// before it is deleted. Each handle is nulled and the class flag cleared, so a later call releases
// none of them twice.
void GLWindow::Kill() {
    if (fullscreen) {
        platform::RestoreDisplayMode();
        platform::ShowPointer(true);
    }
    if (hRC) {
        if (!platform::MakeCurrent(nullptr, nullptr)) shutdownError(msg::kReleaseContextFailed);
        if (!platform::DeleteContext(hRC)) shutdownError(msg::kDeleteContextFailed);
        hRC = nullptr;
    }
    if (hDC) {
        if (!platform::ReleaseDeviceContext(hWnd, hDC)) shutdownError(msg::kReleaseDeviceContextFailed);
        hDC = nullptr;
    }
    if (hWnd) {
        if (!platform::DestroyMainWindow(hWnd)) shutdownError(msg::kDestroyWindowFailed);
        hWnd = nullptr;
    }
    if (classRegistered) {
        if (!platform::UnregisterWindowClass()) shutdownError(msg::kUnregisterClassFailed);
        classRegistered = false;
    }
    killed = 1;
}

// Only the low 16 bits are kept, so 70000 becomes 4464. A height of 0 becomes 1 to keep the aspect
// ratio finite: a Size event of 320 x 0 gives a 320 x 1 viewport. The client size is stored before
// the early return so that LoadStep can apply it after loading.
void GLWindow::Resize(int w, int h) {
    w &= 0xFFFF;
    h &= 0xFFFF;
    if (h == 0) h = 1;
    clientWidth = w;
    clientHeight = h;
    glViewport(0, 0, w, h);
    if (loadingScreen && loadingScreen->MatricesPushed()) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(w) / static_cast<double>(h), static_cast<double>(0.1f), 500.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool GLWindow::InitGL() {
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    return true;
}

// Without a device context, for example after Kill, nothing is swapped.
void GLWindow::Swap() {
    if (hDC) platform::SwapGLBuffers(hDC);
}

// The perspective flag makes repeated calls no-ops, which keeps the pushes and pops balanced.
// Passing height as bottom and 0 as top puts y = 0 at the top edge.
void GLWindow::BeginOrtho2D() {
    if (!perspective) return;
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    perspective = 0;
}

// The depth test is re-enabled unconditionally, because BeginOrtho2D turned it off.
void GLWindow::EndOrtho2D() {
    if (perspective) return;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    perspective = 1;
}
