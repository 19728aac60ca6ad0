// The pages of the import and export wizards that decide what is
// transferred: the table, the finance kind, the account, the currencies of
// a rates pair, the finance series, the handheld memo, the file type and
// the fields. Each writes its text, fills its list (LS(0), the accounts
// LS(2), the chosen fields LS(1)) and selects the last answer; a press on a
// row is stored by the wizards, Next runs the page's check.
//
// The fields of each table code carry small ids; the export's field texts
// and the import's assignment dispatch on (table code, id), and
// GetImportExportFieldName gives a field's title back.
#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

namespace platform {
class ListControl;
}

// The import's field row of a file column that is not imported, and the
// account row of every account (Balances per account).
inline constexpr qint32 kSkippedColumnId = 255;
inline constexpr qint32 kAllAccountsId = -999;

void ShowImportExportSelectTable();
void ShowImportExportSelectFinanceKind();
void ShowImportExportSelectAccount();
// textNumber 3 (first currency) or 4 (second).
void ShowImportExportSelectCurrency(int textNumber, qint32 currency);
void ShowImportExportSelectFinance();
// The handheld memos, after an empty entry when asked.
void ShowImportExportSelectMemo(bool withEmptyEntry);
void ShowImportExportSelectFileType();
void ShowImportExportSelectFields();
// The account of the actions of a file that names none: the accounts list,
// the account told before selected.
void ShowImportActionsAccount();

// The fields of ExportState().TransferTableCode appended to the list (the
// export's record number among them); other codes leave it unchanged.
void FillTableFields(platform::ListControl& list);
// Every column title of the run's table code, in the import's field list
// and in its export (the record number "#" too), trimmed and in lower case.
QSet<QString> TableColumnTitles();
// The record-number field "#", in the export wizard only.
void AddRecordNumberField(platform::ListControl& list, qint32 id);
// Texts 100/from to 100/to into LS(0), the current table code selected.
void AddTableCodeItems(qint32 from, qint32 to);
// The title of a field of the current table code; "-" when it has none.
QString GetImportExportFieldName(qint32 id);
