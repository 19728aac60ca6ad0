// The import (kind 2) and export (kind 3) wizards, pages counted from 0, 11
// pages (a step forward from page 11 or above ends them): the start page,
// the pages that choose the table, its selection, the file type, the fields
// and the file or address, the run (8), the question whether to keep the
// answers (9), the template name and saved pages (10, 11), the column widths,
// cell range and database table of an import (15 to 17), the country, fund
// group and fund of a yields export (15 to 17), and the template route
// (20 to 23). The pages' builders, checks and runs are the seam of
// transfer_state.h.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {
class ListControl;
}

inline constexpr int kImportWizardKind = 2;
// The import wizard's page that asks the account of the actions of a file
// that names none; its Next goes on as the field page's would.
inline constexpr int kImportActionsAccountPage = 18;
// The row the import's account pages (this one and the Payments account
// page) end with: a new account made there, its name, type and currency
// asked on pages of their own.
inline constexpr qint32 kNewAccountRowId = -997;
inline constexpr int kExportWizardKind = 3;

// The "New account..." row at the end of the account list, once.
void AddNewAccountRow(platform::ListControl& accounts);
// An account page's answer is the account its new-account pages answered
// (name, type and currency in TransferAnswers()): the run stores it within
// the import, so that an import refused leaves no account behind.
bool NewAccountAnswered(qint32 answer);

// Kinds 2 and 3 registered with the engine, their answers reset.
void RegisterTransferWizards();

// The common start, then the kind's page 0 (what the Import and Export
// commands run).
void StartTransferWizard(int kind);

// The export of the template loaded on page 22, once the user agreed to
// overwrite its existing target.
void RunTemplateExport();

// The file type a name suggests (".qif" 3, ".xml" 6, ".xls" 2, ".mdb" 5,
// ".sqlite" 5, ".ods" 2, searched in that order anywhere in the name), 0
// when none.
int FileTypeFromName(const QString& name);

// Next on the column-width page: a blank text is refused with its message.
bool CheckFixedWidthText();

// A press on a row of the field page: from the available list to the end of
// the chosen one, or back. The import takes a field once and keeps the skip
// row (255) available; the export keeps every field available.
void MoveImportExportField(int list, qint32 id);

// The filter in force on the list an export of the table code walks (the
// Actions list's category and text filters), named as the export wizard
// shows it; empty when the list shows every record.
QString ListFilterInForce(qint32 tableCode);
