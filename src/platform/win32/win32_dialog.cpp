// win32_dialog.cpp -- the display-mode dialog (resource 101) and the
// message boxes on Win32.
#include <windows.h>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/ui/dialog_model.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/win32_local.h"

namespace platform {

namespace {

// Runs modally inside DialogBoxParamA; the flag's address arrives with WM_INITDIALOG and is kept
// in a static, because WM_COMMAND comes later with no such parameter.
WINDOWS_CALLBACK INT_PTR CALLBACK ModeDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    static uint8_t* fullscreen = nullptr;
    switch (message) {
    case WM_INITDIALOG: {
        // Raised to topmost here and set back to not topmost below, so the dialog comes up above
        // the windows already open without staying above later ones.
        SetWindowPos(hDlg, HWND_TOPMOST, 0, 0, 1, 1, SWP_NOSIZE | SWP_NOMOVE);
        fullscreen = reinterpret_cast<uint8_t*>(lParam);
        // Fullscreen starts checked, so OK pressed without a change gives full screen.
        SendDlgItemMessageA(hDlg, ui::kIdFullscreen, BM_SETCHECK, BST_CHECKED, 0);
        RECT rect;
        GetWindowRect(hDlg, &rect);
        int x = (GetSystemMetrics(SM_CXSCREEN) - rect.right) / 2;
        int y = (GetSystemMetrics(SM_CYSCREEN) - rect.bottom) / 2;
        SetWindowPos(hDlg, HWND_NOTOPMOST, x, y, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // "Windowed" is never asked: it only unchecks "Fullscreen".
            bool checked = SendDlgItemMessageA(hDlg, ui::kIdFullscreen, BM_GETCHECK, 0, 0) == BST_CHECKED;
            // The flag is written only on OK; Cancel leaves it at the caller's 0.
            if (fullscreen) *fullscreen = checked ? 1 : 0;
            EndDialog(hDlg, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, IDCANCEL);
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// A value outside the three listed falls through to the information icon.
UINT iconFlag(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Exclamation: return MB_ICONEXCLAMATION;
    case MessageIcon::Stop: return MB_ICONSTOP;
    case MessageIcon::Information: return MB_ICONINFORMATION;
    }
    return MB_ICONINFORMATION;
}

}  // namespace

namespace backend {

bool ShowBox(const char* caption, const char* text, MessageIcon icon, bool question, bool* yes) {
    // For an MB_OK box the answer is IDOK, so *yes comes back false.
    int answer = MessageBoxA(nullptr, text, caption, (question ? MB_YESNO : MB_OK) | iconFlag(icon));
    // 0 means the box could not be shown; *yes is then left untouched, so callers must read it
    // only after a true return.
    if (answer == 0) return false;
    *yes = answer == IDYES;
    return true;
}

}  // namespace backend

ModeChoice ShowModeDialog(const char* /*title: the resource has it*/) {
    uint8_t fullscreen = 0;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MODE_DIALOG), nullptr,
                                     ModeDialogProc, reinterpret_cast<LPARAM>(&fullscreen));
    // Only IDCANCEL cancels.
    if (result == IDCANCEL) return ModeChoice::Cancel;
    // Anything else goes on; a dialog that could not be shown leaves the
    // flag clear, so the window opens windowed.
    return fullscreen ? ModeChoice::Fullscreen : ModeChoice::Windowed;
}

}  // namespace platform
