// The registration, the questions, the report of an unreadable reply and
// the e-mail export as the local test site receives them: their scripts,
// keys in order, values encoded where the site expects them, a question's
// Hebrew letters in both text orders, a report cut to the longest address,
// and nothing sent while a request is loading.
#include "internet_fixture.h"
#include "language_table_support.h"

#include "datastore/settings_state.h"
#include "export/export_state.h"
#include "foundation/scrambling.h"
#include "foundation/scrambling_keys.h"
#include "internet/site_requests.h"
#include "internet/site_senders.h"
#include "language/language_state.h"
#include "language/text_encoding.h"
#include "lookups/personal_fields.h"
#include "platform/runtime/system_info.h"
#include "shell/shell_state.h"

using namespace test_site;

namespace {

// Gives byte arrays because that is what QueryKeys returns, so that groups can be joined with +
// and compared with it as whole lists.
QList<QByteArray> Keys(std::initializer_list<const char*> keys)
{
    QList<QByteArray> out;
    for (const char* k : keys) {
        out << QByteArray(k);
    }
    return out;
}

// The tests join these groups in the order the address carries them. Whole lists are compared, so
// a missing, extra or moved key fails.
const QList<QByteArray> kVersion = Keys({"vy", "vm", "vd", "vstr"});
const QList<QByteArray> kGenInfo0 = Keys({"BoosterVersion", "CountryID", "Country", "Language", "Currency", "Refsite"});
const QList<QByteArray> kGenInfo = Keys({"DeviceTypeID", "HF", "SN", "User"});

// The question as the site reads it: unescaped, then unscrambled with the
// question key.
QString SiteReadsQuestion(const QByteArray& sent)
{
    // Latin-1 turns each unescaped byte into one character, so no byte is lost or merged before
    // the unscrambling.
    const QString text = QString::fromLatin1(QByteArray::fromPercentEncoding(sent));
    // The first character must be a digit from 1 to 9, since the start position is taken from it;
    // an empty text or a leading 0 is reported as malformed.
    if (text.isEmpty() || text[0] < QLatin1Char('1') || text[0] > QLatin1Char('9')) {
        return QStringLiteral("<malformed>");
    }
    // The leading digit chooses the start position and the rest is the scrambled body: a text
    // beginning with 3 is decoded from 10 * 3 + 5 = 35.
    return XorHexDecode(QuestionKey(), text.mid(1), 10 * (text[0].unicode() - u'0') + 5);
}

// The length of the address the site was sent.
qsizetype AddressLength(const TestSite& site, const RecordedRequest& r)
{
    return site.Address().size() + r.path.size() + 1 + r.rawQuery.size();
}

}  // namespace

class SiteSendersTest : public TestSiteProgramTest {
protected:
    void SetUp() override
    {
        TestSiteProgramTest::SetUp();
        // Comes back in the questions and the export as CBUnique, the last key of their queries.
        Settings().SiteUserID = 4711;
        // The "@" lets the tests tell an escaped Email value from a raw one.
        Settings().UserEmail = QStringLiteral("ann+tax@mail.example");
    }

    // The next request the site receives.
    RecordedRequest Next()
    {
        // The count is taken here, after the sender has run, so call this straight after sending.
        // If the request were already recorded, the wait would be for another one.
        const qsizetype before = site_->Requests().size();
        EXPECT_TRUE(WaitUntil([&] { return site_->Requests().size() > before; }));
        // The senders that use a slot refuse while one is current, so waiting for its release lets
        // a test send again in a loop.
        EXPECT_TRUE(WaitUntil([&] { return InternetState().CurrentRequestSlot == 0; }));
        // After a failed wait, value() gives an empty record instead of reading past the end, and
        // the caller's checks fail on that.
        return site_->Requests().value(before);
    }
};

TEST_F(SiteSendersTest, TheRegistrationSendsItsCountsAndCodeAsTheSiteReadsThem)
{
    Settings().RegistrationProfile = 3;
    Shell().NavigationLog = QStringLiteral("A1H3");
    SendInternetReg(40);
    // Looked at before Next, while the request is still under way.
    EXPECT_EQ(InternetState().RequestSlots[1].RequestType, SiteRequestType::Registration);
    const RecordedRequest r = Next();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/InternetReg.asp");
    // Here the general keys come before the registration's own, while the questions put theirs
    // first; there is no CBUnique at the end.
    EXPECT_EQ(r.QueryKeys(), kVersion + kGenInfo0 +
                                 Keys({"FW", "PRF", "UT", "DV", "NumActions", "NumPersons", "NumAccounts",
                                       "NumCategories"}) +
                                 kGenInfo);
    EXPECT_EQ(r.QueryValue("FW"), "40");
    EXPECT_EQ(r.QueryValue("PRF"), "3");
    EXPECT_EQ(r.QueryValue("UT"), "A1H3");
    // Compared without unescaping, so this holds only while the version text has no character that
    // needs an escape.
    EXPECT_EQ(r.QueryValue("DV"), platform::PlatformVersionText().toLatin1());
    // Two empty values would pass the comparison above.
    EXPECT_FALSE(r.QueryValue("DV").isEmpty());
    EXPECT_EQ(r.QueryValue("NumAccounts"), CountAccounts().toLatin1());
    EXPECT_EQ(r.QueryValue("NumCategories"), CountCategories().toLatin1());
}

TEST_F(SiteSendersTest, AQuestionWithBlanksAndAnAmpersandKeepsTheQueryIntact)
{
    // Blanks, "&", "?", "+" and "=" each have a meaning in a query or are not allowed in one.
    InternetState().PCQuestionText = QStringLiteral("Why is A&B late? 5 + 6 = 11");
    ASSERT_TRUE(SendPCQuestion());
    const RecordedRequest r = Next();
    EXPECT_EQ(r.path, "/CBPCQuestion.asp");
    // A raw "&" from the question would show up here as an additional key.
    EXPECT_EQ(r.QueryKeys(), kVersion + Keys({"Question", "Email"}) + kGenInfo0 + kGenInfo + Keys({"CBUnique"}));
    EXPECT_EQ(SiteReadsQuestion(r.QueryValue("Question")), InternetState().PCQuestionText);
    EXPECT_EQ(QByteArray::fromPercentEncoding(r.QueryValue("Email")), "ann+tax@mail.example");
    EXPECT_FALSE(r.QueryValue("Email").contains('@'));
    EXPECT_EQ(r.QueryValue("CBUnique"), "4711");
}

TEST_F(SiteSendersTest, AHebrewQuestionIsReorderedOnlyWhereTheProgramReversesTexts)
{
    table_test::OpenFixtureLanguage(QStringLiteral("Hebrew"));
    const QString typed = QStringLiteral(u"\u05D0\u05D1\u05D2 12");
    InternetState().PCQuestionText = typed;
    struct Case {
        quint8 reverseMode;
        QString read;
    };
    // Mode 1 sends the text as typed. Mode 2 reverses it but keeps the run of digits readable: the
    // letters come out last to first behind "12", not behind "21".
    for (const Case& c : {Case{1, typed}, Case{2, QStringLiteral(u"12 \u05D2\u05D1\u05D0")}}) {
        SCOPED_TRACE(int(c.reverseMode));
        Language().EffectiveReverseTextMode = c.reverseMode;
        ASSERT_TRUE(SendPCQuestion());
        const RecordedRequest r = Next();
        EXPECT_EQ(SiteReadsQuestion(r.QueryValue("Question")), c.read);
        EXPECT_EQ(r.QueryValue("Language"), "Hebrew");
    }
    // Code-page letters of the question become Unicode letters when the
    // language table holds code-page letters.
    if (RscHebrewType() == 1) {
        // 224 is 0xE0, the letter alef in the Windows Hebrew code page, which is U+05D0 in
        // Unicode.
        InternetState().PCQuestionText = QString(QChar(224));
        // The loop above left mode 2 set.
        Language().EffectiveReverseTextMode = 1;
        ASSERT_TRUE(SendPCQuestion());
        EXPECT_EQ(SiteReadsQuestion(Next().QueryValue("Question")), QString(QChar(0x05D0)));
    }
}

TEST_F(SiteSendersTest, AReportGoesOverHttpsAtOnceAndIsCutToTheLongestAddress)
{
    SendQuestion(QStringLiteral("Header:\r\n\r\nBody:\r\nshort"));
    RecordedRequest r = Next();
    EXPECT_EQ(r.path, "/CBQuestion.asp");
    EXPECT_EQ(r.QueryKeys(), kVersion + Keys({"Question", "Email"}) + kGenInfo0 + kGenInfo + Keys({"CBUnique"}));
    // A blank may travel as "+", so that is replaced before unescaping; an escaped plus would stay
    // a plus. Unlike the program's own question, the report is not scrambled.
    EXPECT_EQ(QString::fromLatin1(QByteArray::fromPercentEncoding(r.QueryValue("Question").replace('+', ' '))),
              QStringLiteral("Header:\r\n\r\nBody:\r\nshort"));
    EXPECT_EQ(InternetState().RequestSlotsInUse, 0) << "no slot is taken";

    // A reply of letters that take three characters each once escaped.
    const QString reply = QStringLiteral("Header:\r\n\r\nBody:\r\n") + QString(2000, QChar(0xFC));
    SendQuestion(reply);
    r = Next();
    const QString sent = QString::fromLatin1(QByteArray::fromPercentEncoding(r.QueryValue("Question")));
    EXPECT_TRUE(reply.startsWith(sent));
    EXPECT_LT(sent.size(), reply.size());
    const qsizetype length = AddressLength(*site_, r);
    EXPECT_LE(length, kLongestSiteAddress);
    // Each letter costs three characters, so with a limit L the length must be L-2, L-1 or L. This
    // also rules out a report cut shorter than needed, which the prefix check alone would let
    // through.
    EXPECT_GT(length + 3, kLongestSiteAddress) << "one more letter would not fit";
    EXPECT_EQ(r.QueryValue("CBUnique"), "4711") << "the tail stays whole";

    // A report is sent even while another request loads.
    InternetState().CurrentRequestSlot = AllocateRequestSlot();
    // Next can't be used here: it waits for the current slot to become 0, and the test itself
    // holds that slot.
    const qsizetype before = site_->Requests().size();
    SendQuestion(QStringLiteral("again"));
    EXPECT_TRUE(WaitUntil([&] { return site_->Requests().size() > before; }));
}

TEST_F(SiteSendersTest, TheEmailExportIsPostedEvenWhenEmpty)
{
    Settings().VendorsAndPersonsColumns[0] = QStringLiteral("office@firm.example");
    struct Case {
        QString rows;
        QByteArray body;
    };
    // An empty export still posts its field name. In the second case "&" becomes %26, ";" %3B and
    // the line end %0D%0A; a raw "&" would split the form into two fields.
    for (const Case& c : {Case{QString(), "Question="},
                          Case{QStringLiteral("a&b;1\r\n"), "Question=a%26b%3B1%0D%0A"}}) {
        ExportState().EmailExportText = c.rows;
        ASSERT_TRUE(SendExportEmail());
        const RecordedRequest r = Next();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/CBExportEmail.asp");
        // The rows travel only in the form body, so Question is not among the query's keys.
        EXPECT_EQ(r.QueryKeys(),
                  kVersion + Keys({"Email", "ExportEmail"}) + kGenInfo0 + kGenInfo + Keys({"CBUnique"}));
        EXPECT_EQ(QByteArray::fromPercentEncoding(r.QueryValue("ExportEmail")), "office@firm.example");
        EXPECT_FALSE(r.QueryValue("ExportEmail").contains('@'));
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    }
}

TEST_F(SiteSendersTest, NoSenderTakesASlotWhileARequestLoads)
{
    InternetState().CurrentRequestSlot = AllocateRequestSlot();
    ResetRequestSlot(InternetState().CurrentRequestSlot);
    InternetState().PCQuestionText = QStringLiteral("q");
    // Noted after the slot is set up, so a later change can come only from the senders.
    const quint64 navigations = InternetState().LastRequestSerial;
    SendInternetReg(11);
    EXPECT_FALSE(SendPCQuestion());
    EXPECT_FALSE(SendExportEmail());
    // The one slot is the test's own.
    EXPECT_EQ(InternetState().RequestSlotsInUse, 1);
    EXPECT_EQ(InternetState().LastRequestSerial, navigations) << "nothing was handed to the transport";
}
