// Next on the import and export wizards' pages: each check validates what
// the page's list presses recorded, shows its message in the message panel
// when something is missing (the page stays), and otherwise moves the
// wizard on, one page or straight to the page the answer leads to. Also the
// presses on the file-type page and the tests the checks share.
#pragma once

#include <QString>

#include <vector>
#include <QtGlobal>

namespace platform {
class ListControl;
}

void CheckImportExportTable();
void CheckImportExportSource();
void CheckImportExportCurrency();
void CheckImportExportFileType();
void CheckImportExportFields();
// Next on the page that asks the account of the actions: an account must be
// chosen; then on as from the field page (or to the run for QIF and XML).
void CheckImportActionsAccount();
// Whether the import's actions need the account asked: the table is
// Actions (or everything of a QIF file) and the file names no account (no
// account column chosen, no QIF account block, no XML account element).
bool ImportNeedsActionsAccount();
void CheckImportExportFile();

// A press on a file-type row: the type the wizard can use, else the refusal
// (the row deselected, no type).
void SetImportExportFileType(platform::ListControl& list, qint32 type);

// The page after the table and its selection: the export's file type; the
// import's run for QIF and XML files, else its field page.
void GoToImportExportFileStep();
// The English name proposed for an export's file; empty for other codes.
QString TableCodeName(qint32 tableCode);
// The extension (with its dot) proposed for an export's file of the type;
// empty for the printer, e-mail and unknown types.
QString ExportExtensionOf(qint32 fileType);
// The print dialog; on a confirmation the print run's printer is open on
// the chosen target. False when the user cancelled.
bool ShowPrinterDialog();
// ExportFilePath names a regular file this process can open for reading (a
// folder, a device or a FIFO is refused: reading one could block for ever).
bool CanOpenImportFile();
// True when a field the import's table needs is not among the chosen ones;
// MissingFieldID and MissingFieldNames then name the first rule that failed.
bool CheckRequiredImportFields();
// One rule: the field id or the alternative (-1 none) must be chosen.
void CheckRequiredFieldPair(qint32 id, qint32 alternative);
// The same with any number of fields that may stand for it.
void CheckRequiredField(qint32 id, const std::vector<qint32>& alternatives);
