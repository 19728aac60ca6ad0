/*
 * Turns the answers of a finished import or export into one bar-separated text, keeps it as a
 * record of the Def table, and reads it back into the same state so that the run can be repeated.
 * A save goes from a Build function through SaveText to SaveTemplateRecord; a load splits the
 * stored text, hands the pieces in order to the Apply...Field function of the form, and judges the
 * version at the end. Fields are found by counting, so the Build and Apply functions must agree
 * place by place. The state passes through TransferAnswers(), ExportState(), the list filters and
 * LS(1), and WizardState().Kind decides which range of ids is used.
 */
#include "wizards/transfer_templates.h"

#include "wizards/transfer_state.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_layout.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "detail/detail_mapping.h"
#include "export/export_state.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/row_selection.h"
#include "lookups/list_fillers.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>
#include <QTextOption>

#include <algorithm>
#include <map>

namespace db = AFCoreDatabase;

namespace {

constexpr int kImportWizard = 2;
constexpr int kDefIdField = 0;
constexpr int kDefStrField = 2;

constexpr qint32 kFinance = 205;
constexpr qint32 kPayments = 209;
constexpr qint32 kRates = 251;
constexpr qint32 kFirstFinanceItem = 252;
constexpr qint32 kLastFinanceItem = 255;
constexpr qint32 kYields = 256;
// FinanceItemIDs entry of a finance item code (sub-screens 2 to 6).
constexpr qint32 kFinanceItemEntryOffset = 250;

constexpr int kPrinter = 7;
constexpr int kWord = 4;
constexpr int kAccess = 5;
constexpr int kSpreadsheet = 2;
constexpr int kFixedWidth = 9;

// There is no escape for this sign, so a field that contains it cannot be stored; the saves and
// CheckTemplateName turn such texts away.
const QChar kBar = QLatin1Char('|');

bool ImportWizard()
{
    return WizardState().Kind == kImportWizard;
}

qint32 TableCode()
{
    return qint32(ExportState().TransferTableCode);
}

int FileType()
{
    return int(ExportState().ExportFormatType);
}

// The bar closes a field rather than standing between two, so an empty field still takes a place:
// 12 followed by an empty text gives 12||. The loaders count places, so a field without a value
// must be written empty and not left out.
void AddField(QString& text, const QString& field)
{
    text += field;
    text += kBar;
}

void AddField(QString& text, qint32 number)
{
    AddField(text, QString::number(number));
}

// The selection fields that follow a table code, in both forms.
int SelectionFieldCount(qint32 code)
{
    // The loaders add this count to the place of the table code to find what follows it. It must
    // match the fields BuildTableSelectionText writes for the same code; one too many or too few
    // shifts every later field.
    if (code == kRates) {
        return 2;
    }
    if (code == kYields) {
        return 3;
    }
    const bool finance = code >= kFirstFinanceItem && code <= kLastFinanceItem;
    return code == kFinance || code == kPayments || finance ? 1 : 0;
}

// Field k (from 1) of the selection after the table code.
void ApplySelectionField(qint32 code, int k, qint32 number)
{
    ListFilters& filters = ListFilterValues();
    if (code == kFinance) {
        // A finance kind outside a byte is no kind.
        ListPage().MyFavoritesSubScreen = number >= 0 && number <= 255 ? quint8(number) : 0;
    } else if (code == kPayments) {
        SetAccountFilter(number);
    } else if (code == kRates) {
        // Rates have two selection fields, so k is 1 or 2 and the entry 0 or 1.
        filters.RateCurrencyIDs[std::size_t(k - 1)] = number;
    } else if (code >= kFirstFinanceItem && code <= kLastFinanceItem) {
        // Code 252 goes to entry 2 and code 255 to entry 5, the entries BuildTableSelectionText
        // reads.
        filters.FinanceItemIDs[std::size_t(code - kFinanceItemEntryOffset)] = number;
    } else if (code == kYields) {
        TransferWizardAnswers& a = TransferAnswers();
        if (k == 1) {
            a.YieldsCountry = number;
        } else if (k == 2) {
            a.YieldsFundGroup = number;
        } else {
            ExportState().YieldsFund = number;
        }
    }
}

// The column ids of LS(1), top to bottom, each with its "|".
void AddChosenColumns(QString& text)
{
    const platform::ListControl& chosen = LS(1);
    for (int row = 0; row < chosen.count(); ++row) {
        AddField(text, chosen.itemData(row));
    }
}

// Rows are appended in the order of the pieces, which gives back the order AddChosenColumns wrote.
// The id in the item data is what a later save reads; the title is not stored.
void AddChosenColumn(const QString& title, qint32 id)
{
    LS(1).addItem(title, id);
}

// The caller looks for the bar in the separate fields, because in the joined text a bar inside a
// path cannot be told from one that ends a field. When one is found, the table is not opened.
quint8 SaveText(const QString& text, bool fieldsHoldBar)
{
    if (fieldsHoldBar) {
        return kTemplateFieldHoldsBar;
    }
    return SaveTemplateRecord(text);
}

// Judges the version that piece 1 left behind: 0 or less counts as empty, 1 runs, 2 and above is
// newer. The loaders ask after all pieces are applied, so a text that fails here has already
// replaced the answers and LS(1).
quint8 VersionResult()
{
    const qint32 version = TransferAnswers().TemplateVersion;
    if (version <= 0) {
        return kTemplateEmpty;
    }
    return version >= 2 ? kTemplateNewer : kTemplateRuns;
}

// Pieces 1 (the version) and 2 (the name, not applied) of both forms;
// true when n is one of them.
bool ApplyLeadingField(int n, qint32 number)
{
    if (n == 1) {
        TransferAnswers().TemplateVersion = number;
    }
    return n <= 2;
}

// LS(1) must be empty before the first piece: besides mixing in old columns, leftover rows would
// upset the import, which counts them to find the fields after the "X". A flag left set from the
// last load would make the new columns look like fields past the end.
void StartApplying()
{
    LS(1).clear();
    TransferAnswers().TemplateColumnsEnded = false;
}

// Codes 216 and 256 have their titles in section 0; for the others the code is itself the text
// number in section 100, so 205 asks for text 205 there.
QString ExportTitleOf(qint32 code)
{
    if (code == 216) {
        return GetResourceText(0, 25);
    }
    if (code == kYields) {
        return GetResourceText(0, 46);
    }
    return GetResourceText(100, code);
}

}  // namespace

// Any kind other than the import gets the export's range, 270 to 289, so the wizard kind must be
// set before templates are listed or saved.
qint32 TemplateRangeStart()
{
    return ImportWizard() ? kImportTemplateFirstId : kExportTemplateFirstId;
}

// Writes the code and then as many fields as SelectionFieldCount gives for it; the two change
// together. Rates with currencies 1 and 2 give 251|1|2|, while a code without a selection, such as
// 203, gives just 203|.
QString BuildTableSelectionText()
{
    const qint32 code = TableCode();
    QString text;
    AddField(text, code);
    const ListFilters& filters = ListFilterValues();
    if (code == kFinance) {
        AddField(text, ListPage().MyFavoritesSubScreen);
    } else if (code == kPayments) {
        AddField(text, filters.AccountFilter);
    } else if (code == kRates) {
        AddField(text, filters.RateCurrencyIDs[0]);
        AddField(text, filters.RateCurrencyIDs[1]);
    } else if (code >= kFirstFinanceItem && code <= kLastFinanceItem) {
        AddField(text, filters.FinanceItemIDs[std::size_t(code - kFinanceItemEntryOffset)]);
    } else if (code == kYields) {
        const TransferWizardAnswers& a = TransferAnswers();
        AddField(text, a.YieldsCountry);
        AddField(text, a.YieldsFundGroup);
        // The index is 256 - 250 = 6, one past the finance items' entries 2 to 5.
        AddField(text, filters.FinanceItemIDs[std::size_t(code - kFinanceItemEntryOffset)]);
    }
    return text;
}

// A type 2 import from a file into table 205, kind 4, with columns 7 and 9, no cell range and no
// account, gives 1|name|2|path|2|205|4|7|9|X||0|. ApplyImportTemplateField relies on exactly these
// places.
QString BuildImportTemplateText()
{
    const TransferWizardAnswers& a = TransferAnswers();
    const ExportStateRecord& ex = ExportState();
    // Every new import passes the file, type and table pages, so a start
    // choice other than the memo (3 among them) keeps them as a file's.
    const qint32 source = Settings().ImportStartChoice == 1 ? 1 : 2;
    QString text;
    AddField(text, 1);
    AddField(text, a.NewTemplateName);
    AddField(text, source);
    // The memo has two fields here and a file one, which is why the loader expects the table code
    // at piece 7 for a memo and at piece 6 for a file.
    if (source == 1) {
        AddField(text, a.MemoSourceNumber);
        AddField(text, a.ChosenMemoRecord);
    } else {
        AddField(text, ex.ExportFilePath);
    }
    AddField(text, FileType());
    text += BuildTableSelectionText();
    AddChosenColumns(text);
    AddField(text, QStringLiteral("X"));
    // The widths or range (empty for other types), then the account the
    // account page answered: a template run asks nothing.
    if (FileType() == kFixedWidth) {
        AddField(text, ex.FixedWidthColumns);
    } else if (FileType() == kSpreadsheet) {
        AddField(text, ex.ExcelImportRange);
    } else {
        // The empty field keeps the account two places after the "X" for every file type.
        AddField(text, QString());
    }
    AddField(text, ex.ImportActionsAccount);
    return text;
}

// A printer export of table 203 with columns 1 and 2 gives 1|name|203|W|7|1|2|X|. The file type
// stands before the path because the loader must know the type to tell whether a path follows or
// the columns begin.
QString BuildExportTemplateText()
{
    QString text;
    AddField(text, 1);
    AddField(text, TransferAnswers().NewTemplateName);
    text += BuildTableSelectionText();
    AddField(text, QStringLiteral("W"));
    AddField(text, FileType());
    if (FileType() != kPrinter) {
        AddField(text, ExportState().ExportFilePath);
    }
    AddChosenColumns(text);
    AddField(text, QStringLiteral("X"));
    return text;
}

// Tests just the texts that this import will write: the path unless the source is a memo, the
// widths or the range for their own file type. A value left over from another type therefore does
// not stop the save. The name was tested by CheckTemplateName on its own page.
quint8 SaveImportTemplate()
{
    const ExportStateRecord& ex = ExportState();
    const bool memo = Settings().ImportStartChoice == 1;
    const bool holdsBar = (!memo && ex.ExportFilePath.contains(kBar)) ||
                          (FileType() == kFixedWidth && ex.FixedWidthColumns.contains(kBar)) ||
                          (FileType() == kSpreadsheet && ex.ExcelImportRange.contains(kBar));
    return SaveText(BuildImportTemplateText(), holdsBar);
}

quint8 SaveExportTemplate()
{
    // A printer template has no path field, so a bar in a path kept from an earlier export does
    // not matter.
    const bool holdsBar = FileType() != kPrinter && ExportState().ExportFilePath.contains(kBar);
    return SaveText(BuildExportTemplateText(), holdsBar);
}

// Marks the used ids in one pass over the whole table and then writes to the first gap, all in the
// same opening. The table is closed on both outcomes of the write.
quint8 SaveTemplateRecord(const QString& text)
{
    DefTable table;
    if (!OpenDefDatabase(true, OpenModeReadWrite, kUseDef, table)) {
        return kTemplateTableNotOpened;
    }
    const qint32 base = TemplateRangeStart();
    std::array<bool, kTemplatesPerWizard> used{};
    for (bool on = db::MoveFirst(table.handle); on && !db::IsEOF(table.handle); on = db::MoveNext(table.handle)) {
        const qint32 id = db::GetField(table.handle, kDefIdField).toInt();
        // The table also holds other defaults and the other wizard's templates. The test passes
        // over them and keeps the index inside the array: in an import, id 253 marks entry 3 and
        // id 270 is ignored.
        if (id >= base && id < base + kTemplatesPerWizard) {
            used[std::size_t(id - base)] = true;
        }
    }
    // Stands unless the loop finds a gap. Ids of deleted templates are used again: with 250 and
    // 252 taken, the next import template becomes 251.
    quint8 result = kTemplateRangeFull;
    for (int k = 0; k < kTemplatesPerWizard; ++k) {
        if (!used[std::size_t(k)]) {
            // A failed write shares its code with a table that did not open, so the caller cannot
            // tell the two apart.
            result = SaveDefaultStr(base + k, text, 0, table) ? kTemplateSaved : kTemplateTableNotOpened;
            break;
        }
    }
    CloseDefDatabase(table);
    return result;
}

// With show false no control is touched, so a page can ask for the count before deciding where to
// go. A table that does not open counts as 0 templates.
int ListTemplates(bool show)
{
    platform::ListControl& rows = LS(0);
    if (show) {
        rows.clear();
    }
    const qint32 base = TemplateRangeStart();
    // The map passes the names on in the order of their ids, whatever order the table returns its
    // records in.
    std::map<qint32, QString> names;
    DefTable table;
    if (OpenDefDatabase(true, OpenModeRead, kUseDef, table)) {
        for (bool on = db::MoveFirst(table.handle); on && !db::IsEOF(table.handle);
             on = db::MoveNext(table.handle)) {
            const qint32 id = db::GetField(table.handle, kDefIdField).toInt();
            if (id >= base && id < base + kTemplatesPerWizard) {
                names[id] = GetTemplateName(db::GetField(table.handle, kDefStrField).toString());
            }
        }
        CloseDefDatabase(table);
    }
    int count = 0;
    for (const auto& [id, name] : names) {
        // A record without two bars has no name and is neither listed nor counted, yet
        // SaveTemplateRecord still treats its id as used.
        if (name.isEmpty()) {
            continue;
        }
        ++count;
        if (show) {
            AddListItem(rows, name, id);
        }
    }
    if (show) {
        const qint32 chosen = ImportWizard() ? Settings().ChosenImportTemplate : Settings().ChosenExportTemplate;
        // The stored choice is looked up when there are at least two rows. With a single row, or
        // when the stored id is not listed, the first row is selected; an empty list gets no
        // selection.
        if (count < 2 || !SelectListItemByData(rows, chosen)) {
            rows.clearSelection();
            if (count > 0) {
                rows.setSelected(0, true);
            }
        }
        MainWindow()->ShowPopupRows(0);
        ShowWizardList();
    }
    return count;
}

QString GetTemplateName(const QString& text)
{
    const qsizetype first = text.indexOf(kBar);
    if (first < 0) {
        return QString();
    }
    const qsizetype second = text.indexOf(kBar, first + 1);
    if (second < 0) {
        return QString();
    }
    // In 1|Rent|2| the bars stand at 1 and 6, so the name is the 6 - 1 - 1 = 4 characters from
    // position 2.
    return text.mid(first + 1, second - first - 1);
}

QString ReplaceTemplateName(const QString& text, const QString& name)
{
    const qsizetype first = text.indexOf(kBar);
    const qsizetype second = first < 0 ? -1 : text.indexOf(kBar, first + 1);
    if (second < 0) {
        return QString();
    }
    // The right part begins with the second bar itself, so none is added here: 1|Rent|2| with the
    // name Food becomes 1|Food|2|.
    return text.left(first + 1) + name + text.mid(second);
}

QStringList SplitTemplateText(const QString& text)
{
    // The text 1|a|| splits into 1, a and two empty pieces. Just the last one is dropped, because
    // the other is a real empty field and must keep its place.
    QStringList pieces = text.split(kBar);
    // Only a text ending with "|" (or an empty one) leaves an empty last piece.
    if (!pieces.isEmpty() && pieces.last().isEmpty()) {
        pieces.removeLast();
    }
    return pieces;
}

// The pieces must arrive in order from 1: the place of a later field follows from the source, the
// table code and the rows of LS(1) that the earlier pieces have set. Each piece is read as a
// number in advance; the path, widths and range use the text itself.
void ApplyImportTemplateField(const QString& piece, int n)
{
    TransferWizardAnswers& a = TransferAnswers();
    ExportStateRecord& ex = ExportState();
    const qint32 number = SafeClng(piece);
    if (ApplyLeadingField(n, number)) {
        return;
    }
    if (n == 3) {
        a.TemplateSourceKind = number;
        return;
    }
    // For a file the path is piece 4, the type 5 and the table code 6. For a memo the number is
    // piece 4, the record 5, the type 6 and the table code 7.
    int tableAt = 6;
    if (a.TemplateSourceKind == 1) {
        tableAt = 7;
        if (n == 4) {
            a.MemoSourceNumber = number;
        } else if (n == 5) {
            a.ChosenMemoRecord = number;
        } else if (n == 6) {
            ex.ExportFormatType = ImportExportFileType(number);
        }
    } else if (a.TemplateSourceKind == 2) {
        if (n == 4) {
            ex.ExportFilePath = piece;
        } else if (n == 5) {
            ex.ExportFormatType = ImportExportFileType(number);
        }
    }
    if (n < tableAt) {
        return;
    }
    if (n == tableAt) {
        ex.TransferTableCode = ImportExportTableCode(number);
        return;
    }
    const qint32 code = TableCode();
    // For a file import of rates this is 6 + 1 + 2 = 9: pieces 7 and 8 are the currencies and the
    // columns start at piece 9.
    const int columnsAt = tableAt + 1 + SelectionFieldCount(code);
    if (n < columnsAt) {
        ApplySelectionField(code, n - tableAt, number);
        return;
    }
    // The number of columns is not stored, so every piece up to the "X" is taken as a column id.
    if (!a.TemplateColumnsEnded) {
        if (piece == QLatin1String("X")) {
            a.TemplateColumnsEnded = true;
        } else {
            AddChosenColumn(QStringLiteral("-"), number);
        }
        return;
    }
    // LS(1) now has one row for each column read. With columnsAt 9 and three columns, pieces 9 to
    // 11 were the columns and 12 the "X", so 13 is the widths or range and 14 the account.
    if (n == columnsAt + LS(1).count() + 1) {
        if (FileType() == kFixedWidth) {
            ex.FixedWidthColumns = piece;
        } else if (FileType() == kSpreadsheet) {
            ex.ExcelImportRange = piece;
        }
    } else if (n == columnsAt + LS(1).count() + 2) {
        // A negative number becomes 0, no account. A text that ends before this field leaves the
        // account as it was.
        ex.ImportActionsAccount = std::max(0, number);
    }
}

void ApplyExportTemplateField(const QString& piece, int n)
{
    TransferWizardAnswers& a = TransferAnswers();
    ExportStateRecord& ex = ExportState();
    const qint32 number = SafeClng(piece);
    if (ApplyLeadingField(n, number)) {
        return;
    }
    if (n == 3) {
        ex.TransferTableCode = ImportExportTableCode(number);
        // The title is not part of the text, so it is worked out again from the table code.
        ex.ExportTitle = ExportTitleOf(number);
        return;
    }
    const qint32 code = TableCode();
    // The table code is piece 3. Yields have three selection fields, which puts the marker at 4 +
    // 3 = 7; without a selection it is piece 4.
    const int markerAt = 4 + SelectionFieldCount(code);
    if (n < markerAt) {
        ApplySelectionField(code, n - 3, number);
        return;
    }
    if (n == markerAt) {
        a.TemplateMarker = piece;
        return;
    }
    if (n == markerAt + 1) {
        ex.ExportFormatType = ImportExportFileType(number);
        return;
    }
    const bool printer = FileType() == kPrinter;
    // For the printer this place already holds the first column, as no path was written.
    if (!printer && n == markerAt + 2) {
        ex.ExportFilePath = piece;
        return;
    }
    if (a.TemplateColumnsEnded) {
        return;
    }
    if (piece == QLatin1String("X")) {
        a.TemplateColumnsEnded = true;
        return;
    }
    // Types 4 and 5 get the columns' titles from the service, which looks them up for the current
    // table code; piece 3 must therefore be applied before any column.
    const bool titled = FileType() == kWord || FileType() == kAccess;
    AddChosenColumn(titled ? TransferWizardServices().GetImportExportFieldName(number) : QStringLiteral("-"), number);
}

quint8 ApplyImportTemplateText(const QString& text)
{
    if (text.isEmpty()) {
        return kTemplateEmpty;
    }
    const QStringList pieces = SplitTemplateText(text);
    // Only the memo (1) and a file (2) write the source, type and table
    // fields; any other source would be read with its columns as the table
    // code, so nothing of it is applied.
    const qint32 source = pieces.size() >= 3 ? SafeClng(pieces[2]) : 0;
    // A text with fewer than three pieces has source 0 and ends here as well, before LS(1) or any
    // answer is changed.
    if (source != 1 && source != 2) {
        return kTemplateEmpty;
    }
    StartApplying();
    for (int i = 0; i < pieces.size(); ++i) {
        ApplyImportTemplateField(pieces[i], i + 1);
    }
    const quint8 result = VersionResult();
    if (result != kTemplateRuns) {
        return result;
    }
    return TransferAnswers().TemplateSourceKind == 1 ? kTemplateRefused : kTemplateRuns;
}

quint8 ApplyExportTemplateText(const QString& text)
{
    if (text.isEmpty()) {
        return kTemplateEmpty;
    }
    StartApplying();
    const QStringList pieces = SplitTemplateText(text);
    for (int i = 0; i < pieces.size(); ++i) {
        ApplyExportTemplateField(pieces[i], i + 1);
    }
    const quint8 result = VersionResult();
    if (result != kTemplateRuns) {
        return result;
    }
    // This program writes only "W"; what a "P" template would need is not
    // known, so it does not run.
    return TransferAnswers().TemplateMarker == QLatin1String("P") ? kTemplateRefused : kTemplateRuns;
}

quint8 LoadImportTemplate()
{
    return ApplyImportTemplateText(ReadDefaultStr(Settings().ChosenImportTemplate, kUseDef));
}

quint8 LoadExportTemplate()
{
    return ApplyExportTemplateText(ReadDefaultStr(Settings().ChosenExportTemplate, kUseDef));
}

bool CheckTemplateName()
{
    // A blank name would list as an empty row.
    QString name;
    if (!TypedWizardName(343, name)) {
        return false;
    }
    // The name a|b would be listed as a, and its second half would push every later field one
    // place on.
    if (name.contains(kBar)) {
        QString title;
        MyMsgGBox(GetResourceText(61, 346), 1, title, 0);
        return false;
    }
    return true;
}

// Serves a new template with an empty name and a rename with the present one. Alignment and
// direction are set before the text, and the cursor goes to the end last, so that typing continues
// the name.
void ShowTemplateNamePage(const QString& name)
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, ImportWizard() ? 340 : 339));
    ShowWizardTextBox();
    QPlainTextEdit& box = *MainWindow()->AFTextboxDetailed;
    box.resize(DetailedCanvasWidth() - 9, box.height());
    PlaceWizardTextBox();
    const bool rightToLeft = FoundationUi().RightToLeftLayout;
    QTextOption option = box.document()->defaultTextOption();
    option.setAlignment(rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    box.document()->setDefaultTextOption(option);
    box.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    box.setPlainText(name);
    box.moveCursor(QTextCursor::End);
    box.setFocus();
}

// The item data are the codes that ActionsNext compares, so a new row needs a branch there. The
// first row is selected, so Next without a press runs the template.
void ShowTemplateActions()
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, ReverseIfRTL(GetResourceText(61, 10)));
    PlaceWizardList(0, 2);
    platform::ListControl& rows = LS(0);
    rows.clear();
    AddListItem(rows, GetResourceText(61, 347), 1);
    AddListItem(rows, GetResourceText(61, 348), 4);
    AddListItem(rows, CommandText(9), 9);
    AddListItem(rows, CommandText(2), 2);
    rows.setSelected(0, true);
    MainWindow()->ShowPopupRows(0);
    ShowWizardList();
}
