// Next on the import and export wizards' pages, started from the Tools menu
// and driven by presses: each check's message and the page it leaves the
// wizard on, the state it sets (the proposed file name and extension, the
// writers' root name, the account's name), the required fields of an
// import, the printer dialog, the question over an existing file and the
// import files that cannot be read.
#include "exchange_fixture.h"
#include "file_permissions.h"

#include "exchange/export_run.h"

#include "lists/list_lookups.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace exchange_test;

class StepChecksTest : public ExchangeTest {
protected:
    // The import wizard on its field page for a text file and the table.
    void ImportFieldPage(qint32 code, qint32 type = 1)
    {
        const QString file = MakeFile(QStringLiteral("in.txt"));
        StartFromMenu(kImportWizardKind);
        Run(ImportOf(file, type));
        ExportState().TransferTableCode = ImportExportTableCode(code);
        LS(0).clearSelection();
        // Straight to the field page, as the table's check leads there.
        JumpToWizardPage(7);
        Settle();
    }

    // The import's file page with the path typed; Next.
    void ImportFile(const QString& path)
    {
        StartFromMenu(kImportWizardKind);
        Run({Row(2), N(1), Type(path)});
        Next();
    }

    static QString RequiredMessage(qint32 code, const QString& names)
    {
        const QString blank(QLatin1Char(' '));
        return GetResourceText(61, 79) + blank + GetResourceText(100, code) + blank + GetResourceText(61, 80) +
               blank + names + QLatin1Char('!');
    }

    static QString Or() { return QLatin1Char(' ') + GetResourceText(61, 81) + QLatin1Char(' '); }
};

TEST_F(StepChecksTest, EachExportCheckShowsItsMessageAndKeepsThePage)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::function<void()> unset;
        QString message;
        int page;
    };
    const std::vector<Case> cases = {
        {"no table", {}, [] { ExportState().TransferTableCode = ImportExportTableCode::None; },
         GetResourceText(61, 76), 1},
        {"no finance kind", {Row(205), N(2)}, [] { ListPage().MyFavoritesSubScreen = 0; }, GetResourceText(3, 47), 2},
        {"no account", {Row(209), N(2)}, [] { SetAccountFilter(-9999); }, GetResourceText(3, 47), 2},
        {"no first currency", {Row(251), N(2)}, [] { ListFilterValues().RateCurrencyIDs = {0, 0}; },
         GetResourceText(61, 5), 2},
        {"no second currency", {Row(251), N(2), Row(1), N(3)}, [] { ListFilterValues().RateCurrencyIDs[1] = 0; },
         GetResourceText(61, 5), 3},
        {"no file type", {Row(203), N(4)}, [] { ExportState().ExportFormatType = ImportExportFileType::None; },
         GetResourceText(61, 55), 4},
        {"no field", {Row(203), N(4), Row(1), N(6)}, [] {}, GetResourceText(61, 78), 6},
        {"no file name", {Row(203), N(4), Row(1), N(6), Row(0), N(7), Type(QString())}, [] {},
         GetResourceText(61, 71), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFromMenu(kExportWizardKind);
        Run({Row(10), N(1)});
        Run(c.steps);
        c.unset();
        LS(0).clearSelection();
        LS(2).clearSelection();
        Next();
        EXPECT_EQ(Page(), c.page);
        ExpectMessage(c.message);
        Finish();
    }
}

TEST_F(StepChecksTest, TheTableCheckProposesTheFileNameAndTheWritersRootName)
{
    struct Case {
        qint32 code;
        QString base;
        int page;
        QString title;  // the table page's row
    };
    const std::vector<Case> cases = {
        {203, QStringLiteral("Actions"), 4, GetResourceText(100, 203)},
        {216, QStringLiteral("CatReport"), 4, GetResourceText(0, 25)},
        {206, QStringLiteral("Balances"), 4, GetResourceText(100, 206)},
        {240, QStringLiteral("Balances"), 2, GetResourceText(200, 6)},
        {241, QStringLiteral("CategoriesDis"), 4, GetResourceText(0, 22)},
        {242, QStringLiteral("Forecast"), 4, GetResourceText(0, 28)},
        {251, QStringLiteral("Rates"), 2, GetResourceText(100, 251)},
        {254, QStringLiteral("Rates"), 2, GetResourceText(100, 254)},
        {205, QStringLiteral("Finance"), 2, GetResourceText(100, 205)},
        {256, QStringLiteral("Yields"), 15, GetResourceText(0, 46)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        StartFromMenu(kExportWizardKind);
        Run({Row(10), N(1), Row(c.code), N(c.page)});
        EXPECT_EQ(TransferAnswers().ExportFileBaseName, c.base);
        EXPECT_EQ(ExportState().XmlRootName, QString(c.title).replace(QLatin1Char(' '), QLatin1Char('-')));
        EXPECT_EQ(ExportState().ExportTitle, c.title);
        Finish();
    }
    EXPECT_EQ(TableCodeName(209), QStringLiteral("Payments"));
    EXPECT_EQ(TableCodeName(212), QString());
    EXPECT_EQ(TableCodeName(0), QString());
    EXPECT_TRUE(GetResourceText(100, 251).contains(QLatin1Char(' '))) << "the case of a blank turned";
}

TEST_F(StepChecksTest, TheFileTypeCheckProposesTheExtensionOfTheExportsType)
{
    const std::vector<std::pair<qint32, QString>> cases = {
        {1, QStringLiteral(".txt")},   {9, QStringLiteral(".txt")}, {2, QStringLiteral(".xlsx")},
        {3, QStringLiteral(".qif")},   {4, QStringLiteral(".docx")}, {5, QStringLiteral(".sqlite")},
        {6, QStringLiteral(".xml")},
        // The printer and e-mail keep the extension of the type before.
        {7, QStringLiteral(".xml")},
    };
    for (const auto& [type, extension] : cases) {
        SCOPED_TRACE(type);
        StartFromMenu(kExportWizardKind);
        Run({Row(10), N(1), Row(203), N(4), Row(type), N(6)});
        EXPECT_EQ(TransferAnswers().ExportFileExtension, extension);
        Finish();
    }
}

TEST_F(StepChecksTest, TheImportTakesEveryTypeItOffers)
{
    const QString file = MakeFile(QStringLiteral("in.txt"));
    StartFromMenu(kImportWizardKind);
    Run({Row(2), N(1), Type(file), N(3), Row(1)});
    ASSERT_EQ(ExportState().ExportFormatType, ImportExportFileType::DelimitedText);
    EXPECT_EQ(Page(), 3);
    // The word-processor document (4) is not offered (the file type page's
    // test); every type that is, is taken.
    for (qint32 type : {1, 2, 3, 5, 6, 9}) {
        PressId(0, type);
        EXPECT_FALSE(IsAboutCanvasVisible());
        EXPECT_EQ(qint32(ExportState().ExportFormatType), type);
    }
}

TEST_F(StepChecksTest, TheImportNeedsTheRequiredFieldsOfItsTable)
{
    struct Case {
        qint32 code;
        Ids chosen;
        QString missing;  // empty: the next page
        int next = 8;
    };
    const QString debitOrCredit = Or() + GetResourceText(61, 720) + Or() + GetResourceText(61, 721);
    const std::vector<Case> cases = {
        {201, {2}, QString()},
        {201, {0}, QString()},
        {201, {1, 255}, GetResourceText(1, 0) + Or() + GetResourceText(1, 2)},
        // Both rules of an action; the first that fails is named. Without
        // an account column the account is asked.
        {203, {1}, GetResourceText(3, 11)},
        {203, {11}, GetResourceText(3, 0) + debitOrCredit},
        {203, {0, 11}, QString(), kImportActionsAccountPage},
        {203, {0, 11, 3}, QString()},
        // A statement's Debit or Credit column stands for the amount.
        {203, {11, 70}, QString(), kImportActionsAccountPage},
        {209, {1, 71}, QString()},
        {209, {4}, GetResourceText(9, 1)},
        {209, {1}, GetResourceText(9, 2) + Or() + GetResourceText(9, 4) + debitOrCredit},
        {209, {1, 2}, QString()},
        {206, {0}, GetResourceText(9, 2)},
        {205, {1}, QString()},
        {252, {12}, GetResourceText(7, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.missing.toStdString());
        ImportFieldPage(c.code);
        ASSERT_EQ(Page(), 7);
        for (qint32 id : c.chosen) {
            PressId(0, id);
        }
        Next();
        if (c.missing.isEmpty()) {
            EXPECT_FALSE(IsAboutCanvasVisible()) << MessagePanel().MessageText.toStdString();
            EXPECT_EQ(Page(), c.next);
            EXPECT_EQ(ExchangeState().MissingFieldID, -1);
        } else {
            EXPECT_EQ(Page(), 7);
            EXPECT_GE(ExchangeState().MissingFieldID, 0);
            ExpectMessage(RequiredMessage(c.code, c.missing));
        }
        Finish();
    }
    // Tables without rules: everything of a QIF file, and the language texts
    // with theirs.
    ExportState().TransferTableCode = ImportExportTableCode::QifEverything;
    EXPECT_FALSE(CheckRequiredImportFields());
    ExportState().TransferTableCode = ImportExportTableCode(212);
    LS(1).clear();
    LS(1).addItem(QStringLiteral("a"), 0);
    LS(1).addItem(QStringLiteral("b"), 3);
    EXPECT_TRUE(CheckRequiredImportFields());
    EXPECT_EQ(ExchangeState().MissingFieldID, 2);
}

TEST_F(StepChecksTest, TheFieldCheckLeadsByFileType)
{
    struct Case {
        qint32 type;
        int page;
    };
    for (const Case& c : {Case{9, 15}, Case{2, 16}, Case{1, 8}, Case{6, 8}}) {
        SCOPED_TRACE(c.type);
        ImportFieldPage(204, 1);
        ExportState().ExportFormatType = ImportExportFileType(c.type);
        PressId(0, 0);
        Next();
        EXPECT_FALSE(IsAboutCanvasVisible());
        EXPECT_EQ(Page(), c.page);
        Finish();
    }
    // QIF and XML files go from their table to the run, past the fields.
    for (qint32 type : {3, 6}) {
        SCOPED_TRACE(type);
        const QString file = MakeFile(type == 3 ? QStringLiteral("in.qif") : QStringLiteral("in.xml"));
        StartFromMenu(kImportWizardKind);
        Run(ImportOf(file, type));
        Run({Row(204), N(8)});
        Finish();
    }
}

// The actions of a QIF or XML file that names no account take the one the
// wizard asks; a file that names its accounts goes straight to the run, as
// do the other tables.
TEST_F(StepChecksTest, TheAccountOfTheActionsIsAskedOnlyOfAFileThatNamesNone)
{
    struct Case {
        const char* file;
        QByteArray text;
        qint32 code;
        int next;
    };
    const Case cases[] = {
        {"bank.qif", "!Type:Bank\nD1/2/25\nT-1.00\n^\n", 203, kImportActionsAccountPage},
        {"all.qif", "!Type:Bank\nD1/2/25\nT-1.00\n^\n", 200, kImportActionsAccountPage},
        {"named.qif", "!account\nNChecking\nTBank\n^\n!Type:Bank\nD1/2/25\nT-1.00\n^\n", 200, 8},
        {"plain.xml", "<Actions><Record><Amount>1</Amount></Record></Actions>", 203, kImportActionsAccountPage},
        {"named.xml", "<Actions><Record><Account>Cash</Account></Record></Actions>", 203, 8},
        {"lines.xml", "<Lines><Record><Amount>1</Amount></Record></Lines>", 204, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = MakeFile(QString::fromLatin1(c.file), c.text);
        StartFromMenu(kImportWizardKind);
        const qint32 type = QString::fromLatin1(c.file).endsWith(QLatin1String(".qif")) ? 3 : 6;
        Run(ImportOf(file, type));
        Run({Row(c.code), N(c.next)});
        if (c.next == kImportActionsAccountPage) {
            // The accounts to choose from.
            EXPECT_GT(LS(2).count(), 0);
            Run({Account(kCash), N(8)});
            EXPECT_EQ(ExportState().ImportActionsAccount, kCash);
        } else {
            EXPECT_EQ(ExportState().ImportActionsAccount, 0);
        }
        Finish();
    }
}

TEST_F(StepChecksTest, ThePrinterIsChosenBeforeThePrintedExport)
{
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        AnswerPrintDialog(confirm);
        StartFromMenu(kExportWizardKind);
        Run({Row(10), N(1), Row(203), N(4), Row(7), N(6), Row(0)});
        Next();
        EXPECT_FALSE(IsAboutCanvasVisible());
        EXPECT_EQ(Page(), confirm ? 8 : 6);
        // Only a chosen printer reaches the run, which prints (nothing) and
        // ends the document.
        const QStringList printed = {GetResourceText(61, 72), TransferCountMessage(0, 82),
                                     TransferCountMessage(0, 743)};
        EXPECT_EQ(TransferAnswers().RunResultLines, confirm ? printed : QStringList());
        EXPECT_EQ(ExportState().Printer, nullptr);
        Finish();
    }
}

TEST_F(StepChecksTest, AnExistingExportFileIsReplacedOnlyAfterYes)
{
    const QString existing = MakeFile(QStringLiteral("Actions.txt"), "kept");
    TransferAnswers().ChooserFolder = TempPath();
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        RecordedTransferCalls().clear();
        ExportState().ExportFilePath.clear();
        StartFromMenu(kExportWizardKind);
        Run({Row(10), N(1), Row(203), N(4), Row(1), N(6), Row(0), N(7)});
        ASSERT_EQ(Window().AFTextboxDetailed->toPlainText(), existing);
        panelLines_.clear();
        Next();
        EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("FE"));
        EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, 173));
        EXPECT_TRUE(PanelDrew(GetResourceText(62, 1)));
        EXPECT_TRUE(WizardState().NextEnabled);
        PressMessageButton(yes ? 1 : 2);
        EXPECT_EQ(Page(), yes ? 8 : 7);
        EXPECT_EQ(TransferAnswers().RunResultLines.isEmpty(), !yes) << "the run only after yes";
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing is deleted before the run";
        Finish();
    }
}

TEST_F(StepChecksTest, ATypedExportPathReachesTheRunState)
{
    TransferAnswers().ChooserFolder = TempPath() + QLatin1Char('/');
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6), Row(0), N(7)});
    const QString typed = TempPath() + QStringLiteral("/sub/mine.csv");
    Run({Type(typed)});
    EXPECT_EQ(ExportState().ExportFilePath, typed) << "typing writes the path";
    Run({N(8)});
    EXPECT_EQ(ExportState().ExportFilePath, typed);
    Finish();
    // A name alone is a file of the chooser's folder.
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6), Row(0), N(7), Type(QStringLiteral("plain.txt")), N(8)});
    EXPECT_EQ(ExportState().ExportFilePath, TempPath() + QStringLiteral("/plain.txt"));
}

TEST_F(StepChecksTest, AnImportFileMustBeARegularFileThatOpens)
{
    const QString folder = TempPath() + QStringLiteral("/folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = TempPath() + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::vector<QString> refused = {folder, fifo, TempPath() + QStringLiteral("/missing.txt"),
                                    QStringLiteral("/dev/null")};
    const QString locked = MakeFile(QStringLiteral("locked.txt"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    refused.push_back(locked);
    {
        // Root too is refused a file without permissions.
        const file_permissions::ModesObeyed modes;
        for (const QString& path : refused) {
            SCOPED_TRACE(path.toStdString());
            ImportFile(path);
            EXPECT_EQ(Page(), 1);
            ExpectMessage(GetResourceText(61, 87));
            Finish();
        }
    }
    // A readable file goes to the file type, a type only the export writes
    // becoming delimited text.
    ExportState().ExportFormatType = ImportExportFileType(7);
    ImportFile(MakeFile(QStringLiteral("in.txt")));
    EXPECT_FALSE(IsAboutCanvasVisible());
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(ExportState().ExportFormatType, ImportExportFileType::DelimitedText);
}

TEST_F(StepChecksTest, SelectionChecksNameTheAccountAndPassTheAllAccountsRow)
{
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(209), N(2), Account(kCash), N(4)});
    EXPECT_EQ(ExchangeState().ImportExportAccountName, GetListItemTextById(LS(2), kCash));
    Run({B(2), B(1), Row(240), N(2), Account(-999), N(4)});
    EXPECT_EQ(ListFilterValues().AccountFilter, -999);
    Finish();
    // The all-accounts value does not pass for the payments.
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(209), N(2)});
    SetAccountFilter(-999);
    LS(2).clearSelection();
    Next();
    ExpectMessage(GetResourceText(3, 47));
    EXPECT_EQ(Page(), 2);
}

}  // namespace
