/*
 * Decides, when Next is pressed in the import and export wizards, whether the page's answer is
 * enough and which page follows. The checks work on shared state: the table code, file type and
 * path of the export state, the list filters, and the lists LS(0) to LS(2) of the page. An import
 * settles the file and its type before the table, so the table step can already pass over the
 * field page for QIF and XML; an export settles the table first. Actions whose account the file
 * does not name take a detour over the account page and then rejoin the same route.
 */
#include "exchange/step_checks.h"

#include "exchange/exchange_state.h"
#include "exchange/transfer_pages.h"

#include "export/export_state.h"
#include "export/import_encoding.h"
#include "export/import_staging.h"
#include "export/print_frame.h"
#include "export/text_lines.h"
#include "export/xml_files.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lists/list_lookups.h"
#include "platform/print/print_dialog.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_layout.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kPrinter = 7;
constexpr int kEmail = 8;

// A file that is not text, and the type it was chosen as.
constexpr int kNotTextFileText = 791;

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

// The chosen table's text on the table page, blanks turned into "-": the
// element or table name the writers use.
void SetXmlRootName(qint32 code)
{
    const platform::ListControl& rows = LS(0);
    // With no selected row, or one that carries another code, the text is looked up by the code.
    // Only the root name loses its blanks: "Bank accounts" becomes "Bank-accounts", while the
    // title keeps them.
    const int selected = FindFirstSelectedRow(rows);
    const QString text = selected >= 0 && rows.itemData(selected) == code ? rows.text(selected)
                                                                           : GetListItemTextById(rows, code);
    ExportState().XmlRootName = QString(text).replace(QLatin1Char(' '), QLatin1Char('-'));
    ExportState().ExportTitle = text;
}

// A required field and the fields that may stand for it.
using Rule = std::pair<qint32, std::vector<qint32>>;

// The rules of a table in the order they are tested; the first that fails is the one reported. A
// rule is met by its id or by any one of its alternatives, and every rule of the table must be
// met. Codes not listed have no rules, so any choice of fields passes.
std::vector<Rule> RequiredFieldsOf(qint32 code)
{
    // A statement's Debit or Credit column stands for the amount.
    const qint32 debit = kImportDebitColumn;
    const qint32 credit = kImportCreditColumn;
    switch (code) {
    case 201:
        return {{0, {2}}};
    case 202:
    case 204:
    case 208:
        return {{0, {}}};
    case 203:
        return {{11, {}}, {0, {debit, credit}}};
    case 206:
        return {{2, {}}};
    case 209:
        return {{1, {}}, {4, {2, debit, credit}}};
    case 212:
        return {{0, {}}, {2, {}}, {3, {}}};
    case 251:
    case 252:
    case 253:
    case 254:
    case 255:
        return {{0, {}}};
    default:
        return {};
    }
}

// A name without a folder is a file of the chooser's folder.
QString TypedPath()
{
    const QString typed = MainWindow()->AFTextboxDetailed->toPlainText();
    // With the folder "/home/u", "report.txt" becomes "/home/u/report.txt". A path that has a
    // slash, such as "docs/a.txt", is left alone and so counts from the working directory.
    if (typed.isEmpty() || typed.contains(QLatin1Char('/'))) {
        return typed;
    }
    const QString& folder = TransferAnswers().ChooserFolder;
    if (folder.isEmpty()) {
        return typed;
    }
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + typed;
}

// stat follows links, so a link to a missing file counts as no file. A folder does not count
// either, while a device or FIFO does.
bool ExistingFile(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

constexpr qint32 kActionsCode = 203;
constexpr qint32 kQifEverythingCode = 200;
constexpr qint32 kAccountColumn = 3;
constexpr int kQifType = 3;
constexpr int kXmlType = 6;

QString ImportFileText()
{
    return ImportFileAsciiText(ExportState().ExportFilePath);
}

bool QifFileNamesAccounts()
{
    // Blanks before the mark and its case do not matter, so "  !account" counts, but the mark must
    // open the line.
    const QString text = ImportFileText();
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("!Account"), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool XmlFileNamesAccounts()
{
    // The name comes from the title of field 3 under the current table code (text 3 of section 3
    // for Actions), so the code must be set before this is asked. The tag is matched with both
    // brackets, which keeps longer names that merely begin alike from matching.
    const QString element = QLatin1Char('<') + XmlElementName(GetImportExportFieldName(kAccountColumn)) +
                            QLatin1Char('>');
    return ImportFileText().contains(element, Qt::CaseInsensitive);
}

bool AccountColumnChosen()
{
    const platform::ListControl& chosen = LS(1);
    for (int i = 0; i < chosen.count(); ++i) {
        if (chosen.itemData(i) == kAccountColumn) {
            return true;
        }
    }
    return false;
}

// On from the field page (or the account page after it): the column
// widths, the cell range or the run.
void GoOnFromImportFields()
{
    const qint32 type = FileType();
    if (type == 9) {
        JumpToWizardPage(15);
    } else if (type == 2) {
        JumpToWizardPage(16);
    } else {
        JumpToWizardPage(8);
    }
}

// The account page when the file names no account, else on.
void AskActionsAccountOr(const std::function<void()>& goOn)
{
    if (ImportNeedsActionsAccount()) {
        JumpToWizardPage(kImportActionsAccountPage);
        return;
    }
    // Drops an account answered on an earlier pass, when another file or choice of columns still
    // needed one.
    ExportState().ImportActionsAccount = 0;
    goOn();
}

}  // namespace

void CheckImportExportTable()
{
    const qint32 code = TableCode();
    TransferAnswers().ExportFileBaseName = TableCodeName(code);
    // Tested first, because 256 is also above 250 and would otherwise go to the source page with
    // the codes of the next branch.
    if (!Importing() && code == 256) {
        SetXmlRootName(code);
        JumpToWizardPage(15);
    } else if (code == 209 || code == 240 || code == 205 || code > 250) {
        SetXmlRootName(code);
        GoWizardPage(true);
    } else if (code < 1) {
        Message(GetResourceText(61, 76));
    } else {
        SetXmlRootName(code);
        GoToImportExportFileStep();
    }
}

void CheckImportExportSource()
{
    const qint32 code = TableCode();
    if (code == 205) {
        if (ListPage().MyFavoritesSubScreen == 0) {
            Message(GetResourceText(3, 47));
        } else {
            GoToImportExportFileStep();
        }
        return;
    }
    if (code == 209 || code == 240) {
        const qint32 account = ListFilterValues().AccountFilter;
        const bool toBeMade = Importing() && NewAccountAnswered(account);
        // An id below 1 is accepted in two cases only: an import whose account is still to be
        // made, and the all-accounts row, which counts for table 240 but not for 209.
        if (account < 1 && !toBeMade && !(code == 240 && account == kAllAccountsId)) {
            Message(GetResourceText(3, 47));
            return;
        }
        // An account still to be made is named from the wizard's answer, an existing one from its
        // row in LS(2).
        ExchangeState().ImportExportAccountName =
            toBeMade ? TransferAnswers().NewAccountName : GetListItemTextById(LS(2), account);
        GoToImportExportFileStep();
        return;
    }
    if (code > 251) {
        GoToImportExportFileStep();
        return;
    }
    // Of the codes sent to the source page only 251 gets this far. It needs two currencies: the
    // first is checked here, the second on the following page by CheckImportExportCurrency.
    if (ListFilterValues().RateCurrencyIDs[0] > 0) {
        GoWizardPage(true);
    } else {
        Message(ReverseIfRTL(GetResourceText(61, 5)));
    }
}

void CheckImportExportCurrency()
{
    if (ListFilterValues().RateCurrencyIDs[1] > 0) {
        GoToImportExportFileStep();
    } else {
        Message(ReverseIfRTL(GetResourceText(61, 5)));
    }
}

void CheckImportExportFileType()
{
    const qint32 type = FileType();
    if (type < 1) {
        Message(GetResourceText(61, 55));
        return;
    }
    if (!Importing()) {
        // The printer and e-mail have no file extension of their own, so the one from an earlier
        // choice stays as it is.
        if (type != kPrinter && type != kEmail) {
            TransferAnswers().ExportFileExtension = ExportExtensionOf(type);
        }
        JumpToWizardPage(6);
    } else if (IsTextFileType(ImportExportFileType(type)) && !LooksLikeText(ExportState().ExportFilePath)) {
        // Read as text, a picture or an archive gives lines of its stray
        // letters; the user hears what the file is instead.
        Message(GetResourceText(61, kNotTextFileText)
                    .arg(QFileInfo(ExportState().ExportFilePath).fileName(), GetResourceText(160, type)));
    } else if (type == 5) {
        JumpToWizardPage(17);
    } else {
        GoWizardPage(true);
    }
}

void SetImportExportFileType(platform::ListControl& list, qint32 type)
{
    // An import takes every type from 1 to 9 except 4 (.docx), 7 (printer) and 8 (e-mail). The
    // rows offered by ShowImportExportSelectFileType must agree with this.
    const bool allowed = Importing() ? (type == 1 || type == 2 || type == 3 || type == 5 || type == 6 || type == 9)
                                     : (type >= 1 && type <= 9);
    if (allowed) {
        ExportState().ExportFormatType = ImportExportFileType(type);
        return;
    }
    QString title = GetMsgTitle();
    MyMsgGBox(GetResourceText(61, 147), 1, title, 0);
    // Row and type are cleared together, so no type chosen earlier stays in force behind a list
    // that shows none.
    list.clearSelection();
    ExportState().ExportFormatType = ImportExportFileType::None;
}

void CheckImportExportFields()
{
    if (LS(1).count() == 0) {
        Message(GetResourceText(61, 78));
        return;
    }
    const qint32 type = FileType();
    if (Importing()) {
        // The result is true when something is missing, not when all is well; MissingFieldNames
        // has then been filled for the message.
        if (CheckRequiredImportFields()) {
            const QString blank(QLatin1Char(' '));
            Message(GetResourceText(61, 79) + blank + ReverseIfRTL(GetResourceText(100, TableCode())) + blank +
                    GetResourceText(61, 80) + blank + ReverseIfRTL(ExchangeState().MissingFieldNames) +
                    QLatin1Char('!'));
        } else {
            AskActionsAccountOr(&GoOnFromImportFields);
        }
        return;
    }
    if (type == kPrinter) {
        // A cancelled dialog leaves the wizard on this page, with the chosen fields untouched.
        if (ShowPrinterDialog()) {
            JumpToWizardPage(8);
        }
        return;
    }
    GoWizardPage(true);
}

void CheckImportExportFile()
{
    ExportStateRecord& ex = ExportState();
    // Stored before any test, so the checks below and CanOpenImportFile all work on the completed
    // path and not on the typed text.
    ex.ExportFilePath = TypedPath();
    if (ex.ExportFilePath.isEmpty()) {
        Message(GetResourceText(61, 71));
        return;
    }
    (Importing() ? TransferAnswers().LastImportPath : TransferAnswers().LastExportPath) = ex.ExportFilePath;
    if (!Importing()) {
        if (ExistingFile(ex.ExportFilePath)) {
            // The wizard does not move on from here. The pending action is set before the question
            // is shown, and Next is enabled again so that the page stays usable while the question
            // is open.
            MessagePanel().PendingMsgAction = QStringLiteral("FE");
            QString title = GetMsgTitle();
            MyMsgGBox(GetResourceText(61, 173), 4, title, 0);
            WizardState().NextEnabled = true;
            DrawWizardArrows();
            return;
        }
        GoWizardPage(true);
        return;
    }
    const qint32 type = FileType();
    // No type, the printer and e-mail cannot describe a file to read, so the type page starts from
    // delimited text instead.
    if (type < 1 || type > 9 || type == kPrinter || type == kEmail) {
        ex.ExportFormatType = ImportExportFileType::DelimitedText;
    }
    if (CanOpenImportFile()) {
        JumpToWizardPage(3);
    } else {
        Message(GetResourceText(61, 87));
    }
}

void GoToImportExportFileStep()
{
    if (!Importing()) {
        JumpToWizardPage(4);
        return;
    }
    const qint32 type = FileType();
    // QIF and XML mark their fields in the file itself, so there are no columns to choose and only
    // the account may still be lacking.
    if (type == kQifType || type == kXmlType) {
        AskActionsAccountOr([] { JumpToWizardPage(8); });
        return;
    }
    JumpToWizardPage(7);
}

bool ImportNeedsActionsAccount()
{
    const qint32 code = TableCode();
    if (!Importing() || (code != kActionsCode && code != kQifEverythingCode)) {
        return false;
    }
    // QIF and XML are judged by the text of the file, the other types by the columns in LS(1). For
    // those others the question therefore makes sense only once the field page has been answered,
    // which is when CheckImportExportFields asks it.
    switch (FileType()) {
    case kQifType: return !QifFileNamesAccounts();
    case kXmlType: return !XmlFileNamesAccounts();
    default: return !AccountColumnChosen();
    }
}

void CheckImportActionsAccount()
{
    const qint32 account = ExportState().ImportActionsAccount;
    // An id below 1 passes only as the answer for an account still to be made.
    if (account < 1 && !NewAccountAnswered(account)) {
        Message(GetResourceText(61, 723));
        return;
    }
    // Rejoins the route that AskActionsAccountOr left. The targets must stay the same as the ones
    // GoToImportExportFileStep and CheckImportExportFields hand to it, or a file would take
    // different pages depending on whether its account was asked.
    const qint32 type = FileType();
    if (type == kQifType || type == kXmlType) {
        JumpToWizardPage(8);
    } else {
        GoOnFromImportFields();
    }
}

QString TableCodeName(qint32 tableCode)
{
    switch (tableCode) {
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
        return tableCode >= 251 && tableCode <= 255 ? QStringLiteral("Rates") : QString();
    }
}

QString ExportExtensionOf(qint32 fileType)
{
    switch (fileType) {
    // Both are plain text, 9 being the one laid out by column widths, so the extension alone does
    // not tell them apart.
    case 1:
    case 9:
        return QStringLiteral(".txt");
    case 2:
        return QStringLiteral(".xlsx");
    case 3:
        return QStringLiteral(".qif");
    case 4:
        return QStringLiteral(".docx");
    case 5:
        return QStringLiteral(".sqlite");
    case 6:
        return QStringLiteral(".xml");
    default:
        return QString();
    }
}

bool ShowPrinterDialog()
{
    platform::PrintDialogRequest request;
    // Named for what it does, as the menu command that opens it.
    request.caption = GetResourceText(0, 103);
    std::unique_ptr<platform::PrintTarget> target = platform::ShowPrintDialog(request);
    // The target moves into the print job, so it must not be used here afterwards. The result is
    // also false when the job does not start.
    return target && StartPrintJob(std::move(target));
}

bool CanOpenImportFile()
{
    const QString& path = ExportState().ExportFilePath;
    struct stat info {};
    // The kind of file is tested before the open, because opening a FIFO for reading waits until
    // something writes to it.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    QFile file(path);
    // stat also succeeds on a file without read permission, so only a real open shows that it can
    // be read.
    const bool opened = file.open(QIODevice::ReadOnly);
    file.close();
    return opened;
}

bool CheckRequiredImportFields()
{
    // Must be reset first: CheckRequiredField does nothing once an id is set, so a failure left
    // from an earlier press would hide the present rules.
    ExchangeState().MissingFieldID = -1;
    for (const auto& [id, alternatives] : RequiredFieldsOf(TableCode())) {
        CheckRequiredField(id, alternatives);
    }
    // Zero is a real field id, hence -1 for none. For Actions with only field 11 chosen, the first
    // rule passes and the second fails with id 0; with the Debit column chosen as well both pass
    // and the id stays -1.
    return ExchangeState().MissingFieldID >= 0;
}

void CheckRequiredFieldPair(qint32 id, qint32 alternative)
{
    CheckRequiredField(id, alternative >= 0 ? std::vector<qint32>{alternative} : std::vector<qint32>{});
}

void CheckRequiredField(qint32 id, const std::vector<qint32>& alternatives)
{
    ExchangeStateRecord& s = ExchangeState();
    // Keeps the first failure, so the message speaks of one rule at a time.
    if (s.MissingFieldID >= 0) {
        return;
    }
    const auto meets = [&](qint32 data) {
        return data == id || std::find(alternatives.begin(), alternatives.end(), data) != alternatives.end();
    };
    const platform::ListControl& chosen = LS(1);
    for (int i = 0; i < chosen.count(); ++i) {
        if (meets(chosen.itemData(i))) {
            return;
        }
    }
    s.MissingFieldID = id;
    QStringList titles;
    // The names come from the available list, in its order and not the rule's. For table 209
    // without an amount they are the titles of field 4, field 2 and the Debit and Credit columns,
    // joined by text 81 of section 61.
    const platform::ListControl& available = LS(0);
    for (int i = 0; i < available.count(); ++i) {
        if (meets(available.itemData(i))) {
            titles.append(available.text(i));
        }
    }
    s.MissingFieldNames = titles.join(QLatin1Char(' ') + GetResourceText(61, 81) + QLatin1Char(' '));
}
