/*
 * Routes message boxes and the program's end through replaceable hooks. A message box goes to the
 * handler first, then to the dialog, and gets a fixed answer when neither is installed.
 */
#include "platform/ui/messagebox.h"

#include <cstdlib>
#include <utility>

namespace platform {
namespace {

struct MessageBoxHooks {
    MsgBoxHandler msgBox;
    MsgBoxDialog dialog = nullptr;
    EndProgramHandler endProgram;
};

// Built on first use, so a hook can be installed even during static initialization.
MessageBoxHooks& Hooks()
{
    static MessageBoxHooks hooks;
    return hooks;
}

}  // namespace

int MsgBox(const QString& text, int buttons, const QString& caption)
{
    const MsgBoxRequest request{text, caption, buttons};
    if (Hooks().msgBox) {
        return Hooks().msgBox(request);
    }
    if (Hooks().dialog != nullptr) {
        return Hooks().dialog(request);
    }
    return UnshownMsgBoxAnswer(request);
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler)
{
    return std::exchange(Hooks().msgBox, std::move(handler));
}

MsgBoxDialog SetMsgBoxDialog(MsgBoxDialog dialog)
{
    return std::exchange(Hooks().dialog, dialog);
}

int UnshownMsgBoxAnswer(const MsgBoxRequest& request)
{
    return request.buttons == MbYesNo || request.buttons == MbYesNoCancel ? IdYes : IdOk;
}

void EndProgramNow(int exitCode)
{
    if (Hooks().endProgram) {
        Hooks().endProgram(exitCode);
    }
    // Skips destructors and atexit functions. It also ends the process if the handler returns, as
    // the function itself must not; a handler that throws never gets here.
    std::_Exit(exitCode);
}

EndProgramHandler SetEndProgramHandler(EndProgramHandler handler)
{
    return std::exchange(Hooks().endProgram, std::move(handler));
}

}  // namespace platform
