// The running program against the local test site, used as a person would:
// the sync box under an account's payments switched with presses, the
// account's bank login edited in the detail window and saved with OK, the
// next request carrying the edited login, and the account's deletion taking
// its row along. No login rests in Sync.pdb or shows in any message.
#include "detail_window_presses.h"
#include "sync_items.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "detail/record_deletion.h"
#include "foundation/clock.h"
#include "internet/record_sync.h"
#include "internet/sync_scheduler.h"
#include "lookups/list_fillers.h"
#include "language/language_state.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "shell/shell_seams.h"

#include <QTest>

using namespace sync_items;
using namespace test_site;

namespace {

constexpr qint32 kBank = 12;
constexpr qint32 kBankSite = 31;
const Login kLogin{QStringLiteral("77-1234"), QStringLiteral("b19"), QStringLiteral("dana k"),
                   QStringLiteral("first secret")};
const QString kEdited = QStringLiteral("edited secret");

// Every text the program logged while the test ran.
QStringList& LoggedTexts()
{
    static QStringList texts;
    return texts;
}

void KeepLogged(QtMsgType, const QMessageLogContext&, const QString& text)
{
    LoggedTexts() << text;
}

}  // namespace

class RecordSyncProgramTest : public DetailPresses<InternetProgramTest> {
protected:
    void SetUp() override
    {
        LoggedTexts().clear();
        previousHandler_ = qInstallMessageHandler(KeepLogged);
        DetailPresses<InternetProgramTest>::SetUp();
        platform::SetExtraSiteAuthorities({TestCertificates().authority});
        site_ = std::make_unique<TestSite>();
        SetRegistryValue(QStringLiteral("SiteAddress"), site_->Address());
        platform::SetConnectionStateSource([] { return std::optional<bool>(true); });
        Settings().SiteUserID = 4711;
        Settings().ConfirmDelete = false;
        WriteAccount(kBank, 2, kBankSite, kLogin);
        // The accounts list the screens keep, as the program fills it.
        FillAccountsPicker(Window().PopupList(2), false, true, 0);
    }
    void TearDown() override
    {
        // The site's reply is reported back to it: that request may still be
        // under way, and goes with its transport.
        InternetState().Transport.reset();
        site_.reset();
        platform::SetConnectionStateSource([] { return std::optional<bool>(); });
        DetailPresses<InternetProgramTest>::TearDown();
        qInstallMessageHandler(previousHandler_);
    }

    void PressSyncBox()
    {
        const CurrencyLineRecord& line = CurrencyLine();
        ASSERT_GE(line.SyncBoxX, 0) << "no sync box";
        QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(line.SyncBoxX + 5, line.CurrencyLineY + 4));
        Settle();
    }

    // The scheduler's next run a second on, and the request the site got.
    RecordedRequest NextRequest()
    {
        const qsizetype before = site_->Requests().size();
        SetClockForTest(Now().addSecs(1));
        timers_.Advance(1000);
        EXPECT_TRUE(WaitUntil([&] { return site_->Requests().size() > before; }));
        EXPECT_TRUE(WaitUntil([&] { return InternetState().CurrentRequestSlot == 0; }));
        return site_->Requests().value(before);
    }

    // The list row that shows the Accounts record of the account.
    static int AccountRow(qint32 account)
    {
        AFCoreDatabase::Handle h = 0;
        if (!OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead)) {
            return -1;
        }
        const qint32 recordId = AFCoreDatabase::FindFirst(h, 0, account) ? AFCoreDatabase::CurrentRecordID(h) : 0;
        AFCoreDatabase::CloseDatabase(h);
        for (int row = 0; recordId != 0 && row < ListPage().RowsPainted && row < kListRowSlots; ++row) {
            if (ListsState().RowRecordID[std::size_t(row)] == recordId) {
                return row;
            }
        }
        return -1;
    }

    std::unique_ptr<TestSite> site_;
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(RecordSyncProgramTest, AnAccountsRowFollowsTheSyncBoxItsEditedLoginAndItsDeletion)
{
    ASSERT_TRUE(AddSyncSchedule(SiteRequestType::AccountLines, kBank, 0, 0, QString()));
    ListPage().PaymentsAccount = kBank;
    Show(ScreenType::Payments);
    ASSERT_TRUE(SyncBoxTicked(Window()));
    SaveWindowPicture(QStringLiteral("sync_box_registered.png"));

    // A press removes the registration and clears the box.
    PressSyncBox();
    EXPECT_TRUE(SyncRows().empty());
    EXPECT_FALSE(SyncBoxTicked(Window()));
    SaveWindowPicture(QStringLiteral("sync_box_removed.png"));
    // A second press starts the internet-update dialog: online, registered
    // and an account with a bank site, it shows no page and its finish
    // registers the account again and orders it.
    PressSyncBox();
    EXPECT_EQ(WizardState().Kind, 4);
    EXPECT_EQ(WizardState().Page, 7);
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    ASSERT_EQ(SyncRows().size(), 1u);
    EXPECT_TRUE(SyncBoxTicked(Window()));
    RecordedRequest r = NextRequest();
    EXPECT_EQ(r.QueryValue("synctype"), "9");
    EXPECT_EQ(SiteReadsLogin(r.QueryValue("ipass")), kLogin.password);

    // The password edited in the account's detail window and saved with OK.
    ChooseMenuItem(QStringLiteral("Accounts"));
    const int row = AccountRow(kBank);
    ASSERT_GE(row, 0);
    DoublePressListRow(timers_, row);
    Settle();
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    ScrollTo(169);
    Type(169, kEdited);
    SaveWindowPicture(QStringLiteral("sync_account_login_edited.png"));
    PressOk();
    ASSERT_EQ(SyncRows().size(), 1u);
    EXPECT_TRUE(SyncRows()[0].RequestXML.isEmpty());

    // Its row, made due, carries the edited login.
    ASSERT_TRUE(AFCoreDatabase::MoveFirst(DataStore().SyncTableHandle));
    ASSERT_TRUE(AFCoreDatabase::EditRecord(DataStore().SyncTableHandle));
    AFCoreDatabase::SetField(DataStore().SyncTableHandle, 0, NowSerial() - 1);
    ASSERT_TRUE(AFCoreDatabase::UpdateRecord(DataStore().SyncTableHandle));
    ArmSyncTimer(1000);
    r = NextRequest();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/CBInfoFinance.asp");
    // The login follows CBUnique in its order, before the common tail.
    const QList<QByteArray> keys = r.QueryKeys();
    const qsizetype at = keys.indexOf("CBUnique");
    ASSERT_GE(at, 0);
    EXPECT_EQ(keys.mid(at + 1, 7),
              (QList<QByteArray>{"acctype", "acc", "iaid", "ic", "iun", "ipass", "BoosterVersion"}));
    EXPECT_EQ(r.QueryValue("iaid"), QByteArray::number(kBankSite));
    EXPECT_EQ(SiteReadsLogin(r.QueryValue("ic")), kLogin.code);
    EXPECT_EQ(SiteReadsLogin(r.QueryValue("ipass")), kEdited);
    EXPECT_EQ(SiteReadsLogin(r.QueryValue("iun")), kLogin.user);
    EXPECT_EQ(SiteReadsLogin(r.QueryValue("acc")), kLogin.num);

    // Neither the table's file nor anything shown or logged holds a login.
    const QByteArray bytes =
        TableFileBytes(TablePath(DataStore().TableFileNames[TableNumber::Sync]) + QStringLiteral(".pdb"));
    ASSERT_FALSE(bytes.isEmpty());
    QStringList seen = messages_.Texts() + PlaceholderShellCalls() + LoggedTexts();
    for (const RecordedListCall& call : RecordedListCalls()) {
        seen << call.what;
    }
    for (const QString& secret : {kLogin.num, kLogin.code, kLogin.user, kLogin.password, kEdited}) {
        EXPECT_FALSE(BytesHold(bytes, secret)) << secret.toStdString();
        EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(secret)) << secret.toStdString();
    }
    for (const char* key : {"acctype=", "ipass=", "iun="}) {
        EXPECT_FALSE(BytesHold(bytes, QString::fromLatin1(key))) << key;
        EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QString::fromLatin1(key))) << key;
    }

    // Deleting the account takes its row along.
    ListPage().SelectedRecordID = ListsState().RowRecordID[std::size_t(AccountRow(kBank))];
    ListPage().SelectedCursor = 0;
    ListPage().SelectedCount = 1;
    DeleteSelectedRecord();
    Settle();
    EXPECT_TRUE(Accounts().empty());
    EXPECT_TRUE(SyncRows().empty());
}
