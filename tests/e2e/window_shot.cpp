// window_shot.cpp -- takes a picture of an X window as a PNG file and,
// optionally, waits until the window shows exactly what the program's
// rasteriser paints for the display-mode dialog or a message box in their
// first state: proof that the pixels are on the screen, not just a window.
//
//   window_shot WINDOW-ID OUT.png
//   window_shot WINDOW-ID OUT.png dialog
//   window_shot WINDOW-ID OUT.png box CAPTION TEXT information|exclamation|stop message|question
//   window_shot --layout      (prints each dialog control's centre, and the size)
//
// Exits 0 when the picture was taken (and matched), 1 otherwise.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/pictures.h"
#include "invtro-frame/png_writer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialog_model.h"

// Last: Xlib's macros (None, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using platform::ui::Canvas;
using platform::ui::DialogModel;

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xFFRRGGBB
};

int maskShift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

bool grab(Display* display, Window window, Shot* shot) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    if (attributes.map_state != IsViewable) return false;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return false;
    shot->width = attributes.width;
    shot->height = attributes.height;
    shot->pixels.assign(static_cast<size_t>(shot->width) * shot->height, 0);
    int rs = maskShift(image->red_mask), gs = maskShift(image->green_mask), bs = maskShift(image->blue_mask);
    for (int y = 0; y < shot->height; y++)
        for (int x = 0; x < shot->width; x++) {
            unsigned long p = XGetPixel(image, x, y);
            uint32_t r = static_cast<uint32_t>((p & image->red_mask) >> rs) & 0xFF;
            uint32_t g = static_cast<uint32_t>((p & image->green_mask) >> gs) & 0xFF;
            uint32_t b = static_cast<uint32_t>((p & image->blue_mask) >> bs) & 0xFF;
            shot->pixels[static_cast<size_t>(y) * shot->width + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    XDestroyImage(image);
    return true;
}

bool writePng(const std::string& path, const Shot& shot) {
    std::vector<uint8_t> rgba;
    for (uint32_t p : shot.pixels) {
        rgba.push_back(static_cast<uint8_t>(p >> 16));
        rgba.push_back(static_cast<uint8_t>(p >> 8));
        rgba.push_back(static_cast<uint8_t>(p));
        rgba.push_back(255);
    }
    return png::WriteRgb(path, rgba.data(), shot.width, shot.height);
}

int differences(const Shot& shot, const Canvas& expected, const platform::ui::Rect& r) {
    int count = 0;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++)
            if (shot.pixels[static_cast<size_t>(y) * shot.width + x] != expected.At(x, y)) count++;
    return count;
}

// Pixels of a region that are text-dark: the region shows lettering.
int inkPixels(const Canvas& canvas, const platform::ui::Rect& r) {
    int count = 0;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++)
            if ((canvas.At(x, y) & 0xFFFFFF) < 0x303030) count++;
    return count;
}

platform::ui::IconKind iconNamed(const std::string& name) {
    if (name == "stop") return platform::ui::IconKind::Stop;
    if (name == "exclamation") return platform::ui::IconKind::Exclamation;
    return platform::ui::IconKind::Information;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 && !(argc == 2 && std::string(argv[1]) == "--layout")) {
        std::fprintf(stderr, "usage: window_shot WINDOW-ID OUT.png [dialog | box CAPTION TEXT ICON message|question]\n");
        return 2;
    }
    if (std::string(argv[1]) == "--layout") {
        // Where a person would click: the centre of each of the dialog's
        // controls, in the dialog's client pixels.
        DialogModel dialog = platform::ui::MakeModeDialog("", kDialogPictureWidth, kDialogPictureHeight);
        for (const platform::ui::Control& c : dialog.controls)
            if (c.id > 0) std::printf("%s %d %d\n", c.text.c_str(), c.rect.x + c.rect.w / 2, c.rect.y + c.rect.h / 2);
        std::printf("size %dx%d\n", dialog.width, dialog.height);
        return 0;
    }
    Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    std::string out = argv[2];
    std::string mode = argc > 3 ? argv[3] : "";

    bool expecting = mode == "dialog" || (mode == "box" && argc == 8);
    DialogModel model;
    std::vector<const char*> regionNames;
    std::vector<platform::ui::Rect> regions;
    if (mode == "dialog") {
        model = platform::ui::MakeModeDialog("", kDialogPictureWidth, kDialogPictureHeight);
        for (int id : {platform::ui::kIdOk, platform::ui::kIdCancel, platform::ui::kIdFullscreen,
                       platform::ui::kIdWindowed}) {
            regionNames.push_back(model.Find(id)->text.c_str());
            regions.push_back(model.Find(id)->rect);
        }
    } else if (expecting) {
        model = platform::ui::MakeMessageBox(argv[4], argv[5], iconNamed(argv[6]), std::string(argv[7]) == "question");
    } else if (!mode.empty()) {
        std::fprintf(stderr, "window_shot: unknown check '%s'\n", mode.c_str());
        return 2;
    }
    Canvas expected(model.width, model.height);
    if (expecting) {
        platform::ui::PaintDialog(model, expected, dialogPixels, dialogPalette, kDialogPictureWidth,
                                  kDialogPictureHeight);
        // The expectation itself must show lettering in every control.
        for (size_t i = 0; i < regions.size(); i++)
            if (inkPixels(expected, regions[i]) < 10) {
                std::fprintf(stderr, "window_shot: the painted '%s' shows no text\n", regionNames[i]);
                return 1;
            }
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_shot: no display\n");
        return 1;
    }
    // The window may still be mapping or painting: look again until it
    // matches, for at most 10 s.
    Shot shot;
    bool taken = false, matched = !expecting;
    for (int attempt = 0; attempt < 200; attempt++) {
        taken = grab(display, window, &shot);
        if (taken && expecting) {
            matched = shot.width == model.width && shot.height == model.height &&
                      differences(shot, expected, {0, 0, model.width, model.height}) == 0;
        }
        if (taken && matched) break;
        usleep(50000);
    }
    XCloseDisplay(display);
    if (!taken) {
        std::fprintf(stderr, "window_shot: window %s cannot be read\n", argv[1]);
        return 1;
    }
    if (!writePng(out, shot)) {
        std::fprintf(stderr, "window_shot: cannot write %s\n", out.c_str());
        return 1;
    }
    if (!matched) {
        std::fprintf(stderr, "window_shot: the window (%d x %d) does not show what was painted (%d x %d)\n",
                     shot.width, shot.height, model.width, model.height);
        if (shot.width == model.width && shot.height == model.height) {
            const platform::ui::Control* picture = nullptr;
            for (const platform::ui::Control& c : model.controls)
                if (c.kind == platform::ui::ControlKind::Picture) picture = &c;
            if (picture) {
                platform::ui::Rect inner{picture->rect.x + 3, picture->rect.y + 3, kDialogPictureWidth,
                                         kDialogPictureHeight};
                std::fprintf(stderr, "  picture: %d pixels differ\n", differences(shot, expected, inner));
            }
            for (size_t i = 0; i < regions.size(); i++)
                std::fprintf(stderr, "  '%s': %d pixels differ\n", regionNames[i], differences(shot, expected, regions[i]));
        }
        return 1;
    }
    std::printf("%s: %d x %d%s\n", out.c_str(), shot.width, shot.height, expecting ? ", as painted" : "");
    return 0;
}
