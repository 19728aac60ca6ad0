/*
 * Translates a message request into a blocking QMessageBox and its button back into the request's
 * answer codes.
 */
#include "platform/widgets/message_dialog.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

int ShowMessageDialog(const MsgBoxRequest& request)
{
    // A core or GUI-only application object cannot show widgets, so its type is tested too.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return UnshownMsgBoxAnswer(request);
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
    // With Ok as the only button, Escape or closing the window also ends here.
    default:
        return IdOk;
    }
}

}  // namespace platform
