// resource_ids.h -- the numbers of the program's Win32 resources, shared by
// the backend and the generated .rc file (so plain macros, which the
// resource compiler understands). The dialog's controls are numbered in its
// template (platform/ui/mode_dialog_template.h).
#pragma once

#define IDD_MODE_DIALOG 101
#define IDB_DIALOG_PICTURE 104
#define IDI_PROGRAM 32512
