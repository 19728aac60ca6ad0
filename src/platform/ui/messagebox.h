// The system message box and the end of the program, each one function that
// tests can answer or intercept: nothing in a test blocks on a dialog. The
// dialog itself is Qt Widgets, which the engine does not link: the program
// installs it at start (platform/widgets/message_dialog.h).
#pragma once

#include <QString>
#include <functional>

namespace platform {

// Buttons and results keep the classic numeric codes that stored settings
// and callers compare against.
enum MsgBoxButtons : int {
    MbOk = 0,
    MbOkCancel = 1,
    MbYesNoCancel = 3,
    MbYesNo = 4,
};
enum MsgBoxResult : int {
    IdOk = 1,
    IdCancel = 2,
    IdYes = 6,
    IdNo = 7,
};

struct MsgBoxRequest {
    QString text;
    QString caption;
    int buttons = MbOk;
};

// Shows a modal message box and returns the button pressed: the handler's
// answer when one is installed, else the installed dialog's.
int MsgBox(const QString& text, int buttons, const QString& caption);

using MsgBoxHandler = std::function<int(const MsgBoxRequest&)>;
// Installs a handler that answers every message box; an empty handler
// restores the dialog. Returns the handler it replaces.
MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);

// The dialog that shows a message box and returns the button pressed. A
// null dialog restores the placeholder. Returns the dialog it replaces.
using MsgBoxDialog = int (*)(const MsgBoxRequest&);
MsgBoxDialog SetMsgBoxDialog(MsgBoxDialog dialog);
// The placeholder dialog: shows nothing and answers Yes to a question, OK
// otherwise.
int UnshownMsgBoxAnswer(const MsgBoxRequest& request);

// Ends the program at once: no further event handler and no orderly shutdown.
// Table writes are committed as they happen, so nothing is lost.
[[noreturn]] void EndProgramNow(int exitCode);

// Tests install a handler that throws, so a fatal path can be followed to its
// end without ending the test program. The handler must not return.
using EndProgramHandler = std::function<void(int exitCode)>;
EndProgramHandler SetEndProgramHandler(EndProgramHandler handler);

}  // namespace platform
