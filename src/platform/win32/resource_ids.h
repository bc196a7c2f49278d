// resource_ids.h -- the numbers of the program's Win32 resources and of the
// dialog's controls, shared by the backend and the generated .rc file (so
// plain macros, which the resource compiler understands).
#pragma once

#define IDD_MODE_DIALOG 101
#define IDB_DIALOG_PICTURE 104
#define IDC_FULLSCREEN 1000
#define IDC_WINDOWED 1001
#define IDI_PROGRAM 32512
