// Site replies through the program's own transport and the local test site:
// each reply form a data request can get, the "<?cb" document of an
// account's bank lines (its lines scrambled as the site does, fixed here)
// and an XML document of finance values imported (also under a Hebrew
// interface), and the whole road from the start-up's request to the Payments
// screen, with the failures that leave every table as it was and that the
// Internet-sync list tells in the request's row.
#include "internet_fixture.h"
#include "language_table_support.h"
#include "sync_items.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "foundation/clock.h"
#include "internet/site_replies.h"
#include "foundation/dates.h"
#include "foundation/scrambling.h"
#include "export/export_state.h"
#include "internet/site_requests.h"
#include "internet/sync_scheduler.h"
#include "lists/lists_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "money/account_tables.h"
#include "shell/language_change.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QImage>

using namespace test_site;

namespace {

namespace db = AFCoreDatabase;

constexpr double kSecond = 1.0 / 86400.0;
constexpr int kTransportTimeoutMs = platform::SiteTransportLimits{}.timeoutMs;
constexpr qint32 kAccount = 3;

// The program's transport, with the addresses it was asked for.
class ForwardingTransport : public platform::SiteTransport {
public:
    ForwardingTransport(std::unique_ptr<platform::SiteTransport> inner, std::shared_ptr<QList<QUrl>> sent)
        : inner_(std::move(inner)), sent_(std::move(sent))
    {
    }
    void Send(const platform::SiteRequest& request, platform::SiteReplyHandler onReply) override
    {
        sent_->append(request.address);
        inner_->Send(request, std::move(onReply));
    }

private:
    std::unique_ptr<platform::SiteTransport> inner_;
    std::shared_ptr<QList<QUrl>> sent_;
};

// Bank lines as the site sends them: the head and the map plain,
// every record line scrambled with the download key (the vectors were made
// with the site's own procedure, not with this program's).
const char* const kScrambledLines[] = {
    "306427B03115F7E480B557B5700145C7B142A685F7410270728031B26354B4E15220C1526390E5153172A180920534A0D3D",
    "7124563490B4C654A06175E6309597532014E0B0B2B17521378624209211D57177B3F5A55173C5D0F79114A42310B38",
    "17C441847661D11407E4E1552654A040D337D1438381F521031481D104E1B315C575C09164D06251F5001103718123606",
};

const char* const kPlainLines[] = {
    "14/12/2026,-45.5,A1,Grocer,Payment,Entered by you",
    "15/12/2026,-12,A2,Coffee,Payment,Entered by you",
    "15/12/2026,1200,A3,Salary,Payment,Entered by you",
};

QString BankLinesDocument(const QString& token = QStringLiteral("20261216"))
{
    QString text = QStringLiteral("<?cb v=\"2\" t=\"%1\"?>\r\n-Fields-:0:1,1:4,2:13,3:5,4:9,5:6\r\n").arg(token);
    for (const char* line : kScrambledLines) {
        text += QLatin1String(line) + QStringLiteral("\r\n");
    }
    return text;
}

struct Line {
    double amount;
    QString reference;
    QString description;
    bool operator==(const Line&) const = default;
};

std::vector<Line> AccountLines(qint32 account)
{
    std::vector<Line> out;
    const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
    for (bool on = h != 0 && db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
        PaymentRecord p;
        ReadRecordInto(h, p);
        out.push_back({p.PaymentAmount, p.Reference, p.Description});
    }
    if (h != 0) {
        db::CloseDatabase(h);
    }
    std::sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.reference < b.reference; });
    return out;
}

std::vector<Line> ImportedLines(const QString& token = QStringLiteral("20261216"))
{
    return {
        {-45.5, token + QStringLiteral("|A1"), QStringLiteral("Grocer")},
        {-12, token + QStringLiteral("|A2"), QStringLiteral("Coffee")},
        {1200, token + QStringLiteral("|A3"), QStringLiteral("Salary")},
    };
}

void PrintTo(const Line& line, std::ostream* out)
{
    *out << line.amount << " " << line.reference.toStdString() << " " << line.description.toStdString();
}

// Two days of an index as the site sends them in XML.
const char kIndexValuesXml[] =
    "<?xml version=\"1.0\"?>\n<Values>\n<Record>\n<Date>14/12/2026</Date>\n<Index-value>101.5</Index-value>\n"
    "</Record>\n<Record>\n<Date>15/12/2026</Date>\n<Index-value>102.25</Index-value>\n</Record>\n</Values>\n";
std::vector<std::pair<double, double>> IndexValuesSent()
{
    return {{DateSerial(2026, 12, 14), 101.5}, {DateSerial(2026, 12, 15), 102.25}};
}

// The index series of the item, (date, value) by date.
std::vector<std::pair<double, double>> IndexValues(qint32 item)
{
    const qint32 screen = Shell().CurrentScreenType;
    const qint32 shown = ListFilterValues().FinanceItemIDs[2];
    Shell().CurrentScreenType = ScreenType::FinanceValues;
    ListFilterValues().FinanceItemIDs[2] = item;
    std::vector<std::pair<double, double>> values;
    qint32 h = 0;
    if (OpenFinanceScreenTable(2, OpenModeRead, h)) {
        for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
            values.emplace_back(db::GetField(h, 0).toDouble(), db::GetField(h, 1).toDouble());
        }
        CloseFinanceScreenTable(2, h);
    }
    Shell().CurrentScreenType = screen;
    ListFilterValues().FinanceItemIDs[2] = shown;
    std::sort(values.begin(), values.end());
    return values;
}

ScriptedAnswer Page(const QByteArray& body, int status = 200)
{
    ScriptedAnswer a;
    a.body = body;
    a.status = status;
    return a;
}

ScriptedAnswer Broken(ScriptedAnswer::Mode mode)
{
    ScriptedAnswer a;
    a.mode = mode;
    a.body = QByteArray(4000, 'x');
    return a;
}

bool IsReport(const QUrl& url)
{
    return url.path().endsWith(QLatin1String("/CBQuestion.asp"));
}

}  // namespace

class SiteReplyProgramTest : public InternetProgramTest {
protected:
    void InstallLayers() override
    {
        InternetProgramTest::InstallLayers();
        platform::SetExtraSiteAuthorities({TestCertificates().authority});
        InternetState().Transport = std::make_unique<ForwardingTransport>(platform::MakeNetworkSiteTransport(), sent_);
    }
    void SetUp() override
    {
        InternetProgramTest::SetUp();
        SetRegistryValue(QStringLiteral("SiteAddress"), site_.Address());
        ClearRows();
        ResetRequestState();
        Settings().InternetSyncMode = 1;
        Shell().CurrentScreenType = ScreenType::Actions;
        Window().AFTimerSync.SetEnabled(false);
    }
    void TearDown() override
    {
        // A report still under way goes with the transport, before its site.
        InternetState().Transport.reset();
        InternetProgramTest::TearDown();
    }

    // A due row of the type sent and answered as scripted; the row after
    // its reply was finished.
    SyncRecord Run(qint32 type, qint32 code1, const ScriptedAnswer& answer)
    {
        ClearRows();
        sent_->clear();
        site_.Script(QStringLiteral("CBInfoFinance.asp"), answer);
        AddSyncRow(NowSerial() - kSecond, type, code1);
        AFTimerSyncTimer();
        EXPECT_TRUE(WaitUntil([] {
            const SiteRequestSlot& s = InternetState().RequestSlots[1];
            return InternetState().CurrentRequestSlot == 0 && s.Status == RequestSlotStatus::Free;
        }));
        const std::vector<SyncRecord> rows = SyncRows();
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? SyncRecord{} : rows[0];
    }

    int ReportsAsked() const { return int(std::count_if(sent_->begin(), sent_->end(), IsReport)); }
    int ReportsArrived() const
    {
        return int(std::count_if(site_.Requests().begin(), site_.Requests().end(),
                                 [](const RecordedRequest& r) { return r.path == "/CBQuestion.asp"; }));
    }

    TestSite site_;
    std::shared_ptr<QList<QUrl>> sent_ = std::make_shared<QList<QUrl>>();
};

TEST_F(SiteReplyProgramTest, EachReplyFormGivesItsCode)
{
    struct Case {
        const char* what;
        ScriptedAnswer answer;
        int lastReturnCode;
        bool reported;
    };
    const Case cases[] = {
        {"NA", Page("NA"), 51, false},
        {"NA in the minimal page", Page("<HTML><HEAD></HEAD>\r\n<BODY>NA</BODY></HTML>"), 51, false},
        {"NM", Page("NM"), 52, false},
        {"VO in the minimal page", Page("<HTML><HEAD></HEAD>\r\n<BODY>VO</BODY></HTML>"), 53, false},
        {"WU", Page("WU"), 70, false},
        {"CS", Page("CS"), 71, false},
        {"CO07", Page("CO07"), 57, false},
        {"CO12 in the minimal page", Page("<HTML><HEAD></HEAD>\r\n<BODY>CO12</BODY></HTML>"), 62, false},
        {"CO00", Page("CO00"), 59, true},
        {"COOL", Page("COOL"), 59, true},
        {"an error page", Page("<html><body><h1>Server Error</h1></body></html>"), 59, true},
        {"msxml3.dll", Page("<html><body>msxml3.dll error '80070005'</body></html>"), 124, true},
        {"the operator's page", Page(QByteArray("Go to http://") + kOperatorPageAddress + "/setup"), 124, true},
        {"status 500", Page("NA", 500), 59, false},
        {"closed midway", Broken(ScriptedAnswer::Mode::CloseMidway), 59, false},
        {"closed before", Broken(ScriptedAnswer::Mode::CloseBefore), 59, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SyncRecord row = Run(102, 7, c.answer);
        EXPECT_EQ(row.LastReturnCode, c.lastReturnCode);
        EXPECT_DOUBLE_EQ(row.NextSyncTime, NowSerial() + 1);
        EXPECT_EQ(ReportsAsked(), c.reported ? 1 : 0);
    }
    // The last reported reply arrived at the site as Internet sync's report.
    EXPECT_TRUE(WaitUntil([&] { return ReportsArrived() == 5; })) << ReportsArrived();
}

TEST_F(SiteReplyProgramTest, AFailureWhileTheListIsShownIsWrittenInTheRequestsRowThenItWaits)
{
    TestSite stranger(TestSite::Identity::OtherAuthority);
    ScriptedAnswer never;
    never.mode = ScriptedAnswer::Mode::Never;
    struct Case {
        const char* what;
        TestSite* site;
        ScriptedAnswer answer;
        bool timesOut;
    };
    const Case cases[] = {
        {"a refused certificate", &stranger, Page("NA"), false},
        {"closed midway", &site_, Broken(ScriptedAnswer::Mode::CloseMidway), false},
        {"status 500", &site_, Page("NA", 500), false},
        {"no answer", &site_, never, true},
        {"an error page", &site_, Page("<html><body>Service unavailable</body></html>"), false},
    };
    // The request's row as the status display left it when it showed the
    // failure.
    QImage atFailure;
    int failureLine = -1;
    InternetSeams& seams = InternetServices();
    seams.ShowRequestStatus = [display = seams.ShowRequestStatus, &atFailure, &failureLine](int slot) {
        display(slot);
        const SiteRequestSlot& s = InternetState().RequestSlots[std::size_t(slot)];
        if (s.Status == RequestSlotStatus::Finished + SiteReplyCode::Unknown && s.ListFlag >= 0) {
            failureLine = s.ListFlag;
            atFailure = MainCanvasPicture().copy(StatusCellOf(failureLine));
        }
    };
    Window().resize(720, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRows();
        atFailure = QImage();
        failureLine = -1;
        c.site->Script(QStringLiteral("CBInfoFinance.asp"), c.answer);
        SetRegistryValue(QStringLiteral("SiteAddress"), c.site->Address());
        const qint32 row = AddSyncRow(NowSerial() - kSecond, 102, 7);
        // The list shown, and its scheduler run sends the row at once.
        ChooseMenuItem(QStringLiteral("InternetSync"));
        Settle();
        const int line = ListLineOf(row);
        ASSERT_GE(line, 0);
        if (c.timesOut) {
            ASSERT_TRUE(WaitUntil([&] { return !c.site->Requests().isEmpty(); }));
            timers_.Advance(kTransportTimeoutMs);
        }
        ASSERT_TRUE(WaitUntil([] {
            return InternetState().CurrentRequestSlot == 0 &&
                   InternetState().RequestSlots[1].Status == RequestSlotStatus::Free;
        }));
        ASSERT_EQ(SyncRows()[0].LastReturnCode, 59);
        const QImage after = MainCanvasPicture().copy(StatusCellOf(line));
        ASSERT_EQ(failureLine, line);
        EXPECT_EQ(atFailure, StatusCellDrawnWith(line, GetResourceText(193, 59)));
        // The list drawn again once the request ended: its next try is a
        // day away.
        EXPECT_EQ(after, StatusCellDrawnWith(line, GetResourceText(193, 100)));
        EXPECT_NE(atFailure, after);
        ShowScreen();
    }
}

TEST_F(SiteReplyProgramTest, BankLinesBehindHtmlAreImportedWithTheirTokenAndTheRowRescheduled)
{
    sync_items::WriteAccount(kAccount, 1, 12, {QStringLiteral("1"), {}, QStringLiteral("u"), QStringLiteral("p")});
    // The second download is another document (its own token) of the same
    // lines: they are matched, not added again.
    const std::pair<QString, QString> downloads[] = {
        {QStringLiteral("<HTML><HEAD><TITLE>Lines</TITLE></HEAD>\r\n<BODY>\r\n"), QStringLiteral("T1")},
        {QStringLiteral("<p>Your lines</p>\r\n<br>\r\n"), QStringLiteral("T2")}};
    for (const auto& [head, token] : downloads) {
        SCOPED_TRACE(head.toStdString());
        for (std::size_t i = 0; i < std::size(kScrambledLines); ++i) {
            ASSERT_EQ(DecodeDownloadedLine(QLatin1String(kScrambledLines[i])), QLatin1String(kPlainLines[i]));
        }
        const QString tail = head.startsWith(QLatin1String("<HTML>")) ? QStringLiteral("</BODY></HTML>") : QString();
        const SyncRecord row = Run(9, kAccount, Page((head + BankLinesDocument(token) + tail).toUtf8()));
        EXPECT_EQ(row.LastReturnCode, 50);
        EXPECT_DOUBLE_EQ(row.NextSyncTime, NowSerial() + double(row.Freq) / 1440);
        EXPECT_DOUBLE_EQ(row.StartingFrom, NowSerial() - 14);
        EXPECT_EQ(AccountLines(kAccount), ImportedLines(token));
        EXPECT_EQ(ReportsAsked(), 0);
    }
}

TEST_F(SiteReplyProgramTest, XmlFinanceValuesAreImportedIntoTheItemsSeries)
{
    sync_items::WriteFinanceItem(1007, 2, QStringLiteral("IDX7"), QStringLiteral("An index"));
    const SyncRecord row = Run(102, 1007, Page(kIndexValuesXml));
    EXPECT_EQ(row.LastReturnCode, 50);
    EXPECT_EQ(IndexValues(1007), IndexValuesSent());
}

// Under a right-to-left interface the document's element names are still
// the English column titles, its numbers and dates read as in English, and
// the interface keeps its own language afterwards.
TEST_F(SiteReplyProgramTest, XmlFinanceValuesAreImportedUnderAHebrewInterface)
{
    sync_items::WriteFinanceItem(1007, 2, QStringLiteral("IDX7"), QStringLiteral("An index"));
    table_test::CopyFixtureLanguage(QStringLiteral("Hebrew"));
    Settings().LanguageName = QStringLiteral("Hebrew");
    ApplyLanguageChange();
    ASSERT_TRUE(FoundationUi().RightToLeftLayout);
    const QString hello = GetResourceText(1, 0);
    ASSERT_EQ(hello, QStringLiteral("\u05e9\u05dc\u05d5\u05dd"));
    // The interface's own titles of the series and its records differ.
    ASSERT_NE(GetResourceText(7, 12), QStringLiteral("Index value"));
    ASSERT_NE(GetResourceText(61, 93), QStringLiteral("Record"));
    const qint32 screen = Shell().CurrentScreenType;

    const SyncRecord row = Run(102, 1007, Page(kIndexValuesXml));
    EXPECT_EQ(row.LastReturnCode, 50);
    EXPECT_DOUBLE_EQ(row.StartingFrom, NowSerial() - 14);
    EXPECT_EQ(IndexValues(1007), IndexValuesSent());
    EXPECT_EQ(GetResourceText(1, 0), hello);
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("Hebrew"));
    EXPECT_TRUE(FoundationUi().RightToLeftLayout);
    EXPECT_EQ(Shell().CurrentScreenType, screen);
}

TEST_F(SiteReplyProgramTest, ADocumentThatBreaksOffStoresNothingAndIsRetried)
{
    sync_items::WriteAccount(kAccount, 1, 12, {QStringLiteral("1"), {}, QStringLiteral("u"), QStringLiteral("p")});
    // Records without a map, and an XML document cut inside an element.
    const SyncRecord noMap = Run(9, kAccount, Page("<?cb t=\"1\"?>\n" + QByteArray(kScrambledLines[0]) + "\n"));
    EXPECT_EQ(noMap.LastReturnCode, 59);
    EXPECT_TRUE(AccountLines(kAccount).empty());
    const SyncRecord cut = Run(102, 1007, Page("<?xml version=\"1.0\"?>\n<Values>\n<Record>\n<Date>14/12/2026</Date>\n"
                                               "</Record>\n</Values>\n</Values>\n"));
    EXPECT_EQ(cut.LastReturnCode, 59);
    EXPECT_DOUBLE_EQ(cut.NextSyncTime, NowSerial() + 1);
}

// A reply broken off inside a record, or one that is no page, stores
// nothing of itself: the values stored before stay, the row waits a day
// with the unreadable reply's code.
TEST_F(SiteReplyProgramTest, AReplyCutInsideARecordOrThatIsNoPageStoresNothing)
{
    sync_items::WriteFinanceItem(1007, 2, QStringLiteral("IDX7"), QStringLiteral("An index"));
    ASSERT_EQ(Run(102, 1007, Page(kIndexValuesXml)).LastReturnCode, 50);
    sync_items::WriteAccount(kAccount, 1, 12, {QStringLiteral("1"), {}, QStringLiteral("u"), QStringLiteral("p")});
    // The new value of the 16th and the 15th again, cut inside its value.
    const QByteArray cutXml = "<?xml version=\"1.0\"?>\n<Values>\n<Record>\n<Date>16/12/2026</Date>\n"
                              "<Index-value>3.71</Index-value>\n</Record>\n<Record>\n<Date>15/12/2026</Date>\n<Index-va";
    ScriptedAnswer picture = Page(kIndexValuesXml);
    picture.headers = {{"Content-Type", "image/png"}};
    // The bank lines' last record cut in half.
    const QString lines = BankLinesDocument();
    const QByteArray cutLines = lines.left(lines.size() - 2 - int(qstrlen(kScrambledLines[2])) / 2).toUtf8();
    struct Case {
        const char* name;
        qint32 type;
        qint32 code1;
        ScriptedAnswer answer;
    };
    const Case cases[] = {
        {"XML cut inside a record", 102, 1007, Page(cutXml)},
        {"XML sent as a picture", 102, 1007, picture},
        {"bank lines cut inside a record", 9, kAccount, Page(cutLines)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncRecord row = Run(c.type, c.code1, c.answer);
        EXPECT_EQ(row.LastReturnCode, 59);
        EXPECT_DOUBLE_EQ(row.NextSyncTime, NowSerial() + 1);
        EXPECT_EQ(IndexValues(1007), IndexValuesSent());
        EXPECT_TRUE(AccountLines(kAccount).empty());
    }
    // A whole document whose last line has no line end is read whole.
    const SyncRecord whole = Run(9, kAccount, Page(lines.chopped(2).toUtf8()));
    EXPECT_EQ(whole.LastReturnCode, 50);
    EXPECT_EQ(AccountLines(kAccount), ImportedLines());
}

// The running program from its start: an account registered for sync, the
// start-up's stage 9 sends its row, and the site answers.
class SiteReplyRoadTest : public ProgramTest {
protected:
    void InstallLayers() override
    {
        InstallProgramLayers();
        RecordShownStatuses();
        platform::SetExtraSiteAuthorities({TestCertificates().authority});
    }

    // The account, its due row and a second row due a minute later, then
    // the start on the same folders against the address.
    void StartWithAccountRow(const QString& siteAddress)
    {
        ASSERT_TRUE(StartAndSettle());
        sync_items::WriteAccount(kAccount, 1, 12, {QStringLiteral("1"), {}, QStringLiteral("u"), QStringLiteral("p")});
        accountRow_ = AddSyncRow(NowSerial() - 60 * kSecond, 9, kAccount);
        nextRow_ = AddSyncRow(NowSerial() - 30 * kSecond, 102, 7);
        SetRegistryValue(QStringLiteral("SiteAddress"), siteAddress);
        Restart();
        messages_.Clear();
        ASSERT_TRUE(StartAndSettle());
    }

    SyncRecord RowOf(qint32 id)
    {
        SyncRecord row;
        const db::Handle h = DataStore().SyncTableHandle;
        EXPECT_TRUE(db::GoToRecordID(h, id));
        ReadRecordInto(h, row);
        return row;
    }

    // The account's request failed: its row waits a day with code 9, no
    // table changed, nothing reported, and the next due row goes next.
    void ExpectFailedAndNextRowSent(TestSite* site)
    {
        const SyncRecord row = RowOf(accountRow_);
        EXPECT_EQ(row.LastReturnCode, 59);
        EXPECT_DOUBLE_EQ(row.NextSyncTime, NowSerial() + 1);
        EXPECT_TRUE(AccountLines(kAccount).empty());
        const auto& statuses = ShownStatuses();
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), std::make_pair(1, 59)), statuses.end());
        if (site != nullptr) {
            for (const RecordedRequest& r : site->Requests()) {
                EXPECT_NE(r.path, "/CBQuestion.asp");
            }
        }
        timers_.Advance(1000);
        EXPECT_TRUE(WaitUntil([&] { return RowOf(nextRow_).LastTry == NowSerial(); }));
        EXPECT_EQ(InternetState().RequestSlots[1].RequestType, 102);
        ASSERT_TRUE(WaitUntil([] { return InternetState().CurrentRequestSlot == 0; }));
        ExpectTheListTellsTheFailure();
    }

    void ShowSyncList()
    {
        Shell().CurrentScreenType = ScreenType::InternetSync;
        ShowScreen();
        Settle();
    }

    // Screen 14 tells the account row's outcome by the time: "waiting"
    // while its next try, a day away, has not come; once it is past, the
    // failure's text with the time overdue.
    void ExpectTheListTellsTheFailure()
    {
        // Wide enough for the whole text.
        Window().resize(720, 480);
        ShowSyncList();
        int line = ListLineOf(accountRow_);
        ASSERT_GE(line, 0);
        const QImage waiting = MainCanvasPicture().copy(StatusCellOf(line));
        EXPECT_EQ(waiting, StatusCellDrawnWith(line, GetResourceText(193, 100)));

        SetClockForTest(Now().addSecs(86400 + 5 * 60));
        ShowSyncList();
        SaveWindowPicture(QStringLiteral("site_reply_failure_overdue.png"));
        line = ListLineOf(accountRow_);
        ASSERT_GE(line, 0);
        const QImage overdue = MainCanvasPicture().copy(StatusCellOf(line));
        const QString failed = GetResourceText(193, 59) + QStringLiteral(". ") + GetResourceText(193, 102) +
                               QStringLiteral(" 0:05") + GetResourceText(193, 113);
        EXPECT_EQ(overdue, StatusCellDrawnWith(line, failed));
        EXPECT_NE(overdue, StatusCellDrawnWith(line, GetResourceText(193, 100)));
        EXPECT_NE(overdue, StatusCellDrawnWith(line, QString(failed).replace(QStringLiteral("0:05"), QStringLiteral("0:06"))));
    }

    qint32 accountRow_ = 0;
    qint32 nextRow_ = 0;
};

TEST_F(SiteReplyRoadTest, TheStartImportsTheAccountsLinesAndThePaymentsScreenShowsThem)
{
    TestSite site;
    site.Script(QStringLiteral("CBInfoFinance.asp"),
                Page(("<HTML><HEAD></HEAD>\r\n<BODY>" + BankLinesDocument() + "</BODY></HTML>").toUtf8()));
    StartWithAccountRow(site.Address());
    ASSERT_TRUE(WaitUntil([&] { return RowOf(accountRow_).LastReturnCode == 50; }));
    const SyncRecord row = RowOf(accountRow_);
    EXPECT_DOUBLE_EQ(row.NextSyncTime, NowSerial() + 1);
    EXPECT_DOUBLE_EQ(row.StartingFrom, NowSerial() - 14);
    EXPECT_EQ(AccountLines(kAccount), ImportedLines());
    ASSERT_EQ(site.Requests().size(), 1);
    EXPECT_EQ(site.Requests()[0].QueryValue("synctype"), "9");

    ListPage().PaymentsAccount = kAccount;
    ListFilterValues().AccountFilter = 0;
    ChooseMenuItem(QStringLiteral("Payments"));
    Settle();
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    int shown = 0;
    for (const qint32 id : ListsState().RowRecordID) {
        shown += id != 0 ? 1 : 0;
    }
    EXPECT_GE(shown, 3) << "the three lines stand in the list";
    const QString png = SaveWindowPicture(QStringLiteral("site_reply_payments.png"));
    EXPECT_FALSE(QImage(png).isNull());
}

TEST_F(SiteReplyRoadTest, ARefusedCertificateLeavesEverythingAndSendsTheNextRow)
{
    TestSite site(TestSite::Identity::OtherAuthority);
    StartWithAccountRow(site.Address());
    ASSERT_TRUE(WaitUntil([&] { return RowOf(accountRow_).LastReturnCode != 0; }));
    ExpectFailedAndNextRowSent(&site);
}

TEST_F(SiteReplyRoadTest, AConnectionClosedMidReplyLeavesEverythingAndSendsTheNextRow)
{
    TestSite site;
    site.Script(QStringLiteral("CBInfoFinance.asp"), Broken(ScriptedAnswer::Mode::CloseMidway));
    StartWithAccountRow(site.Address());
    ASSERT_TRUE(WaitUntil([&] { return RowOf(accountRow_).LastReturnCode != 0; }));
    ExpectFailedAndNextRowSent(&site);
}

TEST_F(SiteReplyRoadTest, AStatus500LeavesEverythingAndSendsTheNextRow)
{
    TestSite site;
    site.Script(QStringLiteral("CBInfoFinance.asp"), Page(BankLinesDocument().toUtf8(), 500));
    StartWithAccountRow(site.Address());
    ASSERT_TRUE(WaitUntil([&] { return RowOf(accountRow_).LastReturnCode != 0; }));
    ExpectFailedAndNextRowSent(&site);
}

TEST_F(SiteReplyRoadTest, ASiteThatNeverAnswersTimesOutAndTheNextRowIsSent)
{
    TestSite site;
    ScriptedAnswer never;
    never.mode = ScriptedAnswer::Mode::Never;
    site.Script(QStringLiteral("CBInfoFinance.asp"), never);
    StartWithAccountRow(site.Address());
    ASSERT_TRUE(WaitUntil([&] { return site.Requests().size() == 1; }));
    timers_.Advance(kTransportTimeoutMs);
    ASSERT_EQ(RowOf(accountRow_).LastReturnCode, 59);
    site.Script(QStringLiteral("CBInfoFinance.asp"), Page("NA"));
    ExpectFailedAndNextRowSent(&site);
}

TEST_F(SiteReplyRoadTest, AnHtmlErrorPageIsReportedToTheSite)
{
    TestSite site;
    site.Script(QStringLiteral("CBInfoFinance.asp"), Page("<html><body>Service unavailable</body></html>"));
    StartWithAccountRow(site.Address());
    ASSERT_TRUE(WaitUntil([&] {
        for (const RecordedRequest& r : site.Requests()) {
            if (r.path == "/CBQuestion.asp") {
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(RowOf(accountRow_).LastReturnCode, 59);
    EXPECT_TRUE(AccountLines(kAccount).empty());
    ASSERT_TRUE(WaitUntil([] { return InternetState().CurrentRequestSlot == 0; }));
    ExpectTheListTellsTheFailure();
}
