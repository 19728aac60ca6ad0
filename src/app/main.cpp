#include "foundation/error_report.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvantec"));
    QApplication::setApplicationName(kProgramName);

    QMainWindow window;
    window.setWindowTitle(kProgramName);
    window.resize(364, 343);
    window.show();
    return app.exec();
}
