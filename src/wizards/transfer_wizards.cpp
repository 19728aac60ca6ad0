/*
 * Drives the import and the export wizard through one set of functions registered for both kinds:
 * each of them looks at WizardState().Page and at the kind that is running. Pages common to both,
 * such as the start, the run and the template pages, are served first, and the rest goes to the
 * kind's own switch. Presses and Next store the answers in ExportState(), the list filters and
 * TransferAnswers(), and the services in TransferWizardServices() check them and do the transfer.
 * Back keeps no history but works out the page before from the table code and file type, so a new
 * way forward needs a matching case in ImportBackPage or ExportBackPage.
 */
#include "wizards/transfer_wizards.h"

#include "wizards/field_lists.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_templates.h"
#include "wizards/wizard_controls.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_modules.h"
#include "detail/detail_defaults.h"
#include "detail/detail_mapping.h"
#include "foundation/platform_helpers.h"
#include "export/export_state.h"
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

#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The pages from here to the rename page are handled before the kinds' own pages, so none of these
// numbers may be given to an import or export page.
constexpr int kStartPage = 0;
constexpr int kKeepPage = 9;
constexpr int kTransferRunPage = 8;
constexpr int kNamePage = 10;
constexpr int kSavedPage = 11;
constexpr int kTemplatesPage = 20;
constexpr int kActionsPage = 21;
constexpr int kRunPage = 22;
constexpr int kRenamePage = 23;

constexpr qint32 kUse = 1;
constexpr qint32 kRename = 4;
constexpr qint32 kDuplicate = 9;
constexpr qint32 kDelete = 2;

constexpr int kPrinter = 7;
constexpr int kEmail = 8;
constexpr int kFixedWidth = 9;
constexpr int kSpreadsheet = 2;
constexpr int kQif = 3;
constexpr int kXml = 6;

constexpr qint32 kFinanceCode = 205;
constexpr qint32 kPaymentsCode = 209;
constexpr qint32 kAccountBalancesCode = 240;
constexpr qint32 kRatesCode = 251;
constexpr qint32 kYieldsCode = 256;
constexpr qint32 kSkipColumn = 255;
constexpr qint32 kYieldsGroupCountry = 4;

// Import pages of their own.
constexpr int kImportFilePage = 1;
// Numbers repeat between the kinds: 4 is the import's table page and the export's file-type page.
// A page number below is therefore compared together with the kind.
constexpr int kImportTypePage = 3;
constexpr int kImportTablePage = 4;
constexpr int kImportSelectionPage = 5;
constexpr int kImportCurrencyPage = 6;
constexpr int kImportFieldsPage = 7;
constexpr int kWidthsPage = 15;
constexpr int kRangePage = 16;
constexpr int kAccessPage = 17;
constexpr int kImportAccountPage = kImportActionsAccountPage;
// Ours: the name, type and currency of an account made on an account page.
constexpr int kNewAccountNamePage = 24;
constexpr int kNewAccountTypePage = 25;
constexpr int kNewAccountCurrencyPage = 26;
// Export pages of their own.
constexpr int kExportTablePage = 1;
constexpr int kExportSelectionPage = 2;
constexpr int kExportCurrencyPage = 3;
constexpr int kExportTypePage = 4;
constexpr int kExportFieldsPage = 6;
constexpr int kTargetPage = 7;
// Ours: what the run will leave out, shown before it runs.
constexpr int kFilterPage = 12;
constexpr int kCountryPage = 15;
constexpr int kFundGroupPage = 16;
constexpr int kFundPage = 17;

// Ours: the new account's row, its pages' texts and their messages.
constexpr int kNewAccountRowText = 766;
constexpr int kNewAccountNameText = 767;
constexpr int kNewAccountTypeText = 768;
constexpr int kNewAccountCurrencyText = 769;
constexpr int kNoAccountNameText = 785;
constexpr int kAccountExistsText = 786;
constexpr qint32 kAccountTypeSection = 204;
constexpr qint32 kBankAccountType = 2;
// Ours: the template was not kept because a field of it holds "|".
constexpr int kFieldHoldsBarText = 540;
// Ours: the filter page's texts.
constexpr int kFilterInForceText = 740;
constexpr int kFilteredOnlyText = 741;
constexpr int kAllRecordsText = 742;
constexpr int kFilterCategoryText = 744;
constexpr int kFilterVendorText = 745;
constexpr int kFilterCurrencyText = 746;
constexpr int kFilterPersonText = 747;
constexpr int kFilterOtherText = 748;
constexpr qint32 kActionsCode = 203;
constexpr qint32 kFilteredOnly = 1;
constexpr qint32 kAllRecords = 2;

bool Importing()
{
    return WizardState().Kind == kImportWizardKind;
}

// The template pages read the choice from the settings each time instead of passing it on; Next on
// the templates page must have saved it first.
qint32 ChosenTemplate()
{
    return Importing() ? Settings().ChosenImportTemplate : Settings().ChosenExportTemplate;
}

// Guards the rename. Def holds other defaults too, and a chosen id outside the running wizard's
// twenty would overwrite one of them; for an import 250 to 269 pass.
bool InRange(qint32 id)
{
    const qint32 base = TemplateRangeStart();
    return id >= base && id < base + kTemplatesPerWizard;
}

QString TypedText()
{
    return MainWindow()->AFTextboxDetailed->toPlainText();
}

void WriteText(int number)
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, number));
}

// The template is stored while the page is being drawn, so calling this is not a mere redraw.
void ShowSavedPage()
{
    TransferWizardAnswers& a = TransferAnswers();
    a.TemplateSaveResult = Importing() ? SaveImportTemplate() : SaveExportTemplate();
    BeginWizardPage();
    int y = 0;
    if (a.TemplateSaveResult == kTemplateSaved) {
        WriteWizardText(y, GetResourceText(61, Importing() ? 342 : 341));
        return;
    }
    // This text heads every failure. A full range and a field with a bar add a line with the
    // reason; a table that did not open gets the heading alone.
    WriteWizardText(y, GetResourceText(61, 344));
    if (a.TemplateSaveResult == kTemplateRangeFull) {
        WriteWizardText(y, GetResourceText(61, 345));
    } else if (a.TemplateSaveResult == kTemplateFieldHoldsBar) {
        WriteWizardText(y, GetResourceText(61, kFieldHoldsBarText));
    }
}

void ShowTemplatesPage()
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, ReverseIfRTL(GetResourceText(61, 10)));
    PlaceWizardList(0, 2);
    ListTemplates(true);
}

// A file the export would replace without the file page's question.
bool ExportTargetExists()
{
    const ExportStateRecord& ex = ExportState();
    const int type = int(ex.ExportFormatType);
    // The printer and e-mail types are left out whatever path the state still holds from an
    // earlier export.
    return type != kPrinter && type != kEmail && !ex.ExportFilePath.isEmpty() && QFileInfo::exists(ex.ExportFilePath);
}

// Loads and runs the chosen template as the page is shown. Scrolling draws the page again with
// keepScroll set; the kept lines are then written and nothing is run a second time.
void ShowRunPage(bool keepScroll)
{
    BeginWizardPage();
    if (keepScroll) {
        WriteTransferResultAgain();
        return;
    }
    BeginTransferResult();
    // The load fills the state that the runs below work from, so it has to come first.
    const quint8 result = Importing() ? LoadImportTemplate() : LoadExportTemplate();
    if (result != kTemplateRuns) {
        // Each refusal has its own text: an empty template, result 5, shows text 355, and a newer
        // one, result 6, shows 356.
        WriteText(350 + result);
        return;
    }
    if (Importing()) {
        TransferWizardServices().RunImport();
        return;
    }
    if (ExportTargetExists()) {
        // The export does not start on this path. The pending action is set before the question
        // appears, and RunTemplateExport is the entry that runs the loaded template without asking
        // about the file again.
        MessagePanel().PendingMsgAction = QStringLiteral("FE");
        QString title = GetMsgTitle();
        MyMsgGBox(GetResourceText(61, 173) + QLatin1Char('\n') + ExportState().ExportFilePath, 4, title, 0);
        return;
    }
    TransferWizardServices().RunExport();
}

// The text is copied as it is, name included, into the lowest free id, so the list shows the same
// name twice until one of them is renamed.
void DuplicateChosenTemplate()
{
    const quint8 result = SaveTemplateRecord(ReadDefaultStr(ChosenTemplate(), kUseDef));
    // The list is drawn again before a message, so that the message stands over the present rows.
    JumpToWizardPage(kTemplatesPage);
    if (result == kTemplateRangeFull) {
        QString title;
        MyMsgGBox(GetResourceText(61, 344) + QLatin1Char(' ') + GetResourceText(61, 345), 1, title, 0);
    }
}

void ActionsNext()
{
    qint32 action = 0;
    if (!ChosenWizardRow(action)) {
        return;
    }
    TransferAnswers().TemplateAction = action;
    if (action == kUse) {
        JumpToWizardPage(kRunPage);
    } else if (action == kRename) {
        JumpToWizardPage(kRenamePage);
    } else if (action == kDuplicate) {
        DuplicateChosenTemplate();
    } else if (action == kDelete) {
        const qint32 id = ChosenTemplate();
        // The same id as both ends limits the deletion to this one template.
        DeleteDefaultsRange(id, id, false, kUseDef);
        JumpToWizardPage(kTemplatesPage);
    }
}

TransferWizardSeams& Up()
{
    return TransferWizardServices();
}

qint32 TableCode()
{
    return qint32(ExportState().TransferTableCode);
}

qint32 FileType()
{
    return qint32(ExportState().ExportFormatType);
}

bool AccountSelection(qint32 code)
{
    return code == kPaymentsCode || code == kAccountBalancesCode;
}

// The page's text box, holding the text, focused.
void ShowTextBox(const QString& text)
{
    ShowWizardTextBox();
    PlaceWizardTextBox();
    QPlainTextEdit& box = WizardTextBox();
    // Setting the text puts the cursor at its start; it is moved to the end so that typing
    // continues the text shown.
    box.setPlainText(text);
    box.moveCursor(QTextCursor::End);
    box.setFocus();
}

// The chooser's text box, which the chooser placed and sized, holding the
// text, focused.
void SetChooserText(const QString& text)
{
    QPlainTextEdit& box = WizardTextBox();
    box.setPlainText(text);
    box.moveCursor(QTextCursor::End);
    box.setFocus();
}

void ShowListRows(int n)
{
    FrmMain& w = *MainWindow();
    w.ShowPopupRows(n);
    w.LS[std::size_t(n)]->setEnabled(true);
    w.LS[std::size_t(n)]->show();
    // Puts the list above sibling controls that would cover it where they overlap.
    w.LS[std::size_t(n)]->raise();
}

void WriteTopText(const QString& text)
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, text);
}

void ShowStartPage()
{
    WriteTopText(ReverseIfRTL(GetResourceText(61, 10)));
    PlaceWizardList(0, 2);
    platform::ListControl& rows = LS(0);
    rows.clear();
    // The chosen fields of a new run; LS(1) holds categories outside wizards.
    LS(1).clear();
    const bool importing = Importing();
    // The numbers are both the texts in section 163 and the answers that are stored. The last of
    // each set, 4 and 11, leads to the templates, and StartNext tests for the same two values.
    const std::vector<qint32> choices = importing ? std::vector<qint32>{2, 3, 4} : std::vector<qint32>{10, 11};
    for (qint32 choice : choices) {
        AddListItem(rows, GetResourceText(163, choice), choice);
    }
    const qint32 stored = importing ? Settings().ImportStartChoice : Settings().ExportStartChoice;
    // A stored choice without a row here, such as 1 for a memo import, falls back to the first
    // row.
    const bool known = std::find(choices.begin(), choices.end(), stored) != choices.end();
    SelectListItemByData(rows, known ? stored : choices.front());
    ShowListRows(0);
    ShowWizardList();
}

void StartNext()
{
    qint32 choice = 0;
    if (!ChosenWizardRow(choice)) {
        return;
    }
    const bool importing = Importing();
    // Saved before it is acted on, so the wizard opens on this row next time even when the choice
    // ends in the message below.
    SaveDefault(importing ? 300 : 301, choice);
    if (choice == (importing ? 4 : 11)) {
        // Counting without listing leaves the start page as it is; with no templates the message
        // appears over it and the wizard stays there.
        if (ListTemplates(false) > 0) {
            JumpToWizardPage(kTemplatesPage);
            return;
        }
        QString title;
        MyMsgGBox(GetResourceText(61, 349) + QLatin1Char(' ') + GetResourceText(61, importing ? 351 : 350), 1, title,
                  0);
        return;
    }
    JumpToWizardPage(1);
}

void ShowSelectionPage()
{
    const qint32 code = TableCode();
    TransferWizardSeams& up = Up();
    if (code == kFinanceCode) {
        up.ShowImportExportSelectFinanceKind();
    } else if (AccountSelection(code) && (code == kPaymentsCode || !Importing())) {
        // In an import only payments ask for an account. Account balances, code 240, come here in
        // an export alone.
        up.ShowImportExportSelectAccount();
    } else if (code == kRatesCode) {
        up.ShowImportExportSelectCurrency(3, ListFilterValues().RateCurrencyIDs[0]);
    } else {
        up.ShowImportExportSelectFinance();
    }
}

// A press on a row of the selection page stores what the table's choice is.
void SelectionClick(int list)
{
    platform::ListControl& rows = LS(list);
    const int row = FindFirstSelectedRow(rows);
    if (row < 0) {
        return;
    }
    const qint32 id = rows.itemData(row);
    const qint32 code = TableCode();
    if (code == kFinanceCode) {
        // The field is a byte: without the test an id of 260 would be cut to 4 and pass for
        // another finance kind.
        ListPage().MyFavoritesSubScreen = id >= 0 && id <= 255 ? quint8(id) : 0;
    } else if (AccountSelection(code)) {
        SetAccountFilter(id);
    } else if (code == kRatesCode) {
        ListFilterValues().RateCurrencyIDs[0] = id;
    } else if (code >= 252 && code <= 255) {
        // Code 252 uses entry 2 and code 255 entry 5. Yields, code 256, are answered on pages of
        // their own.
        ListFilterValues().FinanceItemIDs[std::size_t(code - 250)] = id;
    }
}

void ShowFilterPage()
{
    WriteTopText(GetResourceText(61, kFilterInForceText) + u' ' + ListFilterInForce(TableCode()));
    PlaceWizardList(0, 2);
    platform::ListControl& rows = LS(0);
    rows.clear();
    AddListItem(rows, GetResourceText(61, kFilteredOnlyText), kFilteredOnly);
    AddListItem(rows, GetResourceText(61, kAllRecordsText), kAllRecords);
    SelectListItemByData(rows, ExportState().ExportAllRecords ? kAllRecords : kFilteredOnly);
    ShowListRows(0);
    ShowWizardList();
}

void FilterNext()
{
    qint32 choice = 0;
    if (!ChosenWizardRow(choice)) {
        return;
    }
    ExportState().ExportAllRecords = choice == kAllRecords;
    // Must be set before the jump. The run page would otherwise find the same filter in force and
    // lead straight back to this page.
    TransferAnswers().FilterAnswered = true;
    JumpToWizardPage(kTransferRunPage);
}

// The kept result of the last run when Back returns or the result scrolls
// (from its top when Back returns); a run otherwise.
void ShowTransferRunPage(bool forward, bool keepScroll)
{
    TransferWizardAnswers& a = TransferAnswers();
    // An export under a list filter first says so, and offers every record.
    if (forward && !keepScroll && !Importing() && !a.FilterAnswered && !ListFilterInForce(TableCode()).isEmpty()) {
        // The page number changes along with what is shown; otherwise Next and Back would still
        // act for the run page while the filter question is on the screen.
        WizardState().Page = kFilterPage;
        BeginWizardPage();
        ShowFilterPage();
        return;
    }
    // The answer counts for one arrival. The next time the wizard goes forward to this page the
    // filter is asked about again.
    a.FilterAnswered = false;
    BeginWizardPage();
    if (!forward || keepScroll) {
        if (!keepScroll) {
            WizardState().PageTextTop = 0;
        }
        WriteTransferResultAgain();
        return;
    }
    // Empties the kept lines, so it belongs only to the path that runs a transfer; any earlier,
    // and Back would have nothing left to show.
    BeginTransferResult();
    if (Importing()) {
        Up().RunImport();
    } else {
        Up().RunExport();
    }
}

void ShowKeepPage()
{
    WriteTopText(GetResourceText(61, Importing() ? 338 : 337));
    ShowYesNoChoice(1);
}

QString ProposedExportPath()
{
    const TransferWizardAnswers& a = TransferAnswers();
    QString path = a.ChooserFolder;
    // With the folder C:/Out, the name Rates and the extension .xml this gives C:/Out/Rates.xml.
    // An empty folder gets no slash, which would turn a plain file name into a path from the root.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path + a.ExportFileBaseName + a.ExportFileExtension;
}

void ShowTargetPage()
{
    if (FileType() == kEmail) {
        WriteTopText(ReverseIfRTL(GetResourceText(160, 8)));
        // The e-mail address is kept in entry 0 of this setting; TargetNext writes it back to the
        // same place.
        ShowTextBox(Settings().VendorsAndPersonsColumns[0]);
        return;
    }
    const QString& path = TransferAnswers().LastExportPath;
    const QString shown = path.isEmpty() ? ProposedExportPath() : path;
    Up().ShowFileChooser();
    // The chooser shows its box empty, so the path is put in after it; in the other order it would
    // be lost.
    SetChooserText(shown);
}

// Countries and funds in text order through the sorted helper list.
void CopySorted(const std::function<void(platform::ListControl&)>& fill, qint32 selected)
{
    // This list is shared through DataStore(), so it is emptied before use, against rows left by
    // others, and again afterwards.
    platform::ListControl& sorted = DataStore().ListSorted;
    sorted.setSorted(true);
    sorted.clear();
    fill(sorted);
    LS(0).clear();
    CopyListItems(sorted, LS(0), selected);
    sorted.clear();
}

void ShowYieldsPage(int page)
{
    WriteTopText(ReverseIfRTL(GetResourceText(61, 10)));
    PlaceWizardList(0, 2);
    TransferWizardAnswers& a = TransferAnswers();
    if (page == kCountryPage) {
        // A value below 1 means not answered yet; the country of the settings is then proposed and
        // kept as the answer.
        if (a.YieldsCountry < 1) {
            a.YieldsCountry = Settings().CountryID;
        }
        CopySorted([](platform::ListControl& list) { FillCountriesList(list); }, a.YieldsCountry);
    } else if (page == kFundGroupPage) {
        LS(0).clear();
        // Fund groups are listed for country 4 alone; for any other country the list stays empty.
        if (a.YieldsCountry == kYieldsGroupCountry) {
            if (a.YieldsFundGroup < 1) {
                a.YieldsFundGroup = 1;
            }
            FillListFromResources(LS(0), 166, a.YieldsFundGroup, true, false, 0, 999);
        }
    } else {
        // The funds offered depend on the group, so YieldsNext stores the group before it jumps to
        // this page.
        CopySorted([&a](platform::ListControl& list) { FillKupotGemelCombo(list, true, a.YieldsFundGroup); },
                   ExportState().YieldsFund);
    }
    SetPopupListDirection(0);
    ShowListRows(0);
    ShowWizardList();
}

void ShowAccessTablesPage()
{
    BeginWizardPage();
    int y = 0;
    int count = 0;
    LS(0).clear();
    // Two answers come back: whether the file opened, and how many tables it holds. A file that
    // opens without tables gets another text than one that does not open.
    const bool opened = Up().ListAccessTables(LS(0), count);
    WizardStateRecord& wz = WizardState();
    if (opened && count > 0) {
        WriteWizardText(y, GetResourceText(61, 403));
        PlaceWizardList(0, 2);
        ShowListRows(0);
        ShowWizardList();
        return;
    }
    if (opened) {
        WriteWizardText(y, GetResourceText(61, 404));
    } else {
        WriteWizardText(y, GetResourceText(61, 405));
        WriteWizardText(y, GetResourceText(61, 406));
    }
    // Both failures block the way on. AccessTableNext tests the same flag and shows a message
    // instead of reading a list without rows, and the arrows are drawn again because the flag
    // alone does not change them.
    wz.NextEnabled = false;
    DrawWizardArrows();
}

void ShowNewAccountPage(int page)
{
    TransferWizardAnswers& a = TransferAnswers();
    if (page == kNewAccountNamePage) {
        WriteTopText(GetResourceText(61, kNewAccountNameText));
        ShowTextBox(a.NewAccountName);
        return;
    }
    platform::ListControl& rows = LS(0);
    if (page == kNewAccountTypePage) {
        WriteTopText(GetResourceText(61, kNewAccountTypeText));
        PlaceWizardList(0, 2);
        FillListFromResources(rows, kAccountTypeSection, a.NewAccountType, true, true, 0, 999);
    } else {
        WriteTopText(GetResourceText(61, kNewAccountCurrencyText));
        PlaceWizardList(0, 2);
        ReadCurrencies(rows, true, true, a.NewAccountCurrency);
    }
    // Whatever the filling left selected is dropped, and the row is chosen again by its id.
    rows.clearSelection();
    SelectListItemByData(rows, page == kNewAccountTypePage ? a.NewAccountType : a.NewAccountCurrency);
    ShowListRows(0);
    ShowWizardList();
}

// Next on an account page that chose the "New account..." row: its pages
// from the name. Answers given before (Back from the run page) are offered
// again.
bool StartNewAccount(int page, qint32 chosen)
{
    // False tells the caller that the answer is an ordinary account, or none, and that it should
    // go on with its own check.
    if (chosen != kNewAccountRowId) {
        return false;
    }
    TransferWizardAnswers& a = TransferAnswers();
    a.NewAccountReturnPage = page;
    // Without finished answers the pages start afresh: no name, type 2, and the currency that
    // NewAccountRecord gives a new account.
    if (!a.NewAccountAnswered) {
        a.NewAccountName.clear();
        a.NewAccountType = kBankAccountType;
        a.NewAccountCurrency = NewAccountRecord(QString(), 0, 0).CurrencyID;
    }
    // The answers do not count again until the currency page is passed, so leaving these pages
    // halfway does not pass for a complete account.
    a.NewAccountAnswered = false;
    JumpToWizardPage(kNewAccountNamePage);
    return true;
}

// The page that asked for the account answered with the account to be
// made, and that page's Next: the run stores the account with the import.
void FinishNewAccount()
{
    TransferWizardAnswers& a = TransferAnswers();
    a.NewAccountAnswered = true;
    // The page goes back to the one that asked before its check is called; the check would
    // otherwise run with the currency page, 26, as the current one.
    WizardState().Page = a.NewAccountReturnPage;
    if (a.NewAccountReturnPage == kImportAccountPage) {
        ExportState().ImportActionsAccount = kNewAccountRowId;
        // The check is called directly. ImportNext would meet the new account's row once more and
        // open the name page again.
        Up().CheckImportActionsAccount();
    } else {
        SetAccountFilter(kNewAccountRowId);
        Up().CheckImportExportSource();
    }
}

void NewAccountNext(int page)
{
    TransferWizardAnswers& a = TransferAnswers();
    if (page == kNewAccountNamePage) {
        // Trimmed before any test, so blanks alone count as no name, and the name looked up is the
        // same as the one kept.
        const QString name = TypedText().trimmed();
        // The wizard's text box gives what is typed in it to the file path:
        // the file is the one the file page chose.
        ExportState().ExportFilePath = a.LastImportPath;
        qint32 id = 0;
        quint8 type = 0;
        quint8 keep = 0;
        if (name.isEmpty()) {
            ShowWizardMessage(GetResourceText(61, kNoAccountNameText));
        } else if (FindAccountByName(name, id, type, keep)) {
            // The lookup also fills the id, type and keep values, but here it matters only that an
            // account of this name exists.
            ShowWizardMessage(GetResourceText(61, kAccountExistsText));
        } else {
            a.NewAccountName = name;
            JumpToWizardPage(kNewAccountTypePage);
        }
        return;
    }
    qint32 id = 0;
    if (!ChosenWizardRow(id)) {
        return;
    }
    if (page == kNewAccountTypePage) {
        a.NewAccountType = id;
        JumpToWizardPage(kNewAccountCurrencyPage);
        return;
    }
    a.NewAccountCurrency = id;
    FinishNewAccount();
}

void ShowImportPage(bool forward, bool keepScroll)
{
    TransferWizardSeams& up = Up();
    switch (WizardState().Page) {
    case kImportFilePage:
        up.ShowFileChooser();
        SetChooserText(TransferAnswers().LastImportPath);
        break;
    case kImportTypePage:
        up.ShowImportExportSelectFileType();
        break;
    case kImportTablePage:
        up.ShowImportExportSelectTable();
        break;
    case kImportSelectionPage:
        ShowSelectionPage();
        break;
    case kImportCurrencyPage:
        up.ShowImportExportSelectCurrency(4, ListFilterValues().RateCurrencyIDs[1]);
        break;
    case kImportFieldsPage:
        up.ShowImportExportSelectFields();
        break;
    case kWidthsPage:
        WriteTopText(GetResourceText(61, 361));
        ShowTextBox(QString());
        break;
    case kRangePage:
        WriteTopText(GetResourceText(61, 363));
        ShowTextBox(ExportState().ExcelImportRange);
        break;
    case kAccessPage:
        ShowAccessTablesPage();
        break;
    case kImportAccountPage:
        up.ShowImportActionsAccount();
        break;
    case kNewAccountNamePage:
    case kNewAccountTypePage:
    case kNewAccountCurrencyPage:
        ShowNewAccountPage(WizardState().Page);
        break;
    default:
        (void)forward;
        (void)keepScroll;
        break;
    }
}

void ShowExportPage()
{
    TransferWizardSeams& up = Up();
    switch (WizardState().Page) {
    case kExportTablePage:
        up.ShowImportExportSelectTable();
        break;
    case kExportSelectionPage:
        ShowSelectionPage();
        break;
    case kExportCurrencyPage:
        up.ShowImportExportSelectCurrency(4, ListFilterValues().RateCurrencyIDs[1]);
        break;
    case kExportTypePage:
        up.ShowImportExportSelectFileType();
        break;
    case kExportFieldsPage:
        up.ShowImportExportSelectFields();
        break;
    case kTargetPage:
        ShowTargetPage();
        break;
    case kFilterPage:
        ShowFilterPage();
        break;
    case kCountryPage:
    case kFundGroupPage:
    case kFundPage:
        ShowYieldsPage(WizardState().Page);
        break;
    default:
        break;
    }
}

// Pages common to both kinds are drawn and returned from here; whatever is left goes to the kind's
// own switch. The two flags matter to the run pages, which must tell a first arrival from Back or
// scrolling.
void ShowTransferPage(bool forward, bool keepScroll)
{
    switch (WizardState().Page) {
    case kStartPage:
        ShowStartPage();
        return;
    case kTransferRunPage:
        ShowTransferRunPage(forward, keepScroll);
        return;
    case kKeepPage:
        ShowKeepPage();
        return;
    case kNamePage:
        ShowTemplateNamePage(QString());
        return;
    case kSavedPage:
        ShowSavedPage();
        return;
    case kTemplatesPage:
        ShowTemplatesPage();
        return;
    case kActionsPage:
        ShowTemplateActions();
        return;
    case kRunPage:
        ShowRunPage(keepScroll);
        return;
    case kRenamePage:
        ShowTemplateNamePage(GetTemplateName(ReadDefaultStr(ChosenTemplate(), kUseDef)));
        return;
    default:
        break;
    }
    if (Importing()) {
        ShowImportPage(forward, keepScroll);
    } else {
        ShowExportPage();
    }
}

void KeepNext()
{
    qint32 keep = 0;
    if (!ChosenWizardRow(keep)) {
        return;
    }
    // Yes moves one page on, to the name of the template; no ends the wizard without storing one.
    if (keep == 1) {
        GoWizardPage(true);
    } else if (keep == 2) {
        WizardFinished(true, true);
    }
}

void AccessTableNext()
{
    if (!WizardState().NextEnabled) {
        ShowWizardMessage(GetResourceText(61, 407));
        return;
    }
    const int row = FindFirstSelectedRow(LS(0));
    // The table is remembered by the text of its row and not by item data, so a row without text
    // is treated as no selection.
    if (row >= 0 && !LS(0).text(row).isEmpty()) {
        ExportState().AccessSourceTable = LS(0).text(row);
        JumpToWizardPage(kImportTablePage);
        return;
    }
    ShowNoSelectionMessage();
}

void ImportNext()
{
    TransferWizardSeams& up = Up();
    ExportStateRecord& ex = ExportState();
    switch (WizardState().Page) {
    case kImportFilePage:
        up.CheckImportExportFile();
        return;
    case kImportTypePage:
        up.CheckImportExportFileType();
        return;
    case kImportTablePage:
        up.CheckImportExportTable();
        return;
    case kImportSelectionPage:
        // The account filter can hold a value from elsewhere, so it is looked at for payments
        // only. Other tables pass 0 and go on to the normal check.
        if (!StartNewAccount(kImportSelectionPage, TableCode() == kPaymentsCode ? ListFilterValues().AccountFilter : 0)) {
            up.CheckImportExportSource();
        }
        return;
    case kImportCurrencyPage:
        up.CheckImportExportCurrency();
        return;
    case kImportFieldsPage:
        up.CheckImportExportFields();
        return;
    case kNewAccountNamePage:
    case kNewAccountTypePage:
    case kNewAccountCurrencyPage:
        NewAccountNext(WizardState().Page);
        return;
    case kWidthsPage:
        if (CheckFixedWidthText()) {
            ex.FixedWidthColumns = TypedText();
            JumpToWizardPage(kTransferRunPage);
        }
        return;
    case kRangePage:
        // The range is stored once it is valid, so after a message ExcelImportRange still holds
        // the last accepted one. An empty text passes, as does A1:D20.
        if (up.IsValidExcelRange(TypedText())) {
            ex.ExcelImportRange = TypedText();
            JumpToWizardPage(kTransferRunPage);
        } else {
            ShowWizardMessage(GetResourceText(61, 364));
        }
        return;
    case kAccessPage:
        AccessTableNext();
        return;
    case kImportAccountPage:
        if (!StartNewAccount(kImportAccountPage, ex.ImportActionsAccount)) {
            up.CheckImportActionsAccount();
        }
        return;
    default:
        GoWizardPage(true);
        return;
    }
}

void FileTypeNextOfExport()
{
    TransferWizardSeams& up = Up();
    // E-mail needs a connection, so it is tested here, before the address is asked for; the other
    // types go directly to the common check.
    if (FileType() != kEmail) {
        up.CheckImportExportFileType();
        return;
    }
    ShowWaitLabel(QString());
    up.ResolveSiteHost();
    // Taken down before the connection is judged, so that neither outcome leaves the label on the
    // screen.
    HideWaitLabel();
    if (up.IsInternetConnected()) {
        up.CheckImportExportFileType();
    } else {
        up.ShowNoConnectionMessage();
    }
}

void TargetNext()
{
    if (FileType() != kEmail) {
        Up().CheckImportExportFile();
        return;
    }
    const QString address = TypedText();
    // After a refused address the page stays and the address stored before is kept.
    if (!IsValidEmailAddress(address)) {
        ShowWizardMessage(GetResourceText(61, 135));
        return;
    }
    Settings().VendorsAndPersonsColumns[0] = address;
    GoWizardPage(true);
}

void YieldsNext(int page)
{
    qint32 id = 0;
    if (!ChosenWizardRow(id)) {
        return;
    }
    TransferWizardAnswers& a = TransferAnswers();
    if (page == kCountryPage) {
        a.YieldsCountry = id;
        // The three yields pages follow one another as 15, 16 and 17 and then join the common
        // route at the file-type page.
        JumpToWizardPage(kFundGroupPage);
    } else if (page == kFundGroupPage) {
        a.YieldsFundGroup = id;
        JumpToWizardPage(kFundPage);
    } else {
        ExportState().YieldsFund = id;
        // The title names the fund chosen now, not the one of a run before.
        ExportState().ExportTitle = GetKupotGemelName(id);
        JumpToWizardPage(kExportTypePage);
    }
}

void ExportNext()
{
    TransferWizardSeams& up = Up();
    const int page = WizardState().Page;
    switch (page) {
    case kExportTablePage:
        up.CheckImportExportTable();
        return;
    case kExportSelectionPage:
        up.CheckImportExportSource();
        return;
    case kExportCurrencyPage:
        up.CheckImportExportCurrency();
        return;
    case kExportTypePage:
        FileTypeNextOfExport();
        return;
    case kExportFieldsPage:
        up.CheckImportExportFields();
        return;
    case kTargetPage:
        TargetNext();
        return;
    case kFilterPage:
        FilterNext();
        return;
    case kCountryPage:
    case kFundGroupPage:
    case kFundPage:
        YieldsNext(page);
        return;
    default:
        GoWizardPage(true);
        return;
    }
}

// Serves the common pages first. A page that breaks out of the switch goes on to ImportNext or
// ExportNext, whose default is simply the next page.
void TransferNext()
{
    qint32 id = 0;
    switch (WizardState().Page) {
    case kStartPage:
        StartNext();
        return;
    case kKeepPage:
        KeepNext();
        return;
    case kNamePage:
        if (CheckTemplateName()) {
            TransferAnswers().NewTemplateName = TypedText();
            GoWizardPage(true);
        }
        return;
    case kTemplatesPage:
        if (ChosenWizardRow(id)) {
            SaveDefault(Importing() ? 302 : 303, id);
            JumpToWizardPage(kActionsPage);
        }
        return;
    case kActionsPage:
        ActionsNext();
        return;
    case kTransferRunPage:
    case kRunPage:
        // A result longer than the page scrolls before the wizard goes on.
        if (ScrollWizardPageOnNext()) {
            return;
        }
        // Leaves the switch rather than the function: once there is nothing more to scroll, the
        // run pages take the default step of their kind.
        break;
    case kRenamePage:
        if (!CheckTemplateName()) {
            return;
        }
        if (const qint32 chosen = ChosenTemplate(); InRange(chosen)) {
            SaveDefaultStr(chosen, ReplaceTemplateName(ReadDefaultStr(chosen, kUseDef), TypedText()));
        }
        JumpToWizardPage(kTemplatesPage);
        return;
    default:
        break;
    }
    if (Importing()) {
        ImportNext();
    } else {
        ExportNext();
    }
}

// Mirrors the pages skipped on the way forward. For the run page the order of the tests matters:
// the widths page comes directly before the run, then the account page, and the formats without a
// field page are tested after both.
int ImportBackPage(int page)
{
    const qint32 code = TableCode();
    const qint32 type = FileType();
    switch (page) {
    case kImportTypePage:
        return kImportFilePage;
    case kImportFieldsPage:
        if (code == kRatesCode) {
            return kImportCurrencyPage;
        }
        // Code 240 has a selection page in an export but not here, so it returns to the table
        // page, while the finance items above 251 return to their selection.
        return code == kFinanceCode || code == kPaymentsCode || code > kRatesCode ? kImportSelectionPage
                                                                                  : kImportTablePage;
    case kTransferRunPage:
        if (type == kFixedWidth) {
            return kWidthsPage;
        }
        // An existing account has an id above 0; one still to be made is recognised through
        // NewAccountAnswered. Either shows that the account page was part of the route.
        if ((ExportState().ImportActionsAccount > 0 || NewAccountAnswered(ExportState().ImportActionsAccount)) &&
            type != kSpreadsheet) {
            return kImportAccountPage;
        }
        // Types 3 and 6 have no field page, so the run goes back to where the table was settled:
        // page 6 for rates, page 5 for payments, page 4 for a table without a selection such as
        // 203.
        if (type == kQif || type == kXml) {
            if (code == kRatesCode) {
                return kImportCurrencyPage;
            }
            return code == kFinanceCode || code == kPaymentsCode || code > 250 ? kImportSelectionPage
                                                                               : kImportTablePage;
        }
        // The spreadsheet's run came from its cell range, whose Back is
        // the field page as well.
        return kImportFieldsPage;
    case kWidthsPage:
    case kRangePage:
        return kImportFieldsPage;
    case kAccessPage:
        return kImportTypePage;
    case kImportAccountPage:
        return type == kQif || type == kXml ? kImportTablePage : kImportFieldsPage;
    case kNewAccountNamePage:
        // What the name page typed is no file.
        ExportState().ExportFilePath = TransferAnswers().LastImportPath;
        return TransferAnswers().NewAccountReturnPage;
    default:
        // Also takes the new account's currency page, 26, back to the type, 25, and the type back
        // to the name, 24.
        return page - 1;
    }
}

int ExportBackPage(int page)
{
    const qint32 code = TableCode();
    switch (page) {
    case kExportTypePage:
        // Must be tested before the comparison with codes above 251 further down: 256 would pass
        // that too and lead to the selection page, which yields do not use.
        if (code == kYieldsCode) {
            return kFundPage;
        }
        if (code == kRatesCode) {
            return kExportCurrencyPage;
        }
        return code == kFinanceCode || AccountSelection(code) || code > kRatesCode ? kExportSelectionPage
                                                                                   : kExportTablePage;
    case kExportFieldsPage:
        return kExportTypePage;
    case kFilterPage:
        // The filter page stands between the target and the run although its number is 12; one
        // less would be the page that saves a template.
        return kTargetPage;
    case kCountryPage:
        return kExportTablePage;
    default:
        return page - 1;
    }
}

void TransferBack()
{
    const int page = WizardState().Page;
    if (page <= kStartPage) {
        return;
    }
    // A result that has been scrolled is first scrolled back; Back leaves the page once there is
    // nothing more to scroll.
    if ((page == kTransferRunPage || page == kRunPage) && ScrollWizardPageOnBack()) {
        return;
    }
    int target = page - 1;
    if (page == kTemplatesPage) {
        target = kStartPage;
    } else if (page == kRenamePage) {
        // One less than the rename page is 22, and showing that page belongs to running the
        // template.
        target = kActionsPage;
    } else {
        target = Importing() ? ImportBackPage(page) : ExportBackPage(page);
    }
    WizardState().Page = target;
    // The page is set before it is drawn. Passing false for the direction makes the transfer's run
    // page write its kept result instead of running again.
    ShowWizardStep(false, false);
}

void TransferListClick(int list)
{
    const int page = WizardState().Page;
    const bool importing = Importing();
    platform::ListControl& rows = LS(list);
    const int row = FindFirstSelectedRow(rows);
    if (row < 0) {
        return;
    }
    const qint32 id = rows.itemData(row);
    TransferWizardSeams& up = Up();
    if ((importing && page == kImportFilePage) || (!importing && page == kTargetPage && FileType() != kEmail)) {
        if (list != 0) {
            return;
        }
        // The press is handled first, because the file type is then worked out from what stands in
        // the text box.
        up.FileChooserListClick();
        if (importing) {
            // An unrecognised name gives 0, which is raised to type 1: accounts.qif becomes 3 and
            // accounts.txt becomes 1.
            ExportState().ExportFormatType = ImportExportFileType(std::max(1, FileTypeFromName(TypedText())));
        }
    } else if (page == (importing ? kImportTypePage : kExportTypePage)) {
        up.SetImportExportFileType(rows, id);
    } else if (page == (importing ? kImportTablePage : kExportTablePage)) {
        ExportState().TransferTableCode = ImportExportTableCode(id);
    } else if (page == (importing ? kImportSelectionPage : kExportSelectionPage)) {
        SelectionClick(list);
    } else if (page == (importing ? kImportCurrencyPage : kExportCurrencyPage)) {
        // Entry 1 is the second currency of the rates; SelectionClick has stored the first in
        // entry 0.
        ListFilterValues().RateCurrencyIDs[1] = id;
    } else if (page == (importing ? kImportFieldsPage : kExportFieldsPage)) {
        MoveImportExportField(list, id);
    } else if (importing && page == kImportAccountPage && list == 2) {
        // The accounts stand in LS(2), so a press on another list of this page is not taken as an
        // answer.
        ExportState().ImportActionsAccount = id;
    } else if (!importing && page == kFilterPage) {
        ExportState().ExportAllRecords = id == kAllRecords;
    }
}

// Where the finance kind or account page keeps its list: LS(2) for the
// accounts.
int SelectionListOf(qint32 code)
{
    return AccountSelection(code) ? 2 : 0;
}

// Moves the controls of a page that is already shown and fills nothing. Each branch follows the
// layout its Show function made, so a page with other controls needs a change in both places.
void PlaceTransferControls(int page)
{
    const bool importing = Importing();
    if (page == kNamePage || page == kRenamePage ||
        (importing && (page == kWidthsPage || page == kRangePage || page == kNewAccountNamePage))) {
        PlaceWizardTextBox();
    } else if ((importing && page == kImportFilePage) || (!importing && page == kTargetPage)) {
        MoveWizardList(0, 3);
        PlaceWizardTextBox();
    } else if (page == (importing ? kImportFieldsPage : kExportFieldsPage)) {
        RePlaceChooserLists();
    } else if (page == (importing ? kImportSelectionPage : kExportSelectionPage)) {
        MoveWizardList(SelectionListOf(TableCode()), 2);
    } else if (importing && page == kImportAccountPage) {
        MoveWizardList(2, 2);
    } else if (page != kTransferRunPage && page != kSavedPage && page != kRunPage) {
        // What remains are pages with LS(0) alone. The run and saved pages consist of text and
        // have no list to move.
        MoveWizardList(0, 2);
    }
}

// Both kinds get the same functions and differ here only in their title; the functions ask for the
// running kind each time they are called.
WizardKindModule TransferModule(int titleNumber)
{
    WizardKindModule m;
    m.Title.Section = 61;
    m.Title.Number = titleNumber;
    m.PageCount = 11;
    m.FirstPage = 0;
    m.ShowPage = &ShowTransferPage;
    m.Next = &TransferNext;
    m.Back = &TransferBack;
    m.ListClick = &TransferListClick;
    m.Finish.RestoreLists = true;
    m.Finish.ReturnScreen = true;
    m.Finish.Reshow = true;
    m.Finish.ReshowOnlyWithFixBackForm = true;
    m.PlaceControls = &PlaceTransferControls;
    // These are the two pages that TransferNext and TransferBack scroll; a further long page has
    // to be named in all three places.
    m.LongPage = [](int page) { return page == kTransferRunPage || page == kRunPage; };
    return m;
}

}  // namespace

void AddNewAccountRow(platform::ListControl& accounts)
{
    // May be called again for the same list: the row is recognised by its id and not added twice.
    if (!ListHasItemData(accounts, kNewAccountRowId)) {
        accounts.addItem(GetResourceText(61, kNewAccountRowText), kNewAccountRowId);
    }
}

bool NewAccountAnswered(qint32 answer)
{
    // Both halves are needed. The row's id alone means that the row was pressed but its pages were
    // not finished, and the flag alone can belong to an earlier answer since changed to an
    // existing account.
    return answer == kNewAccountRowId && TransferAnswers().NewAccountAnswered;
}

// Resets the services as well as the answers, so subsystems that install their own services have
// to do so after this call.
void RegisterTransferWizards()
{
    ResetTransferAnswers();
    ResetTransferWizardSeams();
    RegisterWizardKind(kImportWizardKind, TransferModule(96));
    RegisterWizardKind(kExportWizardKind, TransferModule(97));
}

// Relies on the state that ShowRunPage loaded from the template and does not look for an existing
// file again.
void RunTemplateExport()
{
    TransferWizardServices().RunExport();
}

void StartTransferWizard(int kind)
{
    PrepareWizardStart();
    // The QIF "all" code is the import's alone.
    if (kind == kExportWizardKind && ExportState().TransferTableCode == ImportExportTableCode::QifEverything) {
        ExportState().TransferTableCode = ImportExportTableCode::None;
    }
    // The account of the actions is asked anew for each file.
    ExportState().ImportActionsAccount = 0;
    // Cleared together with the account above; otherwise the details of an account from the
    // previous import would be offered as already answered.
    TransferAnswers().NewAccountAnswered = false;
    StartWizardKind(kind, 11, 0);
}

int FileTypeFromName(const QString& name)
{
    const QString lower = name.toLower();
    // In this order, anywhere in the name; then the documents this program
    // writes for the database and the spreadsheet targets.
    static const std::pair<const char*, int> kMarks[] = {
        {".qif", 3}, {".xml", 6}, {".xls", 2}, {".mdb", 5}, {".sqlite", 5}, {".ods", 2},
    };
    // The first mark found wins, and it need not stand at the end: book.xlsx contains .xls and
    // gives 2, and a.qif.xml gives 3. A name without any mark gives 0, which each caller has to
    // handle.
    for (const auto& [mark, type] : kMarks) {
        if (lower.contains(QLatin1String(mark))) {
            return type;
        }
    }
    return 0;
}

bool CheckFixedWidthText()
{
    if (TypedText().trimmed().isEmpty()) {
        ShowWizardMessage(GetResourceText(61, 362));
        return false;
    }
    return true;
}

void MoveImportExportField(int list, qint32 id)
{
    FrmMain& w = *MainWindow();
    const int row = FindFirstSelectedRow(LS(list));
    if (row < 0) {
        return;
    }
    // The chosen list stands at the left, the available one beside it.
    const bool fromChosen = w.LS[std::size_t(list)]->x() == w.LS[1]->x();
    // The side was told by comparing positions, so both lists must have been placed before a press
    // is handled.
    platform::ListControl& chosen = LS(1);
    platform::ListControl& available = LS(0);
    const bool importing = Importing();
    if (fromChosen) {
        const QString text = chosen.text(row);
        // In an import a column is in one list at a time, so it returns to the available ones.
        // Column 255 never left that list, and adding it would show it twice; in an export no
        // column leaves it, so there is nothing to return.
        if (importing && id != kSkipColumn) {
            AddListItem(available, text, id);
        }
        chosen.removeItem(row);
    } else {
        const QString text = available.text(row);
        AddListItem(chosen, text, id);
        // An import's column is used up by choosing it, except 255, which can be chosen again and
        // again. An export keeps the whole list, so the same column may be chosen more than once.
        if (importing && id != kSkipColumn) {
            available.removeItem(row);
        }
    }
    // After a move the row numbers have shifted; a selection left behind would be taken by
    // FindFirstSelectedRow for the next press.
    available.clearSelection();
    chosen.clearSelection();
    w.ShowPopupRows(0);
    w.ShowPopupRows(1);
}

QString ListFilterInForce(qint32 tableCode)
{
    // Filters are reported for table 203 alone. An empty text means that no filter is in force,
    // and the run page then goes ahead without asking.
    if (tableCode != kActionsCode) {
        return QString();
    }
    const ListFilters& f = ListFilterValues();
    QStringList parts;
    if (f.CategoryFilter != 0) {
        parts << GetResourceText(61, kFilterCategoryText) + u' ' + FindCategoryName(f.CategoryFilter);
    }
    // Kinds 1 to 4 and 8 filter by text, shown in quotes; 5, 6 and 9 hold an id that is looked up
    // as a name. A kind without its own case still adds a general text, so that the result is not
    // empty and the question is asked.
    switch (f.ActionsTextFilterKind) {
    case 0: break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 8: parts << u'"' + f.ActionsFilterText + u'"'; break;
    case 5: parts << GetResourceText(61, kFilterVendorText) + u' ' + FindVendorName(f.ActionsFilterValue, false); break;
    case 6: parts << GetResourceText(61, kFilterCurrencyText) + u' ' + GetCurrencyName(f.ActionsFilterValue); break;
    case 9: parts << GetResourceText(61, kFilterPersonText) + u' ' + FindPersonName(f.ActionsFilterValue, false); break;
    default: parts << GetResourceText(61, kFilterOtherText); break;
    }
    // Category and text filter are independent, so both may appear, parted by a comma.
    return parts.join(QStringLiteral(", "));
}
