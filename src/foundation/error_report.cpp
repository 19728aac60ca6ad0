/*
 * Turns a failure's severity into silence, a message, or a message followed by the end of the work
 * or of the program. Two pieces of file-wide state steer this: a count of open
 * AbandonableWorkScope objects, which makes a fatal report throw instead of ending the program,
 * and a registered check that can name a full disk as the cause.
 */
#include "foundation/error_report.h"

#include "foundation/abandonable_work.h"
#include "foundation/disk_full.h"
#include "foundation/site_address.h"
#include "platform/ui/messagebox.h"

#include <QtGlobal>

namespace {
constexpr int kSilentSeverityMax = 10;
constexpr int kFatalSeverityMin = 51;
constexpr int kFatalExitCode = 1;
// A count rather than a flag, so that leaving an inner scope does not end the outer one.
int g_abandonableWork = 0;
bool (*g_diskFullCheck)() = nullptr;
}  // namespace

AbandonableWorkScope::AbandonableWorkScope()
{
    ++g_abandonableWork;
}

// Also runs while WorkAbandoned unwinds the stack, so the count is right again wherever it is
// caught.
AbandonableWorkScope::~AbandonableWorkScope()
{
    --g_abandonableWork;
}

bool InAbandonableWork()
{
    return g_abandonableWork > 0;
}

void SetDiskFullCheck(bool (*check)())
{
    g_diskFullCheck = check;
}

bool DiskFullFound()
{
    return g_diskFullCheck != nullptr && g_diskFullCheck();
}

QString DiskFullText()
{
    return QStringLiteral("The disk is full: nothing was stored. Make room on the disk and try again.");
}

void ErrorReport(const QString& procedureName, int severity, const QString& text,
                 const QString& extraText)
{
    // Comes before the disk check, so a silent report stays silent on a full disk too.
    if (severity <= kSilentSeverityMax) {
        return;
    }
    // Replaces the wording only; the severity still decides below whether the program goes on.
    if (DiskFullFound()) {
        platform::MsgBox(DiskFullText(), platform::MbOk, kProgramName);
    } else {
        platform::MsgBox(QStringLiteral("Error in Procedure ") + procedureName + QStringLiteral(": ") + text +
                             QStringLiteral(". ") + extraText,
                         platform::MbOk, kProgramName);
    }
    if (severity >= kFatalSeverityMin) {
        // Tested after the first message, so the user learns the cause even when the work is
        // abandoned. Callers inside such a scope must expect a fatal report to leave by exception.
        if (InAbandonableWork()) {
            // Nothing of the work is kept, so the program can go on.
            throw WorkAbandoned{};
        }
        platform::MsgBox(QStringLiteral("Program will terminate now. We are sorry for the "
                                        "inconvenience and ask you again to inform us so we can "
                                        "improve."),
                         platform::MbOk, kProgramName);
        platform::EndProgramNow(kFatalExitCode);
    }
}

QString ReportRequest()
{
    return QStringLiteral("Please report at ") + MakerSiteAddress();
}

void FileVersionMessage(const QString& fileName, bool showDownloadHint)
{
    platform::MsgBox(QStringLiteral("The file ") + fileName + QStringLiteral(" is from another version."),
                     platform::MbOk, kProgramName);
    if (showDownloadHint) {
        // The wording is the program's own, typo included.
        platform::MsgBox(QStringLiteral("You can download the lase version from ") + FinanceDataPageAddress(),
                         platform::MbOk, kProgramName);
    }
}

QString GetWindowsUserName()
{
    // USERNAME is what the program has always sent; Linux sessions set USER.
    QString name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty()) {
        name = qEnvironmentVariable("USER");
    }
    return name;
}
