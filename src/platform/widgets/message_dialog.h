// The message box as a Qt dialog: installed by the program at start
// (platform::SetMsgBoxDialog) in place of the placeholder that shows nothing.
#pragma once

#include "platform/ui/messagebox.h"

namespace platform {

// A modal QMessageBox with the request's buttons; the button pressed. Without
// a QApplication nothing is shown and the placeholder's answer is given.
int ShowMessageDialog(const MsgBoxRequest& request);

}  // namespace platform
