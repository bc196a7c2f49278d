// web_state.h -- what the browser backend's parts know of the run as a
// whole: was the dialog cancelled, has the show begun, was it Escape.
#pragma once

namespace platform {
namespace web {

void NoteCancelled();
// Escape reached the program during the show.
void NoteEscape();
// Sets the page's state; the state a message box covers comes back after it.
void SetState(const char* state);
const char* State();
// After the program returned: "cancelled", "ended" or "error".
void Finish(int exitCode);

}  // namespace web
}  // namespace platform
