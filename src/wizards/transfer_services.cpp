// The stand-ins of the import and export wizards' services until the
// exchange and internet subsystems install theirs: the page builders, the
// chooser and the checks only record their call (the exchange's installer
// replaces them), the runs write that nothing was transferred, and the
// connection test reaches nothing. Each records its call in
// RecordedTransferCalls().
#include "wizards/transfer_state.h"

#include "wizards/wizard_engine.h"
#include "wizards/wizard_layout.h"

#include "language/language_tables.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"

#include <functional>

namespace {

// Its functions are empty until ResetTransferWizardSeams has run.
TransferWizardSeams g_seams;
QStringList g_recorded;

// Ours: the placeholder run's line that nothing was transferred.
constexpr int kNothingTransferredText = 541;

void Record(const QString& call)
{
    g_recorded.append(call);
}

std::function<void()> Recorded(const char* name)
{
    // The closure keeps the pointer and not a copy of the text, so the name must outlive it. The
    // string literals passed below do.
    return [name] { Record(QString::fromLatin1(name)); };
}

void NothingTransferred(const QString& run)
{
    Record(run);
    // Goes through the same result page as a real run, so the line is also kept for
    // WriteTransferResultAgain.
    WriteTransferResult(GetResourceText(61, kNothingTransferredText));
}

void ShowNoConnection()
{
    Record(QStringLiteral("ShowNoConnectionMessage"));
    QString title;
    MyMsgGBox(GetResourceText(61, 111) + QLatin1Char(' ') + GetResourceText(61, 119), 1, title, 0);
}

}  // namespace

TransferWizardSeams& TransferWizardServices()
{
    return g_seams;
}

QStringList& RecordedTransferCalls()
{
    return g_recorded;
}

void ResetTransferWizardSeams()
{
    g_recorded.clear();
    TransferWizardSeams& s = g_seams;
    // These two name lookups answer without recording a call.
    s.GetImportExportFieldName = [](qint32) { return QStringLiteral("-"); };
    s.TableCodeName = [](qint32) { return QString(); };
    s.ShowImportExportSelectTable = Recorded("ShowImportExportSelectTable");
    s.ShowImportExportSelectFinanceKind = Recorded("ShowImportExportSelectFinanceKind");
    s.ShowImportExportSelectAccount = Recorded("ShowImportExportSelectAccount");
    s.ShowImportExportSelectCurrency = [](int textNumber, qint32 currency) {
        Record(QStringLiteral("ShowImportExportSelectCurrency(%1,%2)").arg(textNumber).arg(currency));
    };
    s.ShowImportExportSelectFinance = Recorded("ShowImportExportSelectFinance");
    s.ShowImportExportSelectFileType = Recorded("ShowImportExportSelectFileType");
    s.ShowImportExportSelectFields = Recorded("ShowImportExportSelectFields");
    s.ShowImportActionsAccount = Recorded("ShowImportActionsAccount");
    s.ShowFileChooser = Recorded("ShowFileChooser");
    s.FileChooserListClick = Recorded("FileChooserListClick");
    s.SetImportExportFileType = [](platform::ListControl&, qint32 type) {
        Record(QStringLiteral("SetImportExportFileType(%1)").arg(type));
    };
    s.CheckImportExportTable = Recorded("CheckImportExportTable");
    s.CheckImportExportSource = Recorded("CheckImportExportSource");
    s.CheckImportExportCurrency = Recorded("CheckImportExportCurrency");
    s.CheckImportExportFields = Recorded("CheckImportExportFields");
    s.CheckImportExportFile = Recorded("CheckImportExportFile");
    s.CheckImportExportFileType = Recorded("CheckImportExportFileType");
    s.CheckImportActionsAccount = Recorded("CheckImportActionsAccount");
    s.IsValidExcelRange = [](const QString&) {
        Record(QStringLiteral("IsValidExcelRange"));
        return false;
    };
    s.ListAccessTables = [](platform::ListControl&, int& count) {
        Record(QStringLiteral("ListAccessTables"));
        // Set along with the false result, so the caller's count is defined even though nothing
        // was listed.
        count = 0;
        return false;
    };
    s.RunImport = [] { NothingTransferred(QStringLiteral("RunImport")); };
    s.RunExport = [] { NothingTransferred(QStringLiteral("RunExport")); };
    s.ResolveSiteHost = [] { Record(QStringLiteral("ResolveHost")); };
    s.IsInternetConnected = [] {
        Record(QStringLiteral("IsInternetConnected"));
        return false;
    };
    s.ShowNoConnectionMessage = &ShowNoConnection;
}

void BeginTransferResult()
{
    // Has to run before the first WriteTransferResult of a run, or its lines would follow those of
    // the run before. The lines and their tops are emptied together because they are matched by
    // index.
    TransferWizardAnswers& a = TransferAnswers();
    a.RunResultLines.clear();
    a.RunResultTops.clear();
    a.RunPageLine = 0;
    WizardState().PageTextTop = 0;
    WizardState().PageTextEnd = 0;
}

void WriteTransferResult(const QString& line)
{
    TransferWizardAnswers& a = TransferAnswers();
    WizardStateRecord& wz = WizardState();
    // A gap a run leaves is made whole lines.
    a.RunPageLine = OnWholeLine(a.RunPageLine);
    a.RunResultLines.append(line);
    // The top is stored relative to PageTextTop, so the line can be drawn again after the page
    // text has moved.
    a.RunResultTops.append(a.RunPageLine);
    BeginWizardPage();
    // With PageTextTop 2 and RunPageLine 3 the line is drawn at 5. If writing it moves y to 6,
    // RunPageLine becomes 4 and PageTextEnd 6, and the next line follows there.
    int y = wz.PageTextTop + a.RunPageLine;
    WriteWizardText(y, line);
    a.RunPageLine = y - wz.PageTextTop;
    wz.PageTextEnd = y;
}

void WriteTransferResultAgain()
{
    const TransferWizardAnswers& a = TransferAnswers();
    WizardStateRecord& wz = WizardState();
    // Draws the kept lines without changing the answers, so it can be repeated. With no lines,
    // PageTextEnd ends up equal to PageTextTop.
    int y = wz.PageTextTop;
    for (qsizetype i = 0; i < a.RunResultLines.size(); ++i) {
        // Stored tops of 0 and 3 with PageTextTop 2 put the lines at 2 and 5. A line without a
        // stored top falls back to the current y, directly below the one before.
        y = wz.PageTextTop + a.RunResultTops.value(i, y - wz.PageTextTop);
        WriteWizardText(y, a.RunResultLines[i]);
    }
    wz.PageTextEnd = y;
}
