// The import and export wizards' page flow in the running program: the
// start page, the page sequences forward and back by file type and table,
// the field page's moves, the run page reached by Back and its long result
// scrolled, the overwrite question, the e-mail target with and without a
// connection, the yields export, the finish, and whole runs by presses and
// typing.
#include "transfer_flow_support.h"

#include "test_site.h"

#include "foundation/widgets/canvas.h"
#include "internet/internet_state.h"
#include "platform/net/site_transport.h"

#include <QSet>

namespace {

using namespace transfer_flow;

TEST(TransferFileNames, FileTypeFromNameLooksForItsMarksInOrder)
{
    const std::vector<std::pair<QString, int>> cases = {
        {QStringLiteral("/d/Money.QIF"), 3},
        {QStringLiteral("/d/rates.xml"), 6},
        {QStringLiteral("/d/book.xlsx"), 2},
        {QStringLiteral("/d/old.mdb"), 5},
        {QStringLiteral("/d/store.sqlite"), 5},
        {QStringLiteral("/d/sheet.ods"), 2},
        // Anywhere in the name, the earlier mark winning.
        {QStringLiteral("/d/a.xml.qif.bak"), 3},
        {QStringLiteral("/d/a.xls.xml"), 6},
        {QStringLiteral("/d/plain.txt"), 0},
        {QString(), 0},
    };
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(FileTypeFromName(name), type) << name.toStdString();
    }
}

TEST_F(TransferFlowTest, TheStartPageSelectsTheStoredChoiceOrTheFirstRow)
{
    struct Case {
        int kind;
        qint32 stored;
        qint32 shown;
    };
    for (const Case& c : {Case{2, 3, 3}, Case{2, 4, 4}, Case{2, 7, 2}, Case{2, 0, 2}, Case{3, 11, 11},
                          Case{3, 0, 10}, Case{3, 2, 10}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.stored);
        (c.kind == 2 ? Settings().ImportStartChoice : Settings().ExportStartChoice) = c.stored;
        Start(c.kind);
        ASSERT_EQ(Page(), 0);
        EXPECT_FALSE(WizardState().BackShown);
        const WizardRows expected = c.kind == 2
                                        ? WizardRows{{GetResourceText(163, 2), 2},
                                                     {GetResourceText(163, 3), 3},
                                                     {GetResourceText(163, 4), 4}}
                                        : WizardRows{{GetResourceText(163, 10), 10}, {GetResourceText(163, 11), 11}};
        EXPECT_EQ(RowsOf(0), expected);
        const int row = FindFirstSelectedRow(LS(0));
        ASSERT_GE(row, 0);
        EXPECT_EQ(LS(0).itemData(row), c.shown);
        WizardFinished(true, true);
        Settle();
    }
}

TEST_F(TransferFlowTest, TheTemplateChoiceNeedsATemplateOfItsWizard)
{
    // An import template does not count for the export.
    ASSERT_TRUE(SaveDefaultStr(250, QStringLiteral("1|In|2|/f|1|203|1|X|")));
    Start(3);
    PressId(0, 11);
    Next();
    EXPECT_EQ(Page(), 0);
    ExpectMessage(GetResourceText(61, 349) + QLatin1Char(' ') + GetResourceText(61, 350));
    EXPECT_EQ(Settings().ExportStartChoice, 11);
    qint32 stored = 0;
    EXPECT_TRUE(ReadDefaultLng(301, stored));
    EXPECT_EQ(stored, 11);

    WizardFinished(true, true);
    Start(2);
    PressId(0, 4);
    Next();
    EXPECT_EQ(Page(), 20);
    Back();
    EXPECT_EQ(Page(), 0);

    DeleteDefaultsRange(250, 250, false, kUseDef);
    PressId(0, 4);
    Next();
    EXPECT_EQ(Page(), 0);
    ExpectMessage(GetResourceText(61, 349) + QLatin1Char(' ') + GetResourceText(61, 351));
    // Nothing chosen: the no-selection message.
    LS(0).clearSelection();
    Next();
    ExpectMessage(GetResourceText(61, 189));
}

TEST_F(TransferFlowTest, ImportPagesFollowTheFileTypeAndTable)
{
    const QString file = MakeFile(QStringLiteral("in.txt"));
    struct Case {
        const char* name;
        qint32 type;
        std::vector<Step> rest;
    };
    const std::vector<Case> cases = {
        // QIF and XML go from the table or selection page to the run.
        // Actions of a file that names no account ask for it (page 18).
        {"qif", 3, {Row(203), N(18), Account(12), N(8), B(18), B(4), B(3), B(1), B(0)}},
        {"xml rates", 6, {Row(251), N(5), Row(1), N(6), Row(2), N(8), B(6), B(5), B(4)}},
        {"xml payments", 6, {Row(209), N(5), Account(12), N(8), B(5), B(4)}},
        // The spreadsheet's cell range and the fixed-width column widths
        // stand between the fields and the run.
        // An action needs its amount and name; the field page chosen again
        // after Back.
        {"excel",
         2,
         {Row(203), N(7), Row(0), Row(11), N(18), Account(12), N(16), Type(QStringLiteral("A1:C9")), N(8), B(7), Row(0),
          Row(11), N(18), N(16), B(7), B(4)}},
        {"fixed",
         9,
         {Row(203), N(7), Row(0), Row(11), N(18), Account(12), N(15), Type(QStringLiteral("10,5")), N(8), B(15), B(7)}},
        {"text rates", 1, {Row(251), N(5), Row(1), N(6), Row(2), N(7), B(6), B(5), B(4)}},
        {"text payments", 1, {Row(209), N(5), Account(12), N(7), Row(1), Row(4), N(8), B(7), B(5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(2);
        std::vector<Step> steps = ImportOf(file, c.type);
        steps.insert(steps.end(), c.rest.begin(), c.rest.end());
        Run(steps);
        WizardFinished(true, true);
        Settle();
    }
    EXPECT_EQ(ExportState().ExcelImportRange, QStringLiteral("A1:C9"));
    EXPECT_EQ(ExportState().FixedWidthColumns, QStringLiteral("10,5"));
    EXPECT_EQ(ListFilterValues().RateCurrencyIDs[1], 2);
}

TEST_F(TransferFlowTest, ImportPagesRefuseWhatTheyCannotUse)
{
    Start(2);
    Run({Row(2), N(1)});
    // No file, then one that does not exist.
    Next();
    ExpectMessage(GetResourceText(61, 71));
    TypeText(TempPath() + QStringLiteral("/missing.txt"));
    Next();
    ExpectMessage(GetResourceText(61, 87));
    EXPECT_EQ(Page(), 1);

    // A type only the export writes is refused and deselected.
    const QString file = MakeFile(QStringLiteral("in.txt"));
    Run({Type(file), N(3)});
    EXPECT_EQ(RowOf(0, 7), -1) << "the import lists the printer";
    ExportState().ExportFormatType = ImportExportFileType::None;
    LS(0).clearSelection();
    Next();
    ExpectMessage(GetResourceText(61, 55));

    Run({Row(9), N(4), Row(203), N(7)});
    // No column chosen.
    Next();
    ExpectMessage(GetResourceText(61, 78));
    Run({Row(0), Row(11), N(18), Account(12), N(15)});
    TypeText(QStringLiteral("   "));
    Next();
    ExpectMessage(GetResourceText(61, 362));
    EXPECT_EQ(Page(), 15);

    ExportState().ExportFormatType = ImportExportFileType::Spreadsheet;
    Run({B(7), Row(0), Row(11), N(18), N(16), Type(QStringLiteral("A1-C9"))});
    Next();
    ExpectMessage(GetResourceText(61, 364));
    EXPECT_EQ(Page(), 16);
    // An empty range is the whole used region.
    Run({Type(QString()), N(8)});
    EXPECT_TRUE(ExportState().ExcelImportRange.isEmpty());
}

TEST_F(TransferFlowTest, AnAccessImportChoosesOneOfTheFilesTables)
{
    const QString file = MakeFile(QStringLiteral("base.mdb"));
    // The file cannot be opened: Next stays disabled and says why.
    Start(2);
    Run(ImportOf(file, 5));
    EXPECT_FALSE(WizardState().NextEnabled);
    Next();
    ExpectMessage(GetResourceText(61, 407));
    Run({B(3)});
    WizardFinished(true, true);

    // Without tables, the same.
    TransferWizardServices().ListAccessTables = [](platform::ListControl&, int& count) {
        count = 0;
        return true;
    };
    Start(2);
    Run(ImportOf(file, 5));
    EXPECT_FALSE(WizardState().NextEnabled);
    Next();
    ExpectMessage(GetResourceText(61, 407));
    WizardFinished(true, true);

    TransferWizardServices().ListAccessTables = [](platform::ListControl& list, int& count) {
        list.addItem(QStringLiteral("Orders"), 1);
        list.addItem(QStringLiteral("Items"), 2);
        count = 2;
        return true;
    };
    Start(2);
    Run(ImportOf(file, 5));
    EXPECT_TRUE(WizardState().NextEnabled);
    LS(0).clearSelection();
    Next();
    ExpectMessage(GetResourceText(61, 189));
    Run({Row(2), N(4)});
    EXPECT_EQ(ExportState().AccessSourceTable, QStringLiteral("Items"));
}

TEST_F(TransferFlowTest, ExportPagesFollowTheTargetAndTable)
{
    TransferAnswers().ChooserFolder = TempPath();
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The field page's first field is chosen between its Next and the next.
    const std::vector<Case> cases = {
        {"printer", {Row(10), N(1), Row(203), N(4), Row(7), N(6)}},
        {"balances of all accounts", {Row(10), N(1), Row(240), N(2), Account(-999), N(4), B(2), B(1), B(0)}},
        {"rates", {Row(10), N(1), Row(251), N(2), Row(1), N(3), Row(2), N(4), B(3), B(2), B(1)}},
        {"payments", {Row(10), N(1), Row(209), N(2), Account(11), N(4), Row(1), N(6), B(4), B(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(3);
        Run(c.steps);
        WizardFinished(true, true);
        Settle();
    }
    // The printer goes from the fields straight to the run; Back shows the
    // target page.
    Start(3);
    Run({Row(10), N(1), Row(203), N(4), Row(7), N(6)});
    ChooseFirstField();
    const QString pdf = TempPath() + QStringLiteral("/printed.pdf");
    platform::SetPrintDialogHandler(
        [pdf](const platform::PrintDialogRequest&) { return std::make_unique<platform::PdfFileTarget>(pdf); });
    Run({N(8)});
    EXPECT_EQ(TransferAnswers().RunResultLines.value(0), GetResourceText(61, 72))
        << "the run prints on the chosen printer";
    EXPECT_EQ(ExportState().Printer, nullptr) << "and ends its document";
    Run({B(7), B(6), B(4), B(1), B(0)});
}

TEST_F(TransferFlowTest, ExportSelectionsAreCheckedBeforeTheFileType)
{
    Start(3);
    Run({Row(10), N(1)});
    // No table.
    ExportState().TransferTableCode = ImportExportTableCode::None;
    LS(0).clearSelection();
    Next();
    ExpectMessage(GetResourceText(61, 76));
    Run({Row(209), N(2)});
    SetAccountFilter(-9999);
    LS(2).clearSelection();
    Next();
    ExpectMessage(GetResourceText(3, 47));
    // The all-accounts row belongs to Balances per account only.
    EXPECT_EQ(RowOf(2, -999), -1);
    Run({B(1), Row(251), N(2)});
    ListFilterValues().RateCurrencyIDs = {0, 0};
    LS(0).clearSelection();
    Next();
    ExpectMessage(GetResourceText(61, 5));
    Run({Row(1), N(3)});
    Next();
    ExpectMessage(GetResourceText(61, 5));
    EXPECT_EQ(Page(), 3);
}

TEST_F(TransferFlowTest, AYieldsExportChoosesCountryGroupAndFund)
{
    namespace db = AFCoreDatabase;
    const QString funds = TablePath(kKupotGemelFileName, true);
    bool removed = false;
    db::DeleteDatabase(funds, removed);
    const db::Handle h = db::CreateDatabase(funds, db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::CreateTable(h, kKupotGemelFileName, kKupotGemelSchema));
    const QString hebrew = QStringLiteral("\u05e7");
    for (const db::Record& record :
         {db::Record{qint32(301), hebrew, qint32(2), qint32(10), QStringLiteral("Zeta fund")},
          db::Record{qint32(303), hebrew, qint32(1), qint32(10), QStringLiteral("Other group")},
          db::Record{qint32(302), hebrew, qint32(2), qint32(10), QStringLiteral("alpha fund")}}) {
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::WriteRecord(h, record));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    db::CloseDatabase(h);

    Settings().CountryID = 4;
    Start(3);
    Run({Row(10), N(1), Row(256), N(15)});
    EXPECT_EQ(TransferAnswers().YieldsCountry, 4) << "the user's country";
    EXPECT_GE(RowOf(0, 4), 0);
    // The countries come in text order, letter case ignored.
    for (int i = 1; i < LS(0).count(); ++i) {
        EXPECT_LE(QString::compare(LS(0).text(i - 1), LS(0).text(i), Qt::CaseInsensitive), 0);
    }
    Run({N(16)});
    EXPECT_EQ(RowsOf(0), (WizardRows{{GetResourceText(166, 1), 1},
                                     {GetResourceText(166, 2), 2},
                                     {GetResourceText(166, 3), 3}}));
    Run({Row(2), N(17)});
    EXPECT_EQ(RowsOf(0), (WizardRows{{QStringLiteral("alpha fund"), 302}, {QStringLiteral("Zeta fund"), 301}}));
    Run({Row(301), N(4)});
    EXPECT_EQ(ExportState().YieldsFund, 301);
    EXPECT_EQ(ExportState().ExportTitle, QStringLiteral("Zeta fund"));
    Run({B(17), B(16), B(15), B(1)});

    // Another country has no fund groups.
    Run({N(15)});
    const int other = LS(0).itemData(0) == 4 ? 1 : 0;
    PressWizardListRow(Window(), 0, other);
    Settle();
    Run({N(16)});
    EXPECT_EQ(LS(0).count(), 0);
    Next();
    ExpectMessage(GetResourceText(61, 189));
    EXPECT_EQ(Page(), 16);
}

// The e-mail export against the local test site, through the program's own
// connection test: no site known is no connection; the site known and the
// system online, the typed address and the rows reach the site.
class EmailExportTest : public TransferFlowTest {
protected:
    void TearDown() override
    {
        InternetState().Transport.reset();
        site_.reset();
        platform::SetConnectionStateSource([] { return std::optional<bool>(); });
        TransferFlowTest::TearDown();
    }

    void OpenSite()
    {
        site_ = std::make_unique<test_site::TestSite>();
        SetRegistryValue(QStringLiteral("SiteAddress"), site_->Address());
        platform::SetExtraSiteAuthorities({test_site::TestCertificates().authority});
        InternetState().Transport.reset();
        Settings().SiteUserID = 4711;
    }

    // Actions, the e-mail type, then Next on the type page.
    void ToEmailType()
    {
        Start(3);
        Run({Row(10), N(1), Row(203), N(4), Row(8)});
        Next();
    }

    std::unique_ptr<test_site::TestSite> site_;
};

TEST_F(EmailExportTest, WithoutASiteOrOfflineTheExportStopsAtTheNoConnectionMessage)
{
    const QString noConnection = GetResourceText(61, 111) + QLatin1Char(' ') + GetResourceText(61, 112) +
                                 QLatin1Char(' ') + GetResourceText(61, 119);
    // No site address known.
    ToEmailType();
    EXPECT_EQ(Page(), 4);
    ExpectMessage(noConnection);
    WizardFinished(true, true);
    Settle();
    // The site known, the system's network down.
    OpenSite();
    platform::SetConnectionStateSource([] { return std::optional<bool>(false); });
    ToEmailType();
    EXPECT_EQ(Page(), 4);
    ExpectMessage(noConnection);
    EXPECT_TRUE(site_->Requests().isEmpty());
}

TEST_F(EmailExportTest, TheRowsReachTheSiteForTheTypedAddress)
{
    Store(Single(action_wizards::kBank, save_test::D(2026, 2, 3), -42.5, QStringLiteral("Bakery")));
    Settings().ExportPeriodStart = save_test::D(2026, 1, 1);
    Settings().ExportPeriodEnd = save_test::D(2026, 12, 31);
    OpenSite();
    platform::SetConnectionStateSource([] { return std::optional<bool>(true); });
    ToEmailType();
    ASSERT_EQ(Page(), 6);
    // The host was resolved by the program's own test.
    EXPECT_EQ(InternetState().SitePostAddress, QStringLiteral("127.0.0.1"));
    Settings().VendorsAndPersonsColumns[0] = QStringLiteral("last@example.org");
    const int description = RowOf(0, 10);
    ASSERT_GE(description, 0);
    PressWizardListRow(Window(), 0, description);
    Settle();
    Run({N(7)});
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QStringLiteral("last@example.org"));
    TypeText(QStringLiteral("me@x"));
    Next();
    ExpectMessage(GetResourceText(61, 135));
    EXPECT_EQ(Page(), 7);
    Run({Type(QStringLiteral("books@firm.example")), N(8)});
    ASSERT_TRUE(test_site::WaitUntil([&] { return !site_->Requests().isEmpty(); }));
    const test_site::RecordedRequest r = site_->Requests().constFirst();
    EXPECT_EQ(r.path, "/CBExportEmail.asp");
    EXPECT_EQ(QByteArray::fromPercentEncoding(r.QueryValue("ExportEmail")), "books@firm.example");
    const QByteArray rows = QByteArray::fromPercentEncoding(r.body.mid(r.body.indexOf('=') + 1).replace('+', ' '));
    EXPECT_TRUE(rows.contains("Bakery")) << rows.toStdString();
    EXPECT_EQ(Settings().VendorsAndPersonsColumns[0], QStringLiteral("books@firm.example"));
}

TEST_F(TransferFlowTest, TheTargetPageProposesFolderTableAndExtension)
{
    const std::vector<std::tuple<QString, QString>> cases = {
        {QStringLiteral("/data/out"), QStringLiteral("/data/out/Actions.txt")},
        {QStringLiteral("/data/out/"), QStringLiteral("/data/out/Actions.txt")},
        {QString(), QStringLiteral("Actions.txt")},
    };
    for (const auto& [folder, proposed] : cases) {
        SCOPED_TRACE(folder.toStdString());
        ExportState().ExportFilePath.clear();
        Start(3);
        Run({Row(10), N(1), Row(203), N(4), Row(1), N(6)});
        ChooseFirstField();
        // The chooser's folder as it stands when the page shows.
        TransferAnswers().ChooserFolder = folder;
        const auto chooser = TransferWizardServices().ShowFileChooser;
        TransferWizardServices().ShowFileChooser = [] {};
        Run({N(7)});
        EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), proposed);
        WizardFinished(true, true);
        TransferWizardServices().ShowFileChooser = chooser;
    }
    // The last export's path is kept; what another page typed is not.
    TransferAnswers().LastExportPath = QStringLiteral("/kept/mine.csv");
    ExportState().ExportFilePath = QStringLiteral("Checking");
    Start(3);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6)});
    ChooseFirstField();
    Run({N(7)});
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QStringLiteral("/kept/mine.csv"));
}

TEST_F(TransferFlowTest, FieldPagesMoveFieldsByWizard)
{
    // Import: a field leaves the available list and comes back at its end;
    // the skip row stays and can be chosen twice.
    const QString file = MakeFile(QStringLiteral("in.txt"));
    Start(2);
    Run(ImportOf(file, 1));
    Run({Row(203), N(7)});
    const WizardRows available = RowsOf(0);
    ASSERT_GE(available.size(), 2u);
    const auto [firstText, firstId] = available.front();
    PressId(0, firstId);
    PressId(0, 255);
    PressId(0, 255);
    EXPECT_EQ(RowsOf(1), (WizardRows{{firstText, firstId}, {GetResourceText(61, 77), 255}, {GetResourceText(61, 77), 255}}));
    EXPECT_EQ(RowOf(0, firstId), -1);
    EXPECT_EQ(LS(0).count(), int(available.size()) - 1);
    // Back out of the chosen list: the field returns last, the skip row
    // only leaves.
    PressWizardListRow(Window(), 1, 0);
    Settle();
    PressWizardListRow(Window(), 1, 0);
    Settle();
    EXPECT_EQ(RowsOf(1), (WizardRows{{GetResourceText(61, 77), 255}}));
    EXPECT_EQ(RowsOf(0).back(), (std::pair<QString, qint32>{firstText, firstId}));
    EXPECT_EQ(LS(0).count(), int(available.size()));
    WizardFinished(true, true);

    // Export: every field stays available and can be exported twice.
    Start(3);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6)});
    const WizardRows offered = RowsOf(0);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(RowOf(0, 255), -1) << "the export has no skip row";
    PressWizardListRow(Window(), 0, 0);
    Settle();
    PressWizardListRow(Window(), 0, 0);
    Settle();
    EXPECT_EQ(RowsOf(1), (WizardRows{offered.front(), offered.front()}));
    EXPECT_EQ(RowsOf(0), offered);
    PressWizardListRow(Window(), 1, 1);
    Settle();
    EXPECT_EQ(RowsOf(1), (WizardRows{offered.front()}));
    EXPECT_EQ(RowsOf(0), offered);
}

TEST_F(TransferFlowTest, BackToTheRunPageShowsTheResultAndRunsNothing)
{
    const QString file = MakeFile(QStringLiteral("in.qif"));
    Start(2);
    Run(ImportOf(file, 3));
    Run({Row(203), N(18), Account(12), N(8)});
    EXPECT_EQ(RecordedTransferCalls().count(QStringLiteral("RunImport")), 1);
    EXPECT_EQ(TransferAnswers().RunResultLines.value(0), GetResourceText(61, 73));
    const QImage afterRun = Window().DetailedCanvas->grab().toImage();
    Run({N(9), B(8)});
    EXPECT_EQ(RecordedTransferCalls().count(QStringLiteral("RunImport")), 1);
    EXPECT_EQ(Window().DetailedCanvas->grab().toImage(), afterRun) << "the result is shown again";
    // Forward again onto the run page from before it runs again.
    Run({B(18), B(4), N(18), N(8)});
    EXPECT_EQ(RecordedTransferCalls().count(QStringLiteral("RunImport")), 2);
}

// A result longer than the page: Next scrolls it until every line was shown
// whole, then goes on; Back scrolls up before it leaves the page.
TEST_F(TransferFlowTest, ALongRunResultScrollsUntilItsLastLineIsRead)
{
    // Each word once, so that a drawn word tells which line it came from.
    QStringList written;
    for (int i = 0; i < 12; ++i) {
        written << QStringLiteral("line%1 read%1").arg(i);
    }
    QString reason = QStringLiteral("41 record(s) refused: the date is");
    for (int i = 0; i < 60; ++i) {
        reason += QStringLiteral(" why%1").arg(i);
    }
    written << reason;
    QSet<QString> resultWords;
    for (const QString& line : written) {
        for (const QString& word : line.split(QLatin1Char(' '))) {
            resultWords.insert(word);
        }
    }
    TransferWizardServices().RunImport = [&written] {
        RecordedTransferCalls() << QStringLiteral("RunImport");
        for (qsizetype i = 0; i < written.size(); ++i) {
            // A gap before the last line, as the date notice has.
            if (i + 1 == written.size()) {
                TransferAnswers().RunPageLine += 10;
            }
            WriteTransferResult(written[i]);
        }
    };
    QSet<QString> drawn;
    QStringList cut;
    const QMetaObject::Connection watch =
        QObject::connect(Window().DetailedCanvas, &OVCanvas::TextDrawn, [&](const QRect& box, const QString& text) {
            bool ofTheResult = false;
            for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                drawn.insert(word);
                ofTheResult = ofTheResult || resultWords.contains(word);
            }
            if (ofTheResult &&
                (box.top() < FoundationUi().EditRowHeight || box.bottom() >= WizardState().ButtonsTop)) {
                cut << text;
            }
        });
    const QString file = MakeFile(QStringLiteral("in.qif"));
    Start(2);
    Run(ImportOf(file, 3));
    Run({Row(203), N(18), Account(12), N(8)});
    EXPECT_EQ(TransferAnswers().RunResultLines, written);
    ASSERT_FALSE(drawn.contains(QStringLiteral("why59"))) << "the result must not fit the page";
    SaveWindowPicture(QStringLiteral("import_run_page_top.png"));
    int scrolls = 0;
    while (Page() == 8 && scrolls < 20) {
        Next();
        ++scrolls;
        if (Page() == 8) {
            EXPECT_TRUE(WizardState().BackShown);
            SaveWindowPicture(QStringLiteral("import_run_page_scrolled.png"));
        }
    }
    EXPECT_EQ(Page(), 9) << "Next goes on once the last line was shown";
    EXPECT_GE(scrolls, 2);
    EXPECT_EQ(RecordedTransferCalls().count(QStringLiteral("RunImport")), 1) << "scrolling runs nothing";
    for (const QString& word : resultWords) {
        EXPECT_TRUE(drawn.contains(word)) << word.toStdString() << " was never shown";
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();

    // Back from the next page shows the result from its top; scrolled down,
    // Back scrolls up first.
    drawn.clear();
    Run({B(8)});
    EXPECT_EQ(WizardState().PageTextTop, 0);
    EXPECT_TRUE(drawn.contains(QStringLiteral("line0")));
    Run({N(8)});
    EXPECT_LT(WizardState().PageTextTop, 0);
    Run({B(8)});
    EXPECT_EQ(WizardState().PageTextTop, 0);
    Run({B(18)});
    EXPECT_EQ(RecordedTransferCalls().count(QStringLiteral("RunImport")), 1);
    QObject::disconnect(watch);
}

TEST_F(TransferFlowTest, AnExistingTargetIsOverwrittenOnlyWhenTheUserAgrees)
{
    const QString target = MakeFile(QStringLiteral("Actions.txt"), "kept");
    TransferAnswers().ChooserFolder = TempPath();
    ExportState().ExportFilePath.clear();
    Start(3);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6)});
    ChooseFirstField();
    Run({N(7)});
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), target);
    Next();
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("FE"));
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, 173));
    // The page stays with Next enabled while the question is open.
    EXPECT_TRUE(WizardState().NextEnabled);
    // No: page 7 again, Next enabled, nothing run.
    PressMessageButton(2);
    EXPECT_EQ(Page(), 7);
    EXPECT_TRUE(WizardState().NextEnabled);
    EXPECT_EQ(RecordedTransferCalls().count(QStringLiteral("RunExport")), 0);
    // Yes: one page on, the run, once.
    Next();
    PressMessageButton(1);
    EXPECT_EQ(Page(), 8);
    EXPECT_EQ(RecordedTransferCalls().count(QStringLiteral("RunExport")), 1);
    EXPECT_EQ(ExportState().ExportFilePath, target);
}

TEST_F(TransferFlowTest, TheFinishTakesTheAllAccountsRowOutAndShowsTheScreenAgain)
{
    Show(3);
    const qint32 screen = Shell().CurrentScreenType;
    const int accounts = LS(2).count();
    Start(3);
    Run({Row(10), N(1), Row(240), N(2)});
    EXPECT_EQ(LS(2).count(), accounts + 1);
    Run({Account(-999), N(4)});
    EXPECT_EQ(ListFilterValues().AccountFilter, -999);
    CloseBox();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(RowOf(2, -999), -1);
    EXPECT_EQ(LS(2).count(), accounts);

    // No template kept: the wizard ends on the question page.
    Start(3);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6)});
    ChooseFirstField();
    TransferAnswers().ChooserFolder = TempPath();
    Run({N(7), N(8), N(9), Row(2)});
    Next();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Shell().CurrentScreenType, screen);
    EXPECT_EQ(ListTemplates(false), 0);
}

TEST_F(TransferFlowTest, AnExportIsKeptAsATemplateAndRunFromIt)
{
    TransferAnswers().ChooserFolder = TempPath();
    Start(3);
    SaveWindowPicture(QStringLiteral("transfer_start.png"));
    Run({Row(10), N(1), Row(203), N(4)});
    SaveWindowPicture(QStringLiteral("transfer_file_type.png"));
    Run({Row(1), N(6)});
    ChooseFirstField();
    const qint32 field = LS(1).itemData(0);
    SaveWindowPicture(QStringLiteral("transfer_fields.png"));
    Run({N(7)});
    // The file chooser lists the folder: choose a name by typing.
    const QString target = TempPath() + QStringLiteral("/mine.txt");
    Run({Type(target), N(8)});
    EXPECT_EQ(ExportState().ExportFilePath, target);
    Run({N(9)});
    SaveWindowPicture(QStringLiteral("transfer_keep.png"));
    Run({Row(1), N(10), Type(QStringLiteral("Weekly actions")), N(11)});
    EXPECT_EQ(TransferAnswers().TemplateSaveResult, kTemplateSaved);
    Next();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    const QString kept = ReadDefaultStr(270, kUseDef);
    EXPECT_EQ(kept, QStringLiteral("1|Weekly actions|203|W|1|%1|%2|X|").arg(target).arg(field));

    // Run from the template page.
    RecordedTransferCalls().clear();
    ExportState().ExportFilePath.clear();
    Start(3);
    Run({Row(11), N(20)});
    SaveWindowPicture(QStringLiteral("transfer_templates.png"));
    Run({Row(270), N(21), Row(1)});
    // The first run wrote the file: its replacement is asked first.
    Next();
    ASSERT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("FE"));
    PressMessageButton(1);
    EXPECT_EQ(Page(), 22);
    EXPECT_EQ(RecordedTransferCalls(), QStringList{QStringLiteral("RunExport")});
    EXPECT_EQ(ExportState().ExportFilePath, target);
    Next();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
}

TEST_F(TransferFlowTest, AFixedWidthFileIsImportedThroughItsPages)
{
    MakeFile(QStringLiteral("cash.txt"), "2026-12-01  12.50 Bakery\n");
    TransferAnswers().ChooserFolder = TempPath();
    Start(2);
    Run({Row(2), N(1)});
    // The chooser lists the folder; a press on the file puts it in the box
    // and its name tells the type.
    const int row = FindListIndexOf(QStringLiteral("cash.txt"));
    ASSERT_GE(row, 0);
    PressWizardListRow(Window(), 0, row);
    Settle();
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), TempPath() + QStringLiteral("/cash.txt"));
    EXPECT_EQ(ExportState().ExportFormatType, ImportExportFileType::DelimitedText);
    SaveWindowPicture(QStringLiteral("transfer_import_file.png"));
    Run({N(3), Row(9), N(4), Row(203), N(7), Row(0), Row(11), N(18), Account(12), N(15), Type(QStringLiteral("10,7,20")),
         N(8)});
    EXPECT_EQ(ExportState().ExportFilePath, TempPath() + QStringLiteral("/cash.txt"));
    EXPECT_EQ(ExportState().FixedWidthColumns, QStringLiteral("10,7,20"));
    EXPECT_EQ(ExportState().TransferTableCode, ImportExportTableCode::Actions);
    EXPECT_EQ(LS(1).count(), 2);
    EXPECT_EQ(RecordedTransferCalls().count(QStringLiteral("RunImport")), 1);
    Run({N(9), Row(2)});
    Next();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
}

TEST_F(TransferFlowTest, ADraggedDialogTakesThePagesControlsAlong)
{
    QPoint offset(-20, 15);
    // The grip is the page's first text line; each drag moves the dialog
    // and the controls of the page by the same offset, there and back.
    const auto dragAndCompare = [&](const std::vector<QWidget*>& controls) {
        offset = -offset;
        ExpectControlsFollowDrag(Window(), controls, offset, [this] { Settle(); });
    };
    QWidget* available = Window().LS[0];
    QWidget* chosen = Window().LS[1];
    QWidget* accounts = Window().LS[2];
    QWidget* box = Window().AFTextboxDetailed;
    const QString file = MakeFile(QStringLiteral("in.txt"));

    Start(2);
    dragAndCompare({available});
    Run({Row(2), N(1)});
    dragAndCompare({available, box});
    Run({Type(file), N(3), Row(1), N(4), Row(209), N(5)});
    dragAndCompare({accounts});
    Run({Account(12), N(7)});
    dragAndCompare({available, chosen});
    Run({Row(1), Row(4)});
    ExportState().ExportFormatType = ImportExportFileType::Spreadsheet;
    Run({N(16)});
    dragAndCompare({box});
    WizardFinished(true, true);

    Start(3);
    Run({Row(10), N(1), Row(240), N(2)});
    dragAndCompare({accounts});
    Run({B(1), Row(203), N(4), Row(1), N(6)});
    dragAndCompare({available, chosen});
    ChooseFirstField();
    Run({N(7)});
    dragAndCompare({available, box});
}

}  // namespace
