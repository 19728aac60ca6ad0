#include "foundation/error_report.h"
#include "platform/tablestore/tablestore.h"
#include "platform/widgets/message_dialog.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvantec"));
    QApplication::setApplicationName(kProgramName);
    platform::SetMsgBoxDialog(platform::ShowMessageDialog);

    QMainWindow window;
    window.setWindowTitle(kProgramName);
    window.resize(364, 343);
    window.show();
    const int result = app.exec();
    // An orderly end leaves every table complete in its own file.
    AFCoreDatabase::CheckpointDatabases();
    return result;
}
