/*
 * Holds the transfer engine's single state, its replaceable services and two call logs, all handed
 * out by reference. The services start empty, so ResetExportSeams has to run before they are
 * called, and before real ones are installed, since it overwrites them. Its placeholders log calls
 * or return fixed answers.
 */
#include "export/export_state.h"

#include "language/language_tables.h"

namespace {

ExportStateRecord g_state;
ExportSeams g_seams;
QStringList g_recorded;
QStringList g_progress;

}  // namespace

ExportStateRecord& ExportState()
{
    return g_state;
}

void ResetExportState()
{
    // Assigned in place, so references from ExportState stay valid; services and logs are kept.
    g_state = ExportStateRecord{};
}

ExportSeams& ExportServices()
{
    return g_seams;
}

void ResetExportSeams()
{
    g_recorded.clear();
    g_seams.GetCodeScreenText = [](qint32 code) { return GetResourceText(202, code); };
    g_seams.ResetStagingRecord = [](ImportExportTableCode table) {
        g_recorded << QStringLiteral("begin %1").arg(qint32(table));
        if (table == ImportExportTableCode::Payments) {
            g_state.StagingPayment = PaymentRecord{};
            g_state.StagingLineKind = 0;
        } else if (table == ImportExportTableCode::Categories) {
            g_state.StagingCategory = CategoryRecord{};
        }
    };
    g_seams.AssignImportField = [](qint32 columnId, const QString& text) {
        // The column goes in first, so a "%1" inside the text survives: column 7 with "a%1" logs
        // "field 7=a%1".
        g_recorded << QStringLiteral("field %1=%2").arg(columnId).arg(text);
    };
    g_seams.CommitImportRecord = [] {
        g_recorded << QStringLiteral("commit");
        return true;
    };
    g_progress.clear();
    g_seams.SiteDocumentProgress = [](SiteProgressStage stage, const QString& caption) {
        // Indexed by the stage's value, so the order must match SiteProgressStage.
        static constexpr const char* kStages[] = {"show", "first", "step", "restore"};
        const QString name = QLatin1String(kStages[int(stage)]);
        g_progress << (caption.isEmpty() ? name : name + QLatin1Char(' ') + caption);
    };
    // Captured by value below, because the stored functions outlive this call.
    const auto unknown = [] { return QStringLiteral("?"); };
    g_seams.GetPaymentAmountText = [unknown](int) { return unknown(); };
    g_seams.GetPaymentBalanceText = [unknown](int) { return unknown(); };
    g_seams.GetAccountBalanceText = unknown;
    g_seams.BalanceDate = [] { return 0.0; };
    g_seams.ImportExportAccountName = [] { return QString(); };
    g_seams.GetForecastBalanceText = [unknown](const AccountRecord&) { return unknown(); };
    g_seams.SendExportEmail = [] { return false; };
    g_seams.ImportReadProgress = {};
    // Calling an empty std::function throws, so a caller has to test this first.
    g_seams.ImportStoreProgress = {};
}

QStringList& RecordedImportCalls()
{
    return g_recorded;
}

QStringList& RecordedProgressCaptions()
{
    return g_progress;
}
