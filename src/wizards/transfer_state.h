// The import and export wizards' own answers (kinds 2 and 3), and what those
// wizards need of the export, import and printing subsystem built above
// them. The rest of their answers live where their readers are: the run
// state in ExportState() (table code, file type, path, column widths, cell
// range, Access table, fund, title), the start choices and the templates
// chosen last in Settings() (300 to 303), the e-mail address in setting 201,
// and the selection inside a table in the list screens' screen selection.
// Everything here lasts for the run of the program.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

struct TransferWizardAnswers {
    // Country and fund group of a provident-fund yields export.
    qint32 YieldsCountry = 0;
    qint32 YieldsFundGroup = 0;
    // The template action page's choice: 1 use, 4 rename, 9 duplicate,
    // 2 delete.
    qint32 TemplateAction = 0;
    // The name typed on the template name page.
    QString NewTemplateName;
    // The last SaveImportTemplate or SaveExportTemplate result.
    quint8 TemplateSaveResult = 0;
    // A handheld memo as the import's source (start choice 1).
    qint32 MemoSourceNumber = 0;
    qint32 ChosenMemoRecord = 0;
    // What the template loaded last said of itself: its format version, its
    // source (import), its marker (export), and whether the "X" that ends
    // its columns was read.
    qint32 TemplateVersion = 0;
    qint32 TemplateSourceKind = 0;
    QString TemplateMarker;
    bool TemplateColumnsEnded = false;
};

TransferWizardAnswers& TransferAnswers();
void ResetTransferAnswers();

// The export, import and printing subsystem's services the two wizards call
// (page builders, checks, the runs); that subsystem's installer replaces the
// placeholders, and the wizards' page flow adds its further calls here.
struct TransferWizardSeams {
    // The title of a column of ExportState().TransferTableCode.
    // Placeholder: "-".
    std::function<QString(qint32 columnId)> GetImportExportFieldName;
    // The transfers of the wizard's answers. Placeholders record "RunImport"
    // or "RunExport" in RecordedTransferCalls() and transfer nothing.
    std::function<void()> RunImport;
    std::function<void()> RunExport;
};

TransferWizardSeams& TransferWizardServices();
void ResetTransferWizardSeams();
QStringList& RecordedTransferCalls();
