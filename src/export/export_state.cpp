#include "export/export_state.h"

#include "language/language_tables.h"

namespace {

ExportStateRecord g_state;
ExportSeams g_seams;

}  // namespace

ExportStateRecord& ExportState()
{
    return g_state;
}

void ResetExportState()
{
    g_state = ExportStateRecord{};
}

ExportSeams& ExportServices()
{
    return g_seams;
}

void ResetExportSeams()
{
    g_seams.GetCodeScreenText = [](qint32 code) { return GetResourceText(202, code); };
}
