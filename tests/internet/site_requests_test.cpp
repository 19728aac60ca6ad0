// The site requests as the local test site receives them: the data request
// of a slot with every part in its order, the English names whatever the
// interface language, the user name encoded, GET and form POST, and the
// senders' refusals.
#include "internet_fixture.h"
#include "language_table_support.h"

#include "datastore/settings_state.h"
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "internet/site_requests.h"
#include "language/language_tables.h"
#include "language/languages.h"
#include "platform/runtime/system_info.h"
#include "shell/shell_seams.h"

using namespace test_site;

// Fixture that points the program's SiteAddress setting at a fresh TestSite for each test. A test
// lets the program build and send a request, then reads what arrived from Requests(). Tests that
// install the recording transport read its log instead. Sending is asynchronous, so a test waits
// for CurrentRequestSlot to return to 0 before it treats a request as finished.
class SiteRequestsTest : public InternetProgramTest {
protected:
    // The machine identifier is set to a recognisable text so that a test can search a query for
    // it. The address goes into the registry last because the site has to exist before it can give
    // one.
    void SetUp() override
    {
        InternetProgramTest::SetUp();
        platform::SetExtraSiteAuthorities({TestCertificates().authority});
        platform::SetMachineIdSource([] { return QByteArrayLiteral("test-machine"); });
        savedUser_ = qgetenv("USERNAME");
        qputenv("USERNAME", "Dana");
        site_ = std::make_unique<TestSite>();
        SetRegistryValue(QStringLiteral("SiteAddress"), site_->Address());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the changed user name would otherwise
        // reach later tests. The site goes before the base fixture is torn down.
        qputenv("USERNAME", savedUser_);
        platform::SetMachineIdSource({});
        site_.reset();
        InternetProgramTest::TearDown();
    }

    // A one-shot GET of the script through the program's transport, and the
    // request as the site got it.
    RecordedRequest Received(const QString& query)
    {
        // The count taken before sending is also the index of the new request: with 2 already
        // recorded, the new one is at index 2. Waiting for the slot to be given back, not just for
        // the arrival, lets a test send again straight away. If nothing arrived, value() yields a
        // default record instead of reading past the end.
        const qsizetype before = site_->Requests().size();
        EXPECT_TRUE(SiteGetRequest(query, SiteRequestType::VersionCheck));
        EXPECT_TRUE(WaitUntil([&] { return InternetState().CurrentRequestSlot == 0; }));
        EXPECT_EQ(site_->Requests().size(), before + 1);
        return site_->Requests().value(before);
    }

    std::unique_ptr<TestSite> site_;
    QByteArray savedUser_;
};

TEST_F(SiteRequestsTest, TheDataRequestOfASlotCarriesEveryPartInItsOrder)
{
    Settings().SiteUserID = 4711;
    InternetStateRecord& st = InternetState();
    // BuildInfoFinanceURL takes no argument and works from the current slot, so the slot must be
    // allocated, made current and reset before its fields are filled in.
    st.CurrentRequestSlot = AllocateRequestSlot();
    ASSERT_EQ(st.CurrentRequestSlot, 1);
    ResetRequestSlot(1);
    SiteRequestSlot& slot = st.RequestSlots[1];
    slot.RequestType = 103;
    slot.Code1 = 12;
    // A negative code keeps its sign and a zero code is still written: f2=-3 and f3=0, not a
    // missing key.
    slot.Code2 = -3;
    slot.Code3 = 0;
    slot.StartingFrom = DateSerial(2024, 3, 5);
    // This text is already encoded and brings its own leading "&". It is inserted as it stands
    // between CBUnique and BoosterVersion.
    slot.RequestXML = QStringLiteral("&own1=Gold+Fund");

    const QString built = BuildInfoFinanceURL();
    // The hardware and serial numbers differ between machines, so the expected text takes them
    // from the platform at run time.
    const QString hw = QString::number(platform::HardwareNumber());
    const QString sn = platform::DeviceSerialNumber();
    EXPECT_EQ(built, site_->Address() +
                         QStringLiteral("/CBInfoFinance.asp?vy=2006&vm=12&vd=3&vstr=4%2E60&synctype=103&f1=12&f2=-3"
                                        "&f3=0&sfy=2024&sfm=3&sfd=5&CBUnique=4711&own1=Gold+Fund&BoosterVersion=") +
                         Settings().RuntimeVersionText +
                         QStringLiteral("&CountryID=1&Country=USA&Language=English&Currency=Dollar&Refsite=Main"
                                        "&DeviceTypeID=6&HF=") +
                         hw + QStringLiteral("&SN=") + sn + QStringLiteral("&User=Dana"));

    NavigateSyncBrowser(built);
    // This must be an ASSERT, as the next line reads element 0.
    ASSERT_TRUE(WaitUntil([&] { return site_->Requests().size() == 1; }));
    const RecordedRequest& r = site_->Requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/CBInfoFinance.asp");
    // The same order is checked again on the receiving side, to show that the transport neither
    // drops nor moves a key. own1 comes from the slot's RequestXML.
    const QList<QByteArray> keys = {"vy",       "vm",  "vd",       "vstr",     "synctype", "f1",
                                    "f2",       "f3",  "sfy",      "sfm",      "sfd",      "CBUnique",
                                    "own1",     "BoosterVersion",  "CountryID", "Country", "Language",
                                    "Currency", "Refsite", "DeviceTypeID", "HF", "SN",     "User"};
    EXPECT_EQ(r.QueryKeys(), keys);
    // The transport's URL handling writes the escaped "." of the version as
    // the plain character: the same value to the site.
    EXPECT_EQ(r.QueryValue("vstr"), "4.60");
    // QueryValue gives the value still encoded, so the plus sign stays a plus sign.
    EXPECT_EQ(r.QueryValue("own1"), "Gold+Fund");
    EXPECT_EQ(r.QueryValue("f2"), "-3");
    EXPECT_EQ(r.QueryValue("HF"), hw.toLatin1());
    // No number of the machine is its identifier.
    EXPECT_FALSE(r.rawQuery.contains("test-machine"));
    EXPECT_TRUE(WaitUntil([&] { return InternetState().CurrentRequestSlot == 0; }));
}

TEST_F(SiteRequestsTest, NamesAndDatesAreWrittenAsTheSiteReadsThem)
{
    // One row of the table: the settings to apply, the query key to look at and its expected
    // value, still in encoded form.
    struct Case {
        const char* name;
        qint32 country;
        QByteArray user;
        double startingFrom;
        const char* key;
        QByteArray expected;
    };
    // Blanks are treated differently by field: the country name loses its blank, while the user
    // name gets a plus sign. The accented letter is set as two UTF-8 bytes, C3 A9, but goes out as
    // the single byte E9. NoBalanceDate is sent as 1 January 1950; all rows use it, so the loop
    // can check year and month each time.
    const Case cases[] = {
        {"home currency named \"$\"", 1, "Dana", NoBalanceDate, "Currency", "Dollar"},
        {"a country with a blank", 3, "Dana", NoBalanceDate, "Country", "SouthKorea"},
        {"a user name with a blank", 1, "Dana Levi", NoBalanceDate, "User", "Dana+Levi"},
        {"a user name with a non-ASCII letter", 1, "Jos\xc3\xa9", NoBalanceDate, "User", "Jos%E9"},
        {"the no-start date", 1, "Dana", NoBalanceDate, "sfd", "1"},
    };
    // A reply code: nothing is reported back to the site.
    ScriptedAnswer notAvailable;
    notAvailable.body = "NA";
    site_->Script(QStringLiteral("CBInfoFinance.asp"), notAvailable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().CountryID = c.country;
        qputenv("USERNAME", c.user);
        InternetStateRecord& st = InternetState();
        // A slot left over from the previous row would make this row's result meaningless, so the
        // test stops here.
        ASSERT_EQ(st.CurrentRequestSlot, 0);
        st.CurrentRequestSlot = AllocateRequestSlot();
        ResetRequestSlot(st.CurrentRequestSlot);
        st.RequestSlots[std::size_t(st.CurrentRequestSlot)].StartingFrom = c.startingFrom;
        const qsizetype before = site_->Requests().size();
        NavigateSyncBrowser(BuildInfoFinanceURL());
        ASSERT_TRUE(WaitUntil([&] { return site_->Requests().size() == before + 1; }));
        const RecordedRequest& r = site_->Requests().back();
        EXPECT_EQ(r.QueryValue(c.key), c.expected);
        EXPECT_EQ(r.QueryValue("sfy"), "1950");
        EXPECT_EQ(r.QueryValue("sfm"), "1");
        // The request has arrived but its reply may still be in progress. The next row needs the
        // slot free.
        ASSERT_TRUE(WaitUntil([&] { return st.CurrentRequestSlot == 0; }));
    }
}

TEST_F(SiteRequestsTest, AnotherInterfaceLanguageSendsEnglishNamesAndKeepsItsTable)
{
    table_test::OpenFixtureLanguage(QStringLiteral("Hebrew"));
    Settings().CountryID = 3;
    // Read before the request so that it can be compared afterwards; a table left in English would
    // then show up.
    const QString hebrewCountry = GetResourceText(49, 3);
    // If both languages had the same text here, the last check of this test would prove nothing.
    ASSERT_NE(hebrewCountry, QStringLiteral("South Korea"));

    // GenInfo0 needs the English table for the country and currency names, yet Language still
    // reports the user's own choice, Hebrew.
    const RecordedRequest r = Received(QStringLiteral("Check.asp?a=1") + GenInfo0());
    EXPECT_EQ(r.QueryValue("Country"), "SouthKorea");
    EXPECT_EQ(r.QueryValue("Currency"), "Dollar");
    EXPECT_EQ(r.QueryValue("Language"), "Hebrew");
    // The Hebrew table is the one open again.
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("Hebrew"));
    EXPECT_EQ(GetResourceText(49, 3), hebrewCountry);
}

TEST_F(SiteRequestsTest, APlainHttpSettingIsReachedOverTls)
{
    // Same host and port as the test site, with only the scheme changed. The handshake counted
    // below shows that the connection used TLS all the same.
    SetRegistryValue(QStringLiteral("SiteAddress"), QStringLiteral("http://127.0.0.1:%1/").arg(site_->Port()));
    const RecordedRequest r = Received(QStringLiteral("Version.asp") + VersionQuery());
    EXPECT_EQ(r.path, "/Version.asp");
    EXPECT_EQ(site_->HandshakesStarted(), 1);
    const SiteRequestSlot& slot = InternetState().RequestSlots[1];
    // The page reached the slot; the finish step gave the slot back.
    EXPECT_EQ(slot.Status, RequestSlotStatus::Free);
    EXPECT_EQ(slot.ReplyFailure, platform::SiteFailure::None);
}

TEST_F(SiteRequestsTest, APostSendsItsBodyAsAForm)
{
    // The query stays in the address and the third argument becomes the body. It is already
    // encoded, and "%40" arrives unchanged, so it is not encoded a second time.
    ASSERT_TRUE(SitePostRequest(QStringLiteral("InternetReg.asp?vy=2006"), SiteRequestType::Registration,
                                QStringLiteral("Name=Dana+Levi&Mail=d%40x")));
    EXPECT_EQ(InternetState().RequestSlots[1].RequestType, SiteRequestType::Registration);
    ASSERT_TRUE(WaitUntil([&] { return site_->Requests().size() == 1; }));
    const RecordedRequest& r = site_->Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.body, "Name=Dana+Levi&Mail=d%40x");
    EXPECT_TRUE(WaitUntil([&] { return InternetState().CurrentRequestSlot == 0; }));
}

TEST_F(SiteRequestsTest, SendersRefuseWhatMustNotGoOut)
{
    // The recording transport holds each reply callback in waiting until the test calls it, so a
    // request stays loading for as long as the test needs.
    auto log = InstallRecordingTransport();
    // An empty form body: no slot taken.
    EXPECT_FALSE(SitePostRequest(QStringLiteral("InternetReg.asp"), SiteRequestType::Registration, QString()));
    EXPECT_EQ(InternetState().RequestSlotsInUse, 0);
    // A request loading: neither sender takes a slot.
    ASSERT_TRUE(SiteGetRequest(QStringLiteral("A.asp"), SiteRequestType::Question));
    EXPECT_EQ(InternetState().RequestSlotsInUse, 1);
    EXPECT_FALSE(SiteGetRequest(QStringLiteral("B.asp"), SiteRequestType::Question));
    EXPECT_FALSE(SitePostRequest(QStringLiteral("C.asp"), SiteRequestType::Upload, QStringLiteral("x=1")));
    EXPECT_EQ(InternetState().RequestSlotsInUse, 1);
    EXPECT_EQ(log->sent.size(), 1u);
    // Answering the first request ends it, so the refusals below come from the address and not
    // from a request still loading.
    log->waiting.front()(PageReply("OK"));
    // An address setting of another scheme sends nothing and is no
    // connection.
    SetRegistryValue(QStringLiteral("SiteAddress"), QStringLiteral("ftp://127.0.0.1"));
    EXPECT_FALSE(SiteGetRequest(QStringLiteral("A.asp"), SiteRequestType::Question));
    EXPECT_FALSE(TestSiteConnection());
    EXPECT_EQ(log->sent.size(), 1u);
}

TEST_F(SiteRequestsTest, FiveBusySlotsLeaveNoneToAllocate)
{
    // Slot numbers start at 1, which leaves 0 free to mean that no slot is available.
    for (int n = 1; n <= kRequestSlotCount; ++n) {
        EXPECT_EQ(AllocateRequestSlot(), n);
        ResetRequestSlot(n);
    }
    EXPECT_EQ(AllocateRequestSlot(), 0);
    // The first free one comes first.
    InternetState().RequestSlots[4].Status = RequestSlotStatus::Free;
    // Slot 4 was freed before slot 2, yet 2 is handed out: the lowest number wins, not the order
    // of release.
    InternetState().RequestSlots[2].Status = RequestSlotStatus::Free;
    EXPECT_EQ(AllocateRequestSlot(), 2);
}

TEST_F(SiteRequestsTest, OnlyTheRequestThatAskedIsAnsweredByItsReply)
{
    auto log = InstallRecordingTransport();
    ASSERT_TRUE(SiteGetRequest(QStringLiteral("A.asp"), SiteRequestType::Question));
    // Erase all lets go of the slots while the page still loads.
    ShellServices().ReleaseRequestSlots();
    EXPECT_EQ(InternetState().CurrentRequestSlot, 0);
    EXPECT_EQ(InternetState().RequestSlotsInUse, 0);
    // The second request gets slot 1 again while the first one's callback is still waiting, so the
    // slot number alone cannot tell the two apart.
    ASSERT_TRUE(SiteGetRequest(QStringLiteral("B.asp"), SiteRequestType::VersionCheck));
    ASSERT_EQ(InternetState().CurrentRequestSlot, 1);
    ASSERT_EQ(log->waiting.size(), 2u);
    // The late reply must leave the slot as it was, still Allocated for the second request.
    // Otherwise the old page would be taken as the answer to B.asp.
    log->waiting[0](PageReply("old page"));
    EXPECT_EQ(InternetState().CurrentRequestSlot, 1);
    EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::Allocated);
    // Its own reply is captured and finished: the slot is free again.
    ShownStatuses().clear();
    log->waiting[1](PageReply("new page"));
    EXPECT_EQ(InternetState().CurrentRequestSlot, 0);
    EXPECT_EQ(InternetState().RequestSlots[1].Status, RequestSlotStatus::Free);
    // Pairs of slot number and status, in the order shown. The final change to Free is not among
    // them.
    const std::vector<std::pair<int, int>> shown = {{1, RequestSlotStatus::ReplyCaptured},
                                                    {1, RequestSlotStatus::Importing},
                                                    {1, RequestSlotStatus::Imported}};
    EXPECT_EQ(ShownStatuses(), shown);
}

TEST_F(SiteRequestsTest, TheSitePagesNameThisBuild)
{
    // The key is spelled RefSite here but Refsite in the data request; the value is Main in both.
    EXPECT_EQ(ShellServices().GetRefSiteQuery(), QStringLiteral("?RefSite=Main"));
}

TEST_F(SiteRequestsTest, WithoutTheEnglishTableAnotherLanguageEndsTheProgram)
{
    // The English table closed, as a change of language leaves it.
    CloseLanguageTable();
    table_test::OpenFixtureLanguage(QStringLiteral("Hebrew"));
    // With the file still there, GenInfo0 could open the table and would not fail, so the removal
    // itself is asserted.
    ASSERT_TRUE(QFile::remove(ProgramFolder() + QStringLiteral("/RscEnglish.pdb")));
    // Cleared so that the first text read below is the one GenInfo0 reports.
    messages_.Clear();
    // In the tests, the end of the program appears as a ProgramEnded exception. The error message
    // has already been recorded by the time it is caught.
    EXPECT_THROW(GenInfo0(), ProgramEnded);
    ASSERT_FALSE(messages_.Texts().isEmpty());
    EXPECT_TRUE(messages_.Texts()[0].startsWith(QStringLiteral("Error in Procedure GenInfo0: Open file RscEnglish. ")))
        << messages_.Texts()[0].toStdString();
}
