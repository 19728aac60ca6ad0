/*
 * Owns the one handheld state record, the progress calls and the log that their placeholders
 * write. Copies and flows reach all three by reference, so a reset changes them in place for every
 * holder. ResetHandheldState must run before the first copy, as the progress functions are empty
 * until then.
 */
#include "handheld/handheld_state.h"

#include "handheld/phone_browser.h"
#include "handheld/sync_window.h"
#include "handheld/transfer_flows.h"
#include "handheld/transfer_start.h"

#include <QCoreApplication>

namespace {

HandheldStateRecord g_state;
HandheldProgressSeams g_progress;
QStringList g_progressCalls;

// Empties the log and points every progress call at a recorder, replacing whatever a window had
// installed.
void InstallPlaceholders()
{
    g_progressCalls.clear();
    g_progress.PrepareTransferDot = [] { g_progressCalls << QStringLiteral("PrepareTransferDot"); };
    g_progress.ShowProgressLine = [](const QString& text) {
        g_progressCalls << QStringLiteral("ShowProgressLine ") + text;
    };
    g_progress.MoveTransferDot = [](int step) {
        g_progressCalls << QStringLiteral("MoveTransferDot %1").arg(step);
    };
    g_progress.HideTransferDot = [] { g_progressCalls << QStringLiteral("HideTransferDot"); };
    g_progress.RepaintWindow = [] { g_progressCalls << QStringLiteral("RepaintWindow"); };
    g_progress.ShowSelectedDir = [] { g_progressCalls << QStringLiteral("ShowSelectedDir"); };
    g_progress.RunPendingEvents = [] {
        g_progressCalls << QStringLiteral("RunPendingEvents");
        // Events can be processed only while an application object exists; without one the call is
        // just recorded.
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents();
        }
    };
}

}  // namespace

HandheldStateRecord& HandheldState()
{
    return g_state;
}

void ResetHandheldState()
{
    // The browser and the sync window are released first, while the state record they belong with
    // is still whole.
    ReleaseSymbianBrowser();
    ReleaseSyncWindow();
    // The window's connection object goes before the runtime it came from.
    g_state.m_SymbianDirectory.reset();
    g_state.m_SymbianConnect.reset();
    // A new record brings new device back ends, so references to the old ones end here.
    g_state = HandheldStateRecord{};
    InstallPlaceholders();
    InstallTransferFlows();
}

bool TransferStopped()
{
    // A fresh record has page 0, so this answers true until the window reaches page 3.
    return g_state.AskToCancel || g_state.page != kTransferPage;
}

HandheldProgressSeams& HandheldProgress()
{
    return g_progress;
}

QStringList& PlaceholderProgressCalls()
{
    return g_progressCalls;
}
