// message_box.h -- for the backends that draw their message boxes
// themselves: the box's icon for the program's message icon.
#pragma once

#include "platform/platform.h"
#include "platform/ui/dialog_model.h"

namespace platform {

inline ui::IconKind MessageBoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Stop: return ui::IconKind::Stop;
    case MessageIcon::Exclamation: return ui::IconKind::Exclamation;
    case MessageIcon::Information: return ui::IconKind::Information;
    }
    return ui::IconKind::Information;
}

}  // namespace platform
