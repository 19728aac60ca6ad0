/*
 * Builds the pages of the import and export wizards on which the user picks from a list, and holds
 * the table of fields each table code offers. A page writes its text, places a list below it,
 * fills the list and selects the answer held in the shared state, so going back shows the earlier
 * choice; the field page alone starts afresh. The field table feeds both the field list and the
 * set of known column titles. GetImportExportFieldName goes the other way, from a field id to its
 * title, through a mapping that has to be kept in step with that table.
 */
#include "exchange/transfer_pages.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "export/export_state.h"
#include "export/import_staging.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lookups/list_fillers.h"
#include "lookups/screen_records.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/field_wizards.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_layout.h"

#include <QListWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kRecordNumberNone = -1;
constexpr qint32 kQifEverything = 200;

bool Importing()
{
    return WizardState().Kind == kImportWizardKind;
}

qint32 TableCode()
{
    return qint32(ExportState().TransferTableCode);
}

QString TrimmedReversed(qint32 section, qint32 number)
{
    return ReverseIfRTL(GetResourceText(section, number).trimmed());
}

// The page's text from the top and LS(n) placed below it: two lines, or as
// many as the text took (a long one is not hidden under the list).
void StartPage(const QString& text, int list)
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, text);
    // At least 1, so the division below holds even with a text height of 0.
    const int line = std::max(1, FoundationUi().TextHeight);
    // Rounded up to whole lines: text that ends at 50 with lines of 20 gives (50 + 19) / 20 = 3.
    // Text of a single line still leaves 2.
    PlaceWizardList(list, std::max(2, (y + line - 1) / line));
}

void ShowList(int n)
{
    FrmMain& w = *MainWindow();
    w.ShowPopupRows(n);
    QListWidget& list = *w.LS[std::size_t(n)];
    list.setEnabled(true);
    list.show();
    list.raise();
}

void FollowWindowLayout(int n)
{
    MainWindow()->LS[std::size_t(n)]->setLayoutDirection(FoundationUi().RightToLeftLayout ? Qt::RightToLeft
                                                                                          : Qt::LeftToRight);
}

// The list selected at the row of the answer (none when it has no row),
// shown and focused.
void EndListPage(qint32 answer)
{
    platform::ListControl& rows = LS(0);
    rows.clearSelection();
    SelectListItemByData(rows, answer);
    ShowList(0);
    ShowWizardList();
    MainWindow()->LS[0]->setFocus();
}

void AddRange(platform::ListControl& list, qint32 section, qint32 first, qint32 last)
{
    FillListFromResources(list, section, kRecordNumberNone, false, false, first, last);
}

// One row of a table's field list: every text of a section from first to
// last that the language table has, its number the id; or one text (a
// second one joined to it by "-") with its id, always added; or the record
// number "#" (section 0).
struct FieldRow {
    // 0 marks the record number, so a text of the language table's section 0 cannot be used as a
    // field row.
    qint32 section = 0;
    qint32 first = 0;
    qint32 last = -1;  // -1: one text, with id
    qint32 id = 0;
    // This flag and importOnly are honoured by FillTableFields; TableColumnTitles takes the rows
    // whatever they say.
    bool exportOnly = false;
    qint32 joinedSection = 0;
    qint32 joinedNumber = -1;
    bool importOnly = false;
};

constexpr FieldRow Texts(qint32 section, qint32 first, qint32 last)
{
    return {section, first, last};
}

constexpr FieldRow Text(qint32 section, qint32 number, qint32 id, bool exportOnly = false)
{
    return {section, number, -1, id, exportOnly};
}

constexpr FieldRow Joined(qint32 section, qint32 number, qint32 joinedSection, qint32 joinedNumber, qint32 id)
{
    return {section, number, -1, id, false, joinedSection, joinedNumber};
}

constexpr FieldRow RecordNumber(qint32 id)
{
    return {0, 0, -1, id, true};
}

// A statement's Debit and Credit columns, read into the one amount.
constexpr qint32 kDebitText = 720;
constexpr qint32 kCreditText = 721;
constexpr FieldRow DebitColumn()
{
    return {61, kDebitText, -1, kImportDebitColumn, false, 0, -1, true};
}
constexpr FieldRow CreditColumn()
{
    return {61, kCreditText, -1, kImportCreditColumn, false, 0, -1, true};
}

// The order of the rows is their order in the field list. A range uses each text's number as its
// id, so a text from another section needs an id the ranges leave free: for 203, text 6 of section
// 1 becomes 33 and text 3 of section 4 becomes 34. Ids must stay unique within a code, because a
// chosen field is known by its id alone, and a change here needs the matching change in
// FieldTitle.
const std::vector<FieldRow>& FieldRowsOf(qint32 code)
{
    static const std::map<qint32, std::vector<FieldRow>> kRows = {
        {201, {Texts(1, 0, 8), RecordNumber(9)}},
        {202, {Texts(2, 0, 2), RecordNumber(4)}},
        {203,
         {Texts(3, 0, 6), Texts(3, 8, 27), Text(3, 32, 32), Text(1, 6, 33), Text(4, 3, 34, true),
          Texts(3, 120, 132), DebitColumn(), CreditColumn()}},
        {204, {Texts(4, 0, 7), RecordNumber(9)}},
        {205, {Texts(5, 0, 2), RecordNumber(4)}},
        {206, {Text(3, 11, 0), Text(3, 3, 1), Text(9, 2, 2)}},
        {240,
         {Text(3, 11, 0), Text(3, 3, 1), Text(9, 2, 2), Text(1, 6, 3), Joined(9, 2, 9, 11, 4), Text(9, 11, 5),
          Text(7, 11, 6), Joined(3, 11, 7, 11, 7), Text(9, 3, 8)}},
        {208, {Texts(8, 0, 2), RecordNumber(4)}},
        {209,
         {Texts(9, 0, 13), Text(3, 1, 20, true), Text(3, 2, 21, true), Text(3, 32, 22, true), DebitColumn(),
          CreditColumn()}},
        {216, {Text(4, 12, 12), Text(3, 35, 35), Text(104, 1, 19), Text(4, 8, 8), Text(3, 151, 151)}},
        {241, {Text(3, 35, 1), Text(104, 1, 2), Text(3, 151, 3), Text(3, 31, 5)}},
        {242, {Text(9, 2, 2), Joined(9, 2, 9, 11, 4), Text(3, 31, 5)}},
        {251, {Text(7, 0, 0), Text(7, 11, 11)}},
        {252, {Text(7, 0, 0), Text(7, 12, 12)}},
        {253, {Text(7, 0, 0), Text(7, 13, 13)}},
        {254, {Text(7, 0, 0), Text(7, 14, 14)}},
        {255, {Text(7, 0, 0), Text(7, 15, 15)}},
        {256, {Text(200, 27, 0), Texts(170, 1, 3)}},
    };
    // Static, so that an unknown code also gets a reference that outlives the call.
    static const std::vector<FieldRow> kNone;
    const auto it = kRows.find(code);
    return it == kRows.end() ? kNone : it->second;
}

// The section whose texts title a field id of a table with a range of its
// own, 0 when the table has none.
qint32 FieldSectionOf(qint32 code)
{
    switch (code) {
    case 201:
        return 1;
    case 202:
        return 2;
    case 204:
        return 4;
    case 205:
        return 5;
    case 208:
        return 8;
    default:
        return 0;
    }
}

// The id of "#" differs from table to table, 9 for 201 and 204 but 4 for 202, 205 and 208, so it
// is looked up in the table's rows.
bool IsRecordNumber(qint32 code, qint32 id)
{
    for (const FieldRow& row : FieldRowsOf(code)) {
        if (row.section == 0 && row.id == id) {
            return true;
        }
    }
    return false;
}

// The title of a field as (section, number); false when the field has none.
bool FieldTitle(qint32 code, qint32 id, qint32& section, qint32& number)
{
    number = id;
    // Tested before the sections, because the ids of these two columns are not text numbers and
    // would be looked up as such further down.
    if ((code == 203 || code == 209) && (id == kImportDebitColumn || id == kImportCreditColumn)) {
        section = 61;
        number = id == kImportDebitColumn ? kDebitText : kCreditText;
        return true;
    }
    // The id is not compared with the rows of the table. A number without a text is caught later,
    // where GetImportExportFieldName turns an empty title into "-".
    if (const qint32 s = FieldSectionOf(code); s > 0) {
        section = s;
        return true;
    }
    switch (code) {
    case 203:
        section = 3;
        // Undoes the ids 33 and 34 that FieldRowsOf gives to texts of other sections; the other
        // ids of this table are text numbers of section 3.
        if (id == 33) {
            section = 1;
            number = 6;
        } else if (id == 34) {
            section = 4;
            number = 3;
        }
        return true;
    case 206: {
        // Indexed by field id, in the order of the rows of 206 in FieldRowsOf.
        static const qint32 kTitles[][2] = {{3, 11}, {3, 3}, {9, 2}};
        if (id < 0 || id > 2) {
            return false;
        }
        section = kTitles[id][0];
        number = kTitles[id][1];
        return true;
    }
    case 209:
        section = 9;
        if (id >= 20 && id <= 22) {
            section = 3;
            // Ids 20 and 21 give texts 1 and 2 of section 3, and 22 gives text 32.
            number = id == 22 ? 32 : id - 19;
        }
        return true;
    case 216:
        if (id == 12 || id == 8) {
            section = 4;
        } else if (id == 151 || id == 35) {
            section = 3;
        } else if (id == 19) {
            section = 104;
            number = 1;
        } else {
            return false;
        }
        return true;
    case 251:
    case 252:
    case 253:
    case 254:
    case 255:
        section = 7;
        return true;
    case 256:
        section = id == 0 ? 200 : 170;
        number = id == 0 ? 27 : id;
        return true;
    default:
        return false;
    }
}

}  // namespace

void ShowImportExportSelectTable()
{
    const bool importing = Importing();
    StartPage(GetResourceText(61, importing ? 74 : 75), 0);
    platform::ListControl& rows = LS(0);
    rows.clear();
    // Offered only once the type is known to be QIF, which works because an import settles the
    // type before it comes to this page.
    if (importing && ExportState().ExportFormatType == ImportExportFileType::Qif) {
        AddResourceItem(rows, 212, 0, kQifEverything);
    }
    // Rows appear in the order of these calls, so Actions is listed ahead of the lower codes 201
    // and 202.
    AddTableCodeItems(203, 203);
    if (!importing) {
        rows.addItem(ReverseIfRTL(GetResourceText(0, 25)), 216);
    }
    AddTableCodeItems(201, 202);
    AddTableCodeItems(204, 209);
    AddTableCodeItems(251, 255);
    // These codes, like 216 above, are offered for export only.
    if (!importing) {
        rows.addItem(ReverseIfRTL(GetResourceText(0, 46)), 256);
        rows.addItem(ReverseIfRTL(GetResourceText(200, 6)), 240);
        rows.addItem(ReverseIfRTL(GetResourceText(0, 22)), 241);
        rows.addItem(ReverseIfRTL(GetResourceText(0, 28)), 242);
    }
    EndListPage(TableCode());
}

void ShowImportExportSelectFinanceKind()
{
    StartPage(TrimmedReversed(61, 10), 0);
    const qint32 kind = ListPage().MyFavoritesSubScreen;
    FillListFromResources(LS(0), 189, kind, true, false, 0, 999);
    EndListPage(kind);
}

void ShowImportExportSelectAccount()
{
    const qint32 code = TableCode();
    // For other codes nothing is drawn and no list is touched.
    if (code != 209 && code != 240) {
        return;
    }
    StartPage(GetResourceText(61, Importing() ? 37 : 38), 2);
    platform::ListControl& accounts = LS(2);
    // LS(2) is neither cleared nor filled here, so the row may still be there from an earlier
    // visit and must not be added twice.
    if (code == 240 && !ListHasItemData(accounts, kAllAccountsId)) {
        const QString dashes = QStringLiteral("--");
        accounts.addItem(dashes + GetResourceText(212, 0) + dashes, kAllAccountsId);
    }
    // An import into an account the profile lacks makes it here.
    if (code == 209 && Importing()) {
        AddNewAccountRow(accounts);
    }
    FollowWindowLayout(2);
    accounts.clearSelection();
    SelectListItemByData(accounts, ListFilterValues().AccountFilter);
    ShowList(2);
}

void ShowImportActionsAccount()
{
    platform::ListControl& accounts = LS(2);
    // With no account that fits the user makes one here.
    AddNewAccountRow(accounts);
    StartPage(GetResourceText(61, 722), 2);
    FollowWindowLayout(2);
    accounts.clearSelection();
    // The answer is kept apart from AccountFilter, which the account page of 209 and 240 uses.
    // CheckImportActionsAccount reads this same field.
    SelectListItemByData(accounts, ExportState().ImportActionsAccount);
    ShowList(2);
}

void ShowImportExportSelectCurrency(int textNumber, qint32 currency)
{
    StartPage(TrimmedReversed(61, textNumber), 0);
    ReadCurrencies(LS(0), true, false, currency);
    EndListPage(currency);
}

void ShowImportExportSelectFinance()
{
    const qint32 code = TableCode();
    if (code < 250) {
        // A code without finance series reached the page: the table again.
        JumpToWizardPage(Importing() ? 4 : 1);
        QString title;
        MyMsgGBox(GetResourceText(61, 76), 1, title, 0);
        return;
    }
    StartPage(TrimmedReversed(61, 10), 0);
    platform::ListControl& rows = LS(0);
    rows.clear();
    // Codes 252 to 255 give kinds 2 to 5, which index FinanceItemIDs directly. The range test
    // keeps other codes, such as 251 with kind 1, from reading an item; they start with 0, no
    // item.
    const int kind = int(code - 250);
    const qint32 current = kind >= 2 && kind <= 5 ? ListFilterValues().FinanceItemIDs[std::size_t(kind)] : 0;
    if (code == 252 || code == 253) {
        FillFinanceDataList(kind, Settings().CountryID, rows, true, current, false);
    } else if (code == 254 || code == 255) {
        FillFinanceItemsList(kind, rows, true, true, current);
    }
    EndListPage(current);
}

void ShowImportExportSelectMemo(bool withEmptyEntry)
{
    StartPage(TrimmedReversed(61, 10), 0);
    platform::ListControl& rows = LS(0);
    rows.clear();
    if (withEmptyEntry) {
        // The empty entry goes in first and carries 0, the same value that stands for no memo
        // chosen, so row 0 can be selected below without a search.
        rows.addItem(QLatin1Char('<') + GetResourceText(255, 0) + QLatin1Char('>'), 0);
    }
    if (!OpenMemoDatabase()) {
        QString title;
        MyMsgGBox(ReverseIfRTL(QStringLiteral("Unable to open memo database")), 1, title, 0);
        return;
    }
    // A reference into the wizard's answers, so the reset below changes the answer itself and not
    // a copy.
    qint32& chosen = TransferAnswers().ChosenMemoRecord;
    bool matched = false;
    const db::Handle h = DataStore().MemoTableHandle;
    for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
        const qint32 id = db::CurrentRecordID(h);
        // Called inside the walk because the line belongs to the record the table stands on; it is
        // stored with that record's id.
        rows.addItem(GetMemoFirstLine(30), id);
        if (id == chosen) {
            rows.setSelected(rows.count() - 1, true);
            matched = true;
        }
    }
    db::CloseDatabase(h);
    // The handle is shared state, so it is zeroed along with the close and nobody finds a closed
    // one there.
    DataStore().MemoTableHandle = 0;
    if (!matched) {
        // The memo chosen earlier is no longer in the table. Its id is dropped, so that the answer
        // does not name a record the list cannot show.
        chosen = 0;
        if (withEmptyEntry) {
            rows.setSelected(0, true);
        }
    }
    ShowList(0);
    ShowWizardList();
}

void ShowImportExportSelectFileType()
{
    const bool importing = Importing();
    const bool hebrew = Settings().LanguageName == QStringLiteral("Hebrew");
    StartPage(GetResourceText(61, importing && hebrew ? 360 : 39), 0);
    platform::ListControl& rows = LS(0);
    rows.clear();
    // The two text types lead the list in both wizards. The import rows, 1 and 9 here and 2, 3, 5
    // and 6 below, are the very types SetImportExportFileType accepts for an import.
    AddResourceItem(rows, 160, 1, 1);
    AddResourceItem(rows, 160, 9, 9);
    if (importing) {
        // Only what the import reads: no word-processor document.
        for (const qint32 type : {2, 3, 5, 6}) {
            AddResourceItem(rows, 160, type, type);
        }
    } else {
        AddRange(rows, 160, 2, 8);
    }
    EndListPage(qint32(ExportState().ExportFormatType));
}

void ShowImportExportSelectFields()
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, 40));
    platform::ListControl& available = LS(0);
    available.clear();
    FillTableFields(available);
    // Lets a column of the file be passed over, which has no use in an export.
    if (Importing()) {
        AddResourceItem(available, 61, 77, kSkippedColumnId);
    }
    PlaceWizardList(1, 2);
    // Each visit starts without chosen fields. The same id means another field under another table
    // code, so a choice left from an earlier table would be misread.
    LS(1).clear();
    PlaceWizardList(0, 2);
    // Half the page each: the chosen fields at the left, the available
    // ones at the right, as high as each other.
    PlaceChooserLists();
    FollowWindowLayout(1);
    available.clearSelection();
    ShowList(0);
    ShowList(1);
}

void FillTableFields(platform::ListControl& list)
{
    const bool importing = Importing();
    for (const FieldRow& row : FieldRowsOf(TableCode())) {
        // Comes before the test of the flags because AddRecordNumberField makes its own test of
        // the wizard's kind.
        if (row.section == 0) {
            AddRecordNumberField(list, row.id);
        } else if ((row.exportOnly && importing) || (row.importOnly && !importing)) {
            continue;
        } else if (row.last >= 0) {
            // last tells a range from a single text, and joinedNumber then tells a joined title
            // from a plain one; both are -1 by default, since 0 is a valid text number.
            AddRange(list, row.section, row.first, row.last);
        } else if (row.joinedNumber >= 0) {
            list.addItem(GetResourceText(row.section, row.first) + QLatin1Char('-') +
                             GetResourceText(row.joinedSection, row.joinedNumber),
                         row.id);
        } else {
            AddResourceItem(list, row.section, row.first, row.id);
        }
    }
}

// Titles are stored trimmed and in lower case, so a heading must be put in the same form before it
// is looked up. Export-only rows and "#" are included even during an import, so headings that an
// export can write are in the set as well. Equal titles fall together into one entry.
QSet<QString> TableColumnTitles()
{
    QSet<QString> titles;
    const auto add = [&titles](const QString& title) {
        if (!title.trimmed().isEmpty()) {
            titles.insert(title.trimmed().toLower());
        }
    };
    for (const FieldRow& row : FieldRowsOf(TableCode())) {
        if (row.section == 0) {
            add(QStringLiteral("#"));
        } else if (row.last >= 0) {
            // Numbers in the range that have no text give an empty title, which add drops.
            for (qint32 n = row.first; n <= row.last; ++n) {
                add(GetResourceText(row.section, n));
            }
        } else if (row.joinedNumber >= 0) {
            add(GetResourceText(row.section, row.first) + QLatin1Char('-') +
                GetResourceText(row.joinedSection, row.joinedNumber));
        } else {
            add(GetResourceText(row.section, row.first));
        }
    }
    return titles;
}

void AddRecordNumberField(platform::ListControl& list, qint32 id)
{
    if (WizardState().Kind == kExportWizardKind) {
        list.addItem(QStringLiteral("#"), id);
    }
}

void AddTableCodeItems(qint32 from, qint32 to)
{
    // The texts of section 100 are numbered by table code, so a text's number serves as the row's
    // code. Rows are appended, which lets the table page call this several times after one clear.
    FillListFromResources(LS(0), 100, TableCode(), false, false, from, to);
}

QString GetImportExportFieldName(qint32 id)
{
    const qint32 code = TableCode();
    // Must come before FieldTitle, which takes the id for a text number: for table 201 it would
    // look up text 9 of section 1 instead of giving "#".
    if (IsRecordNumber(code, id)) {
        return QStringLiteral("#");
    }
    qint32 section = 0;
    qint32 number = 0;
    if (!FieldTitle(code, id, section, number)) {
        return QStringLiteral("-");
    }
    const QString title = GetResourceText(section, number);
    return title.isEmpty() ? QStringLiteral("-") : title;
}
