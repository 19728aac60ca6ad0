// The second process of the runtime tests (its own executable, so that it
// needs no widgets and no test framework). Each mode prints what happened as
// lines on stdout, which the tests read:
//   instance <timeoutMs>   claims the single copy: "first" (then "activated"
//                          at each hand-over, until killed), "handed-over"
//                          (exit 0) or "failed" (exit 3)
//   folder-lock <folder>   "held" (then waits until killed) or "refused" (exit 1)
//   signals                installs the shutdown handler, "ready"; the handler
//                          prints "shutdown" and ends the loop with 0
//   signals-replaced       as signals, after a first handler that is replaced
//   signals-uninstalled    installs and uninstalls the handler, "ready"
#include "platform/runtime/folder_lock.h"
#include "platform/runtime/shutdown_signals.h"
#include "platform/runtime/single_instance.h"

#include <QCoreApplication>
#include <QObject>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

void Say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void InstallPrintingHandler()
{
    platform::InstallShutdownSignals([] {
        Say("shutdown");
        QCoreApplication::exit(0);
    });
}

int Instance(QCoreApplication& app, int timeoutMs)
{
    platform::SingleInstance instance;
    switch (instance.ClaimOrHandOver(timeoutMs)) {
    case platform::SingleInstance::Claim::HandedOver:
        Say("handed-over");
        return 0;
    case platform::SingleInstance::Claim::Failed:
        Say("failed");
        return 3;
    case platform::SingleInstance::Claim::First:
        break;
    }
    QObject::connect(&instance, &platform::SingleInstance::ActivationRequested, [] { Say("activated"); });
    Say("first");
    return app.exec();
}

int FolderLock(const QString& folder)
{
    platform::FolderLock lock;
    if (!lock.Acquire(folder)) {
        Say("refused");
        return 1;
    }
    Say("held");
    for (;;) {
        ::pause();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Never outlive a test that died.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("instance")) {
        return Instance(app, args.value(2, QStringLiteral("10000")).toInt());
    }
    if (mode == QLatin1String("folder-lock")) {
        return FolderLock(args.value(2));
    }
    if (mode == QLatin1String("signals")) {
        InstallPrintingHandler();
    } else if (mode == QLatin1String("signals-replaced")) {
        platform::InstallShutdownSignals([] {
            Say("replaced handler ran");
            QCoreApplication::exit(5);
        });
        InstallPrintingHandler();
    } else if (mode == QLatin1String("signals-uninstalled")) {
        InstallPrintingHandler();
        platform::UninstallShutdownSignals();
    } else {
        Say("unknown mode");
        return 2;
    }
    Say("ready");
    const int code = app.exec();
    platform::UninstallShutdownSignals();
    return code;
}
