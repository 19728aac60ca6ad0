#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

struct MessageBoxHooks {
    MsgBoxHandler msgBox;
    EndProgramHandler endProgram;
};

MessageBoxHooks& Hooks()
{
    static MessageBoxHooks hooks;
    return hooks;
}

int ShowRealMessageBox(const MsgBoxRequest& request)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return request.buttons == MbYesNo || request.buttons == MbYesNoCancel ? IdYes : IdOk;
    }
    QMessageBox box(QMessageBox::NoIcon, request.caption, request.text);
    switch (request.buttons) {
    case MbOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MbYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MbYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return IdCancel;
    case QMessageBox::Yes:
        return IdYes;
    case QMessageBox::No:
        return IdNo;
    default:
        return IdOk;
    }
}

}  // namespace

int MsgBox(const QString& text, int buttons, const QString& caption)
{
    const MsgBoxRequest request{text, caption, buttons};
    if (Hooks().msgBox) {
        return Hooks().msgBox(request);
    }
    return ShowRealMessageBox(request);
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler)
{
    return std::exchange(Hooks().msgBox, std::move(handler));
}

void EndProgramNow(int exitCode)
{
    if (Hooks().endProgram) {
        Hooks().endProgram(exitCode);
    }
    std::_Exit(exitCode);
}

EndProgramHandler SetEndProgramHandler(EndProgramHandler handler)
{
    return std::exchange(Hooks().endProgram, std::move(handler));
}

}  // namespace platform
