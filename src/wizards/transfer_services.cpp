// The stand-ins of the import and export wizards' services until the
// exchange and internet subsystems install theirs: the page builders write
// their text and the rows the wizards choose from, the checks validate and
// move the wizard as the real ones do, the chooser lists a folder, and the
// runs and the connection test transfer and reach nothing. Each records its
// call in RecordedTransferCalls().
#include "wizards/transfer_state.h"

#include "wizards/field_lists.h"
#include "wizards/field_wizards.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_layout.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "export/export_state.h"
#include "foundation/platform_helpers.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lookups/fund_tables.h"
#include "lookups/list_fillers.h"
#include "lookups/screen_records.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

TransferWizardSeams g_seams;
QStringList g_recorded;

constexpr qint32 kAllAccountsRow = -999;
constexpr qint32 kChooserParentRow = -1;
constexpr qint32 kChooserFolderRow = 1;
constexpr qint32 kChooserFileRow = 2;
// Ours: the placeholder run's line that nothing was transferred.
constexpr int kNothingTransferredText = 541;

void Record(const QString& call)
{
    g_recorded.append(call);
}

bool Importing()
{
    return WizardState().Kind == kImportWizardKind;
}

qint32 TableCode()
{
    return qint32(ExportState().TransferTableCode);
}

qint32 FileType()
{
    return qint32(ExportState().ExportFormatType);
}

void Message(const QString& text)
{
    QString title;
    MyMsgGBox(text, 1, title, 0);
}

// The page text from the top, LS(0) emptied below two lines of it.
platform::ListControl& StartListPage(const QString& text)
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, text);
    PlaceWizardList(0, 2);
    LS(0).clear();
    return LS(0);
}

void ShowRowsOf(int n)
{
    FrmMain& w = *MainWindow();
    w.ShowPopupRows(n);
    QListWidget& list = *w.LS[std::size_t(n)];
    list.setEnabled(true);
    list.show();
    list.raise();
}

void EndListPage(qint32 selected)
{
    SelectListItemByData(LS(0), selected);
    ShowRowsOf(0);
    ShowWizardList();
}

void AddText(platform::ListControl& rows, qint32 section, qint32 number, qint32 id)
{
    const QString text = GetResourceText(section, number);
    if (!text.isEmpty()) {
        AddListItem(rows, text, id);
    }
}

void ShowTablePage()
{
    Record(QStringLiteral("ShowImportExportSelectTable"));
    const bool importing = Importing();
    platform::ListControl& rows = StartListPage(GetResourceText(61, importing ? 74 : 75));
    if (importing && FileType() == 3) {
        AddText(rows, 212, 0, 200);
    }
    AddText(rows, 100, 203, 203);
    if (!importing) {
        AddText(rows, 0, 25, 216);
    }
    for (qint32 code : {201, 202, 204, 205, 206, 208, 209, 251, 252, 253, 254, 255}) {
        AddText(rows, 100, code, code);
    }
    if (!importing) {
        AddText(rows, 0, 46, 256);
        AddText(rows, 200, 6, 240);
        AddText(rows, 0, 22, 241);
        AddText(rows, 0, 28, 242);
    }
    EndListPage(TableCode());
}

void ShowFinanceKindPage()
{
    Record(QStringLiteral("ShowImportExportSelectFinanceKind"));
    platform::ListControl& rows = StartListPage(GetResourceText(61, 10));
    FillListFromResources(rows, 189, ListPage().MyFavoritesSubScreen, false, true, 1, 5);
    EndListPage(ListPage().MyFavoritesSubScreen);
}

void ShowAccountPage()
{
    Record(QStringLiteral("ShowImportExportSelectAccount"));
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, Importing() ? 37 : 38));
    platform::ListControl& accounts = LS(2);
    if (TableCode() == 240 && !ListHasItemData(accounts, kAllAccountsRow)) {
        const QString dashes = QStringLiteral("--");
        AddListItem(accounts, dashes + QLatin1Char(' ') + GetResourceText(212, 0) + QLatin1Char(' ') + dashes,
                    kAllAccountsRow);
    }
    PlaceWizardList(2, 2);
    accounts.clearSelection();
    SelectListItemByData(accounts, ListFilterValues().AccountFilter);
    ShowRowsOf(2);
}

void ShowCurrencyPage(int textNumber, qint32 currency)
{
    Record(QStringLiteral("ShowImportExportSelectCurrency(%1,%2)").arg(textNumber).arg(currency));
    platform::ListControl& rows = StartListPage(ReverseIfRTL(GetResourceText(61, textNumber).trimmed()));
    ReadCurrencies(rows, true, true, currency);
    EndListPage(currency);
}

void ShowFinancePage()
{
    Record(QStringLiteral("ShowImportExportSelectFinance"));
    platform::ListControl& rows = StartListPage(GetResourceText(61, 10));
    const qint32 kind = TableCode() - 250;
    const qint32 current = kind >= 2 && kind <= 5 ? ListFilterValues().FinanceItemIDs[std::size_t(kind)] : 0;
    if (kind >= 1 && kind <= 5) {
        FillFinanceItemsList(int(kind), rows, false, true, current);
    }
    EndListPage(current);
}

void ShowFileTypePage()
{
    Record(QStringLiteral("ShowImportExportSelectFileType"));
    platform::ListControl& rows = StartListPage(GetResourceText(61, 39));
    AddText(rows, 160, 1, 1);
    AddText(rows, 160, 9, 9);
    const int last = Importing() ? 6 : 8;
    for (int type = 2; type <= last; ++type) {
        AddText(rows, 160, type, type);
    }
    EndListPage(FileType());
}

// Chosen LS(1) at the left, available LS(0) at the right: the available
// fields are the columns of the table's list screen.
void ShowFieldsPage()
{
    Record(QStringLiteral("ShowImportExportSelectFields"));
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, 40));
    platform::ListControl& available = LS(0);
    available.clear();
    const bool importing = Importing();
    const qint32 code = TableCode();
    if (code > 200 && code < 250) {
        for (const QString& piece : GetListColumnList(code - 200, 0).split(QLatin1Char('|'))) {
            const qint32 id = piece.toInt();
            const QString title = FieldListItemText(id);
            if (id <= 0 || title.isEmpty() || (importing && ListHasItemData(LS(1), id))) {
                continue;
            }
            AddListItem(available, title, id);
        }
    }
    if (importing) {
        AddListItem(available, GetResourceText(61, 77), 255);
    }
    PlaceChooserLists();
    available.clearSelection();
    LS(1).clearSelection();
    ShowRowsOf(0);
    ShowRowsOf(1);
}

QString ChooserFolder()
{
    QString& folder = TransferAnswers().ChooserFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = DataStore().DataFolder.isEmpty() ? QDir::homePath() : DataStore().DataFolder;
    }
    return folder;
}

void ListChooserRows()
{
    platform::ListControl& rows = LS(0);
    rows.clear();
    const QDir dir(ChooserFolder());
    AddListItem(rows, QStringLiteral(".."), kChooserParentRow);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        AddListItem(rows, QLatin1Char('[') + name + QLatin1Char(']'), kChooserFolderRow);
    }
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        AddListItem(rows, name, kChooserFileRow);
    }
    ShowRowsOf(0);
}

void ShowChooserPage()
{
    Record(QStringLiteral("ShowFileChooser"));
    BeginWizardPage();
    int y = 0;
    const QString text = GetResourceText(61, 70);
    const bool tooWide = QFontMetrics(MainWindow()->DetailedCanvas->font()).horizontalAdvance(text) >
                         DetailedCanvasWidth() - 8;
    WriteWizardText(y, tooWide ? GetResourceText(61, 10) : text);
    PlaceWizardList(0, 3);
    ListChooserRows();
    ShowWizardList();
}

void ChooserRowPressed()
{
    Record(QStringLiteral("FileChooserListClick"));
    const platform::ListControl& rows = LS(0);
    const int row = FindFirstSelectedRow(rows);
    if (row < 0) {
        return;
    }
    const QString folder = ChooserFolder();
    const QString text = rows.text(row);
    const qint32 kind = rows.itemData(row);
    if (kind == kChooserParentRow) {
        QDir up(folder);
        if (up.cdUp()) {
            TransferAnswers().ChooserFolder = up.absolutePath();
        }
    } else if (kind == kChooserFolderRow) {
        TransferAnswers().ChooserFolder = QDir(folder).filePath(text.mid(1, text.size() - 2));
    } else {
        MainWindow()->AFTextboxDetailed->setPlainText(QDir(folder).filePath(text));
    }
    ListChooserRows();
}

void SetFileType(platform::ListControl& list, qint32 type)
{
    Record(QStringLiteral("SetImportExportFileType(%1)").arg(type));
    const bool allowed = Importing() ? (type == 1 || type == 2 || type == 3 || type == 5 || type == 6 || type == 9)
                                     : (type >= 1 && type <= 9);
    if (allowed) {
        ExportState().ExportFormatType = ImportExportFileType(type);
        return;
    }
    QString title = GetMsgTitle();
    MyMsgGBox(GetResourceText(61, 147), 1, title, 0);
    list.clearSelection();
    ExportState().ExportFormatType = ImportExportFileType::None;
}

void ContinueAfterTableChoice()
{
    if (!Importing()) {
        JumpToWizardPage(4);
        return;
    }
    const qint32 type = FileType();
    JumpToWizardPage(type == 3 || type == 6 ? 8 : 7);
}

void CheckTable()
{
    Record(QStringLiteral("CheckImportExportTable"));
    const qint32 code = TableCode();
    TransferAnswers().ProposedFileName = TransferWizardServices().TableCodeName(code);
    if (!Importing() && code == 256) {
        ExportState().ExportTitle = GetKupotGemelName(ExportState().YieldsFund);
        JumpToWizardPage(15);
    } else if (code == 205 || code == 209 || code == 240 || code > 250) {
        GoWizardPage(true);
    } else if (code < 1) {
        Message(GetResourceText(61, 76));
    } else {
        ContinueAfterTableChoice();
    }
}

void CheckSource()
{
    Record(QStringLiteral("CheckImportExportSource"));
    const qint32 code = TableCode();
    const qint32 account = ListFilterValues().AccountFilter;
    if (code == 205 && ListPage().MyFavoritesSubScreen == 0) {
        Message(GetResourceText(3, 47));
    } else if ((code == 209 || code == 240) && account < 1 && !(code == 240 && account == kAllAccountsRow)) {
        Message(GetResourceText(3, 47));
    } else if (code == 251) {
        if (ListFilterValues().RateCurrencyIDs[0] < 1) {
            Message(ReverseIfRTL(GetResourceText(61, 5)));
        } else {
            GoWizardPage(true);
        }
    } else {
        ContinueAfterTableChoice();
    }
}

void CheckCurrency()
{
    Record(QStringLiteral("CheckImportExportCurrency"));
    if (ListFilterValues().RateCurrencyIDs[1] < 1) {
        Message(GetResourceText(61, 5));
        return;
    }
    ContinueAfterTableChoice();
}

void CheckFields()
{
    Record(QStringLiteral("CheckImportExportFields"));
    if (LS(1).count() == 0) {
        Message(GetResourceText(61, 78));
        return;
    }
    const qint32 type = FileType();
    if (Importing()) {
        if (type == 9) {
            JumpToWizardPage(15);
        } else if (type == 2) {
            JumpToWizardPage(16);
        } else {
            GoWizardPage(true);
        }
        return;
    }
    if (type == 7) {
        Record(QStringLiteral("PrinterDialog"));
        JumpToWizardPage(8);
        return;
    }
    GoWizardPage(true);
}

void CheckFile()
{
    Record(QStringLiteral("CheckImportExportFile"));
    ExportStateRecord& ex = ExportState();
    ex.ExportFilePath = MainWindow()->AFTextboxDetailed->toPlainText();
    if (ex.ExportFilePath.isEmpty()) {
        Message(GetResourceText(61, 71));
        return;
    }
    if (!Importing()) {
        if (QFileInfo::exists(ex.ExportFilePath)) {
            MessagePanel().PendingMsgAction = QStringLiteral("FE");
            QString title = GetMsgTitle();
            MyMsgGBox(GetResourceText(61, 173), 4, title, 0);
            // Next waits for the answer.
            WizardState().NextEnabled = false;
            return;
        }
        GoWizardPage(true);
        return;
    }
    const qint32 type = FileType();
    if (!(type >= 1 && type <= 6) && type != 9) {
        ex.ExportFormatType = ImportExportFileType::DelimitedText;
    }
    QFile test(ex.ExportFilePath);
    if (!test.open(QIODevice::ReadOnly)) {
        Message(GetResourceText(61, 87));
        return;
    }
    test.close();
    JumpToWizardPage(3);
}

QString ExtensionOf(qint32 type)
{
    switch (type) {
    case 1:
    case 9:
        return QStringLiteral(".txt");
    case 2:
        return QStringLiteral(".xls");
    case 3:
        return QStringLiteral(".qif");
    case 4:
        return QStringLiteral(".doc");
    case 5:
        return QStringLiteral(".mdb");
    case 6:
        return QStringLiteral(".xml");
    default:
        return QString();
    }
}

void CheckFileType()
{
    Record(QStringLiteral("CheckImportExportFileType"));
    const qint32 type = FileType();
    if (type == 0) {
        Message(GetResourceText(61, 55));
        return;
    }
    if (!Importing()) {
        TransferAnswers().ProposedExtension = ExtensionOf(type);
        JumpToWizardPage(6);
    } else if (type == 5) {
        JumpToWizardPage(17);
    } else {
        GoWizardPage(true);
    }
}

bool ValidExcelRange(const QString& text)
{
    Record(QStringLiteral("IsValidExcelRange"));
    static const QRegularExpression range(QStringLiteral("^[A-Za-z]+[0-9]+:[A-Za-z]+[0-9]+$"));
    return text.isEmpty() || range.match(text).hasMatch();
}

QString TableName(qint32 code)
{
    switch (code) {
    case 201:
        return QStringLiteral("Accounts");
    case 202:
        return QStringLiteral("Vendors");
    case 203:
        return QStringLiteral("Actions");
    case 204:
        return QStringLiteral("Categories");
    case 205:
        return QStringLiteral("Finance");
    case 206:
    case 240:
        return QStringLiteral("Balances");
    case 208:
        return QStringLiteral("Persons");
    case 209:
        return QStringLiteral("Payments");
    case 216:
        return QStringLiteral("CatReport");
    case 241:
        return QStringLiteral("CategoriesDis");
    case 242:
        return QStringLiteral("Forecast");
    case 256:
        return QStringLiteral("Yields");
    default:
        return code >= 251 && code <= 255 ? QStringLiteral("Rates") : QString();
    }
}

void NothingTransferred(const QString& run)
{
    Record(run);
    WriteTransferResult(GetResourceText(61, kNothingTransferredText));
}

void ShowNoConnection()
{
    Record(QStringLiteral("ShowNoConnectionMessage"));
    Message(GetResourceText(61, 111) + QLatin1Char(' ') + GetResourceText(61, 119));
}

}  // namespace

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
    TransferWizardSeams& s = g_seams;
    s.GetImportExportFieldName = [](qint32) { return QStringLiteral("-"); };
    s.TableCodeName = &TableName;
    s.ShowImportExportSelectTable = &ShowTablePage;
    s.ShowImportExportSelectFinanceKind = &ShowFinanceKindPage;
    s.ShowImportExportSelectAccount = &ShowAccountPage;
    s.ShowImportExportSelectCurrency = &ShowCurrencyPage;
    s.ShowImportExportSelectFinance = &ShowFinancePage;
    s.ShowImportExportSelectFileType = &ShowFileTypePage;
    s.ShowImportExportSelectFields = &ShowFieldsPage;
    s.ShowFileChooser = &ShowChooserPage;
    s.FileChooserListClick = &ChooserRowPressed;
    s.SetImportExportFileType = &SetFileType;
    s.CheckImportExportTable = &CheckTable;
    s.CheckImportExportSource = &CheckSource;
    s.CheckImportExportCurrency = &CheckCurrency;
    s.CheckImportExportFields = &CheckFields;
    s.CheckImportExportFile = &CheckFile;
    s.CheckImportExportFileType = &CheckFileType;
    s.IsValidExcelRange = &ValidExcelRange;
    s.ListAccessTables = [](platform::ListControl&, int& count) {
        Record(QStringLiteral("ListAccessTables"));
        count = 0;
        return false;
    };
    s.RunImport = [] { NothingTransferred(QStringLiteral("RunImport")); };
    s.RunExport = [] { NothingTransferred(QStringLiteral("RunExport")); };
    s.ResolveSiteHost = [] { Record(QStringLiteral("ResolveHost")); };
    s.IsInternetConnected = [] {
        Record(QStringLiteral("IsInternetConnected"));
        return false;
    };
    s.ShowNoConnectionMessage = &ShowNoConnection;
}

void WriteTransferResult(const QString& line)
{
    TransferWizardAnswers& a = TransferAnswers();
    a.RunResultLines.append(line);
    BeginWizardPage();
    WriteWizardText(a.RunPageLine, line);
}
