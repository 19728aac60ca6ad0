#include "wizards/transfer_state.h"

namespace {

TransferWizardAnswers g_answers;
TransferWizardSeams g_seams;
QStringList g_recorded;

}  // namespace

TransferWizardAnswers& TransferAnswers()
{
    return g_answers;
}

void ResetTransferAnswers()
{
    g_answers = TransferWizardAnswers{};
}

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
    g_seams.GetImportExportFieldName = [](qint32) { return QStringLiteral("-"); };
    g_seams.RunImport = [] { g_recorded.append(QStringLiteral("RunImport")); };
    g_seams.RunExport = [] { g_recorded.append(QStringLiteral("RunExport")); };
}
