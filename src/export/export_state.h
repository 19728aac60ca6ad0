// What the export's field texts keep between calls of one row, and what the
// callers set before asking for them.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

struct ExportStateRecord {
    // 1 while the list screens ask for the texts of their user columns
    // (texts as stored), 2 while an export writes rows.
    quint8 ExportRowActive = 0;
    // The report row's plan value, computed at most once per row.
    bool CategoryPlanCache = false;
    double CategoryPlanValue = 0;
    // Set when a text stood for an amount that had no rate; the caller
    // that keeps the list's missing-rate flag reads and clears it.
    bool RateMissing = false;
};

ExportStateRecord& ExportState();
void ResetExportState();

// What the export's texts need from subsystems built above it.
struct ExportSeams {
    // The name of an action's recurrence code (the detail editor's).
    // Placeholder: language text 202/code.
    std::function<QString(qint32 code)> GetCodeScreenText;
};

ExportSeams& ExportServices();
void ResetExportSeams();
