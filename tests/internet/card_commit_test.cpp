// The card commit and the bank-login check of the detail window: the
// commit's checks in their order, its request as the local test site reads
// it (keys in order, secrets unscrambled by the site's key, the card's
// values nowhere in the clear), the registration that goes first, a commit
// that cannot be queued, the reply's tie to the action it was sent for,
// and the login check's three messages.
#include "internet_fixture.h"
#include "sync_items.h"
#include "table_test_support.h"

#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_modules.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "foundation/scrambling.h"
#include "foundation/secret_texts.h"
#include "foundation/text_routines.h"
#include "internet/card_commit.h"
#include "internet/internet_state.h"
#include "internet/site_requests.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"
#include "wizards/site_wizard_services.h"

#include <QDirIterator>
#include <QLabel>

#include <functional>

using namespace test_site;
using sync_items::BytesHold;
using sync_items::SiteReadsLogin;

namespace {

namespace db = AFCoreDatabase;

// Account 31 is stored with a number and a terminal, account 32 with both texts empty, so a test
// picks the outcome of the number check just by changing the code in field 3.
constexpr qint32 kCardAccount = 31;
constexpr qint32 kNoNumberAccount = 32;
// The card number and the CVV appear in no other field of the form, so finding either one in a
// request, a message or a file can only mean that this value got out.
const QString kCardNumber = QStringLiteral("4580111122223333");
const QString kCvv = QStringLiteral("8317");
const QString kAccountNum = QStringLiteral("77-4410");
const QString kTerminal = QStringLiteral("T9052");

// Stores num and terminal exactly as given; the caller must encode them first. A failed ASSERT
// returns from this helper only, and the calling SetUp goes on with the failure recorded.
void WriteCardAccount(qint32 id, const QString& num, const QString& terminal)
{
    ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
    const db::Handle h = DataStore().AccountsHandle;
    AccountRecord a;
    a.AccountID = id;
    a.AccountTypeID = 1;
    a.Name = QStringLiteral("Card %1").arg(id);
    a.Num = num;
    a.ccTerminalNum = terminal;
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(WriteRecordFrom(h, a));
    ASSERT_TRUE(db::UpdateRecord(h));
    CloseAccountsDatabase();
}

// The query's values in the order sent, still escaped.
QList<QPair<QString, QByteArray>> QueryOf(const QUrl& address)
{
    // Order and repeated keys are kept, which a map would lose; tests rely on it when they take a
    // value by its position.
    QList<QPair<QString, QByteArray>> out;
    // The query is split while still escaped, so an ampersand inside a value, sent as %26, does
    // not start a new part.
    for (const QByteArray& part : address.query(QUrl::FullyEncoded).toLatin1().split('&')) {
        // Only the first equals sign divides key from value, so later ones stay in the value. A
        // part without one gets an empty value.
        const qsizetype eq = part.indexOf('=');
        out.append({QString::fromLatin1(part.left(eq)), eq < 0 ? QByteArray() : part.mid(eq + 1)});
    }
    return out;
}

// Each test starts from a registered copy with a complete card form on screen and then changes
// what it is about. The recording transport holds replies back, so a sent commit keeps its request
// slot until the test releases it.
class CardCommitTest : public RecordingInternetTest {
protected:
    void SetUp() override
    {
        RecordingInternetTest::SetUp();
        // Any number but 0 makes the copy count as registered. It also reaches the site as
        // CBUnique, where 4711 is expected again.
        Settings().SiteUserID = 4711;
        // The two columns are encoded by different routines, so the reader has to undo each in its
        // own way.
        WriteCardAccount(kCardAccount, EncodeSecretText(kAccountNum), EncodeStoredText(kTerminal));
        WriteCardAccount(kNoNumberAccount, QString(), QString());
        // Subtype 5 is the card-charge entry. The screen type and the visible detail canvas both
        // matter later, because a reply is matched only to an action that is still on show.
        Show(ScreenType::Actions, 5);
        FillCardFields();
        Window().DetailedCanvas->show();
    }

    // Doubles as the reset between cases: it must set every field a case may change, or one case
    // would leak into the next. It leaves CardCommitAT, the screen type and the canvas alone, so
    // tests restore those themselves.
    static void FillCardFields()
    {
        Fld(3).Code = kCardAccount;
        Fld(5).Code = 1;
        Fld(7).Text = QStringLiteral("3");
        Fld(9).Text = QStringLiteral("100.5");
        Fld(17).Text = QStringLiteral("301.5");
        Fld(18).Code = 1;
        // 999 is the state of a commit that is not under way; sending turns it into 998.
        Fld(23).Code = 999;
        // The space and the accented letter are there to exercise the escaping of Name.
        Fld(25).Text = QStringLiteral(u"Dana Le\u00e9vi");
        Fld(27).Text = QStringLiteral("012 345");
        Fld(29).Text = kCardNumber;
        // Month and year are held both as code and as text. The checks go by the code: a case that
        // sets only the code to 0 is refused although the text still says 4.
        Fld(31).Code = 4;
        Fld(31).Text = QStringLiteral("4");
        Fld(32).Code = 2029;
        Fld(32).Text = QStringLiteral("2029");
        Fld(33).Code = 1;
        Fld(34).Text = kCvv;
        // The ampersand would cut the query in two if it were sent unescaped; the site must
        // receive A%261.
        Fld(36).Text = QStringLiteral("A&1");
        Fld(117).Text = QStringLiteral("52");
    }

    bool WaitLabelShown()
    {
        // The label is looked up by object name, and one that does not exist counts as not shown.
        const auto* label = Window().findChild<QLabel*>(QStringLiteral("WaitLabel"));
        return label != nullptr && label->isVisible();
    }

    // The message the panel shows now, closed again; empty when none.
    static QString TakeMessage()
    {
        if (!IsAboutCanvasVisible()) {
            return QString();
        }
        // The text is copied before the panel closes. Closing it here keeps one case's message
        // from being taken for the next one's.
        const QString text = MessagePanel().MessageText;
        CloseMessagePanel();
        return text;
    }
};

TEST_F(CardCommitTest, EachCheckStopsTheCommitWithItsMessageInOrder)
{
    // The change is applied to a freshly filled form. The message decides all the other
    // expectations: an empty one means one more request and state 998, any other means no request
    // and state 999.
    struct Case {
        const char* name;
        int operation;
        std::function<void()> change;
        QString message;  // empty: the commit is sent
    };
    // Operation 2 needs an account number and operation 1 does not, so the same account appears
    // with both. The order of the checks shows where card number and month are both missing and
    // only the card number's message comes.
    const Case cases[] = {
        {"complete", 1, [] {}, QString()},
        {"no account number, operation 2", 2, [] { Fld(3).Code = kNoNumberAccount; }, GetResourceText(3, 64)},
        {"no account number, operation 1", 1, [] { Fld(3).Code = kNoNumberAccount; }, QString()},
        {"the account is missing, operation 2", 2, [] { Fld(3).Code = 999; }, GetResourceText(3, 64)},
        {"no card number", 2, [] { Fld(29).Text.clear(); }, GetResourceText(3, 61)},
        {"no card number before no month", 1, [] { Fld(29).Text.clear(); Fld(31).Code = 0; }, GetResourceText(3, 61)},
        {"no month", 1, [] { Fld(31).Code = 0; }, GetResourceText(3, 62)},
        {"no year", 1, [] { Fld(32).Code = 0; }, GetResourceText(3, 63)},
        {"pay type 7 without the AT value", 1, [] { Fld(5).Code = 7; }, GetResourceText(3, 67)},
        {"pay type 7 with the AT value", 1, [] { Fld(5).Code = 7; CardCommitState().CardCommitAT = QStringLiteral("x"); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillCardFields();
        // FillCardFields does not touch this value, so it is cleared here to keep the cases
        // independent of their order.
        CardCommitState().CardCommitAT.clear();
        c.change();
        // The log grows over the whole loop, so each case compares with the count just before it:
        // the first goes from 0 to 1, and a refused one leaves the count as it was.
        const std::size_t before = log_->sent.size();
        CommitCreditCard(c.operation);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(log_->sent.size(), before + (c.message.isEmpty() ? 1 : 0));
        EXPECT_EQ(Fld(23).Code, c.message.isEmpty() ? 998 : 999);
        EXPECT_FALSE(WaitLabelShown());
        // No reply ever comes from the recording transport, so the slot of a sent commit has to be
        // freed by hand before the next case.
        ReleaseRequestSlots();
    }
    // Operation 1 of an account without a number sends the scrambled empty
    // text as its Account.
    FillCardFields();
    Fld(3).Code = kNoNumberAccount;
    CommitCreditCard(1);
    const auto query = QueryOf(log_->sent.back().address);
    ASSERT_FALSE(query.isEmpty());
    // Account stands at index 4, after vy, vm, vd and vstr.
    EXPECT_EQ(query[4].first, QStringLiteral("Account"));
    EXPECT_EQ(SiteReadsLogin(query[4].second), QString());
    // The value on the wire must not be blank even though it reads back as empty text.
    EXPECT_FALSE(query[4].second.isEmpty());
}

TEST_F(CardCommitTest, ACommitThatCannotBeQueuedSaysSoAndIsNoLongerUnderWay)
{
    // The busy state is set by hand: slot 2 is made current and given an upload, with nothing
    // really sent. The log can therefore be expected to stay empty.
    InternetState().CurrentRequestSlot = 2;
    InternetState().RequestSlots[2].RequestType = SiteRequestType::Upload;
    CommitCreditCard(1);
    EXPECT_EQ(TakeMessage(), GetResourceText(193, 60));
    EXPECT_TRUE(log_->sent.empty());
    EXPECT_EQ(Fld(23).Code, 999);
    // The text has to go back together with the code, since a commit under way shows a different
    // text in this field.
    EXPECT_EQ(Fld(23).Text, GetResourceText(181, 999));
}

TEST_F(CardCommitTest, WithoutAConnectionNothingIsSent)
{
    const QString noConnection = GetResourceText(61, 111) + QLatin1Char(' ') + GetResourceText(61, 112) +
                                 QLatin1Char(' ') + GetResourceText(61, 119);
    // An answer of false means the connection is known to be missing; an empty optional, set again
    // below, means the state is not known. Only EXPECT checks stand between the two, so a failure
    // cannot skip the reset and affect later tests.
    platform::SetConnectionStateSource([] { return std::optional<bool>(false); });
    CommitCreditCard(1);
    EXPECT_EQ(TakeMessage(), noConnection);
    // The login check stops at the same connection test, with the same three-part message.
    CheckInternetAccessSetup();
    EXPECT_EQ(TakeMessage(), noConnection);
    platform::SetConnectionStateSource([] { return std::optional<bool>(); });
    EXPECT_TRUE(log_->sent.empty());
    EXPECT_EQ(Fld(23).Code, 999);
}

TEST_F(CardCommitTest, AnUnregisteredCopyRegistersFirstAndKeepsTheCommitPending)
{
    // With 0 as the user number the copy counts as unregistered.
    Settings().SiteUserID = 0;
    CommitCreditCard(2);
    ASSERT_EQ(log_->sent.size(), 1u);
    EXPECT_TRUE(log_->sent[0].address.path().endsWith(QStringLiteral("/InternetReg.asp")));
    const auto query = QueryOf(log_->sent[0].address);
    // The value is searched by key because the order of the registration's keys is not what this
    // test is about.
    const auto fw = std::find_if(query.begin(), query.end(), [](const auto& p) { return p.first == "FW"; });
    ASSERT_NE(fw, query.end());
    EXPECT_EQ(fw->second, "22");
    // The commit already shows as under way although only the registration has been sent.
    EXPECT_EQ(Fld(23).Code, 998);
    EXPECT_EQ(Fld(23).Text, GetResourceText(193, 1));
    EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::CardCommit);
    // The operation is kept with the follow-up, because the commit that comes after the
    // registration must still know it was operation 2.
    EXPECT_EQ(InternetState().PendingCardOperation, 2);
    EXPECT_FALSE(log_->sent[0].address.toString().contains(kCardNumber));
    // The settings' defaults drop the waiting commit and the AT value.
    CardCommitState().CardCommitAT = QStringLiteral("x");
    SetDefaults();
    EXPECT_EQ(InternetState().PendingSiteFollowUp, SiteFollowUp::None);
    EXPECT_EQ(InternetState().PendingCardOperation, 0);
    EXPECT_TRUE(CardCommitState().CardCommitAT.isEmpty());
}

TEST_F(CardCommitTest, TheReplyBelongsOnlyToTheActionTheCommitWasSentFor)
{
    CommitCreditCard(1);
    ASSERT_EQ(log_->sent.size(), 1u);
    // The first request takes slot 1. The reference stays bound to that slot, so the checks below
    // see its current contents.
    const SiteRequestSlot& slot = InternetState().RequestSlots[1];
    // The slot keeps the action's number and sum as they were when sent (fields 117 and 17), and
    // the form is compared with these later.
    EXPECT_EQ(slot.CardActionValue, QStringLiteral("52"));
    EXPECT_EQ(slot.CardSum, QStringLiteral("301.5"));
    EXPECT_TRUE(IsCommitOfShownAction(slot));
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each case breaks one condition of the match and leaves the others true.
    const Case others[] = {
        {"another action", [] { Fld(117).Text = QStringLiteral("53"); }},
        {"another sum", [] { Fld(17).Text = QStringLiteral("300"); }},
        {"another screen", [] { Shell().CurrentScreenType = ScreenType::Accounts; }},
        {"the window closed", [this] { Window().DetailedCanvas->hide(); }},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_FALSE(IsCommitOfShownAction(slot));
        // All three conditions are restored, and the match must then hold again. This shows that
        // the refusal came from the change alone and that the slot was not altered by it.
        FillCardFields();
        Shell().CurrentScreenType = ScreenType::Actions;
        Window().DetailedCanvas->show();
        EXPECT_TRUE(IsCommitOfShownAction(slot));
    }
    // The card button's commit, outside the card-charge entry, is the
    // window's all the same.
    Shell().CurrentScreenSubType = 2;
    EXPECT_TRUE(IsCommitOfShownAction(slot));
    Shell().CurrentScreenSubType = 5;
    // A new action is sent as "0" and still known by its sum.
    ReleaseRequestSlots();
    // This text stands in field 117 for an action that has no number yet. The slots were released
    // first so that the second commit lands in slot 1 again, where the last check looks for it.
    Fld(117).Text = GetScreenText(28);
    CommitCreditCard(1);
    const auto query = QueryOf(log_->sent.back().address);
    // ActionID is at index 6, after Account and Terminal.
    EXPECT_EQ(query[6], (QPair<QString, QByteArray>{QStringLiteral("ActionID"), "0"}));
    EXPECT_TRUE(IsCommitOfShownAction(InternetState().RequestSlots[1]));
}

// Sends the commit over a real connection to the local test site, so the request can be checked as
// it arrives and not only as it was handed over.
class CardCommitSiteTest : public CardCommitTest {
protected:
    void SetUp() override
    {
        // The base must run first: it installs the recording transport and an unreachable site
        // address, and the lines below replace both.
        CardCommitTest::SetUp();
        platform::SetExtraSiteAuthorities({TestCertificates().authority});
        site_ = std::make_unique<TestSite>();
        SetRegistryValue(QStringLiteral("SiteAddress"), site_->Address());
        // Dropping the recording transport lets the program's own one carry the request. From here
        // on log_ receives nothing.
        InternetState().Transport.reset();
    }
    void TearDown() override
    {
        site_.reset();
        CardCommitTest::TearDown();
    }
    std::unique_ptr<TestSite> site_;
};

TEST_F(CardCommitSiteTest, TheSiteReadsTheCommitKeysInOrderAndTheCardOnlyScrambled)
{
    CardCommitState().CardCommitAT = QStringLiteral("at-1");
    CommitCreditCard(2);
    // The request arrives while events are processed, so the test has to wait before it reads the
    // first one.
    ASSERT_TRUE(WaitUntil([&] { return !site_->Requests().isEmpty(); }));
    const RecordedRequest r = site_->Requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/CCCommit.asp");
    // The comparison covers the whole list, so an added, missing or moved key fails. Other tests
    // depend on the positions of Account and ActionID in it.
    QList<QByteArray> expected = {"vy", "vm", "vd", "vstr", "Account", "Terminal", "ActionID", "Name", "ID",
                                  "Num", "Month", "Year", "CVVStatus", "CVV", "Ishur", "OpCode", "Sum",
                                  "CurrencyCode", "Payments", "FirstPayment", "PTID", "CBUnique", "AT",
                                  "DeviceTypeID", "HF", "SN", "User"};
    EXPECT_EQ(r.QueryKeys(), expected);
    EXPECT_EQ(SiteReadsLogin(r.QueryValue("Account")), kAccountNum);
    EXPECT_EQ(SiteReadsLogin(r.QueryValue("Terminal")), kTerminal);
    EXPECT_EQ(SiteReadsLogin(r.QueryValue("Num")), kCardNumber);
    EXPECT_EQ(SiteReadsLogin(r.QueryValue("CVV")), kCvv);
    EXPECT_EQ(SiteReadsLogin(r.QueryValue("AT")), QStringLiteral("at-1"));
    EXPECT_EQ(r.QueryValue("Name"), URLEncode(Fld(25).Text).toLatin1());
    // The line above compares with the program's own encoder, which would agree with itself even
    // if it were wrong. This fixed prefix pins the result: the space becomes a plus and the
    // accented letter an escape.
    EXPECT_TRUE(r.QueryValue("Name").startsWith("Dana+Le%"));
    EXPECT_EQ(r.QueryValue("ID"), "012+345");
    EXPECT_EQ(r.QueryValue("Ishur"), "A%261");
    // These values travel unscrambled. Sum comes from field 17, Payments from field 7 and
    // FirstPayment from field 9.
    const std::pair<const char*, QByteArray> plain[] = {
        {"ActionID", "52"}, {"Month", "4"},     {"Year", "2029"},       {"CVVStatus", "1"}, {"OpCode", "2"},
        {"Sum", "301.5"},   {"CurrencyCode", "1"}, {"Payments", "3"}, {"FirstPayment", "100.5"},
        {"PTID", "1"},      {"CBUnique", "4711"}};
    for (const auto& [key, value] : plain) {
        EXPECT_EQ(r.QueryValue(key), value) << key;
    }
    // Digits are not changed by URL escaping, so a plain search of the raw query is enough to find
    // a value sent in the clear.
    EXPECT_FALSE(r.rawQuery.contains(kCardNumber.toLatin1()));
    EXPECT_FALSE(r.rawQuery.contains(kCvv.toLatin1()));

    // The card's values rest nowhere: no message, no recorded call, no file
    // of the data folder holds them.
    ASSERT_TRUE(WaitUntil([] { return InternetState().CurrentRequestSlot == 0; }));
    // The search starts only once no request is current, so anything the handling of the reply
    // leaves behind is covered too.
    for (const QString& secret : {kCardNumber, kCvv}) {
        EXPECT_FALSE(MessagePanel().MessageText.contains(secret));
        EXPECT_FALSE(RecordedDetailCalls().join(QLatin1Char(' ')).contains(secret));
        EXPECT_FALSE(PlaceholderSiteCalls().join(QLatin1Char(' ')).contains(secret));
        for (const SiteRequestSlot& s : InternetState().RequestSlots) {
            EXPECT_FALSE(s.RequestXML.contains(secret));
            EXPECT_FALSE(s.CardActionValue.contains(secret));
        }
        // Subfolders are included, so files the program keeps below the data folder are searched
        // as well.
        QDirIterator files(DataStore().DataFolder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile f(path);
            // A file that cannot be opened fails the test; skipping it would leave it unsearched
            // without notice.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_FALSE(BytesHold(f.readAll(), secret)) << path.toStdString();
        }
    }
}

TEST_F(CardCommitTest, TheAccountsNumberAndTerminalAreReadInBothStoredForms)
{
    // The starting text proves that the terminal is really written. For the unknown account 4040
    // it must be emptied, or the terminal of the account read before would be taken for its own.
    QString terminal = QStringLiteral("stale");
    EXPECT_EQ(ReadAccountTerminal(kCardAccount, terminal), kAccountNum);
    EXPECT_EQ(terminal, kTerminal);
    EXPECT_EQ(ReadAccountTerminal(4040, terminal), QString());
    EXPECT_EQ(terminal, QString());
}

// Adds filled login fields to the card form. The base already made the copy registered, so the
// check has no reason to send anything.
class LoginCheckTest : public CardCommitTest {
protected:
    void SetUp() override
    {
        CardCommitTest::SetUp();
        FillLoginFields();
    }
    static void FillLoginFields()
    {
        Fld(134).Code = 2;
        Fld(147).Code = 0;
        Fld(163).Code = 12;
        // Each login value has its label in the field just before it: 165 is named by 164. The
        // label's text carries the number of the value field, so a message ending in Label 167
        // points to field 167. Visible is -1 for shown and 0 for hidden.
        for (int f : {165, 167, 169}) {
            Fld(f).Visible = -1;
            Fld(f).Text = QStringLiteral("v%1").arg(f);
            Fld(f - 1).Text = QStringLiteral("Label %1").arg(f);
        }
    }
};

TEST_F(LoginCheckTest, TheCheckNamesTheFirstMissingLoginFieldOrSaysAllIsThere)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        QString message;
    };
    const QString complete = GetResourceText(61, 117) + QLatin1Char(' ') + GetResourceText(61, 128);
    const QString missing = GetResourceText(61, 129) + QLatin1Char(' ');
    // Only the first missing field is named, so with 165 and 169 both empty the message has Label
    // 165 alone. The last two cases differ in field 147: with -1 the empty field is ignored and
    // another message comes, while with the 0 set by FillLoginFields the usual check applies.
    const Case cases[] = {
        {"all filled", [] {}, complete},
        {"the second missing", [] { Fld(167).Text.clear(); }, missing + QStringLiteral("Label 167")},
        {"the first and third missing",
         [] {
             Fld(165).Text.clear();
             Fld(169).Text.clear();
         },
         missing + QStringLiteral("Label 165")},
        {"a hidden empty field is not asked for",
         [] {
             Fld(167).Text.clear();
             Fld(167).Visible = 0;
         },
         complete},
        {"a card read through its bank's site, even with empty fields",
         [] {
             Fld(134).Code = 1;
             Fld(147).Code = -1;
             Fld(163).Code = 999;
             Fld(165).Text.clear();
         },
         GetResourceText(1, 23)},
        {"the switch off", [] {
             Fld(134).Code = 1;
             Fld(163).Code = 999;
             Fld(165).Text.clear();
         },
         missing + QStringLiteral("Label 165")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilling restores codes, visibility and texts, so a field hidden or emptied by one case
        // is back for the next.
        FillLoginFields();
        c.change();
        CheckInternetAccessSetup();
        EXPECT_EQ(TakeMessage(), c.message);
    }
    // A registered copy sends nothing for the check.
    EXPECT_TRUE(log_->sent.empty());
}

TEST_F(LoginCheckTest, AnUnregisteredCopyRegistersWithTheCheck)
{
    Settings().SiteUserID = 0;
    CheckInternetAccessSetup();
    ASSERT_EQ(log_->sent.size(), 1u);
    // The registration carries a different FW value here than the 22 sent ahead of a card commit.
    EXPECT_TRUE(log_->sent[0].address.toString().contains(QStringLiteral("FW=11")));
    // The registration does not replace the check: the user still gets a message from the same
    // call.
    EXPECT_FALSE(TakeMessage().isEmpty());
}

}  // namespace
