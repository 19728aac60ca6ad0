// The program's site transport against the local test site: the pages it
// accepts, and every refusal, each on a fresh transport, each answered
// exactly once as a failure of ours that names no address.
#include "test_site.h"
#include "testenv.h"

#include "platform/net/site_transport.h"
#include "platform/ui/timer_source.h"

#include <QCoreApplication>
#include <algorithm>

#include <gtest/gtest.h>

#include <optional>

using namespace test_site;
using platform::SiteFailure;

namespace {

// Everything Qt writes to the log while a test runs.
QStringList g_output;
// Global because Qt takes a plain function as its message handler, which can't carry a pointer to
// the fixture.
QtMessageHandler g_previousHandler = nullptr;

// Passes each message on after recording it, so the usual log output still appears during the
// tests.
void CaptureOutput(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_output << text;
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, text);
    }
}

// Runs on the manual timer source, so no test waits this long in real time.
constexpr int kTimeoutMs = 30000;
// Kept small so that a page one byte over it is cheap to build.
constexpr qint64 kCap = 4096;

}  // namespace

// Replaces three process-wide settings for each test: the timer source, the additional authorities
// and Qt's message handler. TearDown must put all of them back, or later tests in the same process
// would run on a timer source that no longer exists.
class SiteTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before Send makes its transport, so that the transport's timeout runs on the
        // manual timers.
        previousTimers_ = platform::SetTimerSource(&timers_);
        // Makes the test site's normal certificate acceptable; one from the other authority is
        // still refused.
        platform::SetExtraSiteAuthorities({TestCertificates().authority});
        g_output.clear();
        g_previousHandler = qInstallMessageHandler(CaptureOutput);
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previousHandler);
        platform::SetExtraSiteAuthorities({});
        platform::SetTimerSource(previousTimers_);
    }

    struct Outcome {
        // Counted rather than kept as a flag, so that a second answer to the same request is
        // noticed.
        int answers = 0;
        platform::SiteReply reply;
    };

    // Sends on a fresh transport and waits for the answer; afterAsked runs
    // once the site has the request (or at once when none is expected).
    Outcome Send(const QString& address, std::optional<QByteArray> body = std::nullopt,
                 const std::function<void()>& afterSent = {})
    {
        platform::SiteTransportLimits limits;
        limits.maxReplyBytes = kCap;
        limits.timeoutMs = kTimeoutMs;
        auto transport = platform::MakeNetworkSiteTransport(limits);
        Outcome outcome;
        platform::SiteRequest request;
        request.address = platform::SiteUrl(address);
        // Without a value the request goes out as a GET, with one as a form POST.
        request.formBody = std::move(body);
        // Writes into a local of Send, which is why Send keeps running events until the answer is
        // in and nothing more is expected.
        transport->Send(request, [&outcome](const platform::SiteReply& reply) {
            ++outcome.answers;
            outcome.reply = reply;
        });
        EXPECT_EQ(outcome.answers, 0) << "the program's transport answers from the event loop";
        // Runs before the wait for the answer, so a test can move the timers while the request is
        // still open.
        if (afterSent) {
            afterSent();
        }
        EXPECT_TRUE(WaitUntil([&] { return outcome.answers > 0; }));
        // Nothing more comes for it.
        QCoreApplication::processEvents();
        // Going twice the timeout further would fire a timeout timer left running after the
        // answer. The event runs on both sides deliver whatever is queued, and the count must
        // still be 1.
        timers_.Advance(kTimeoutMs * 2);
        QCoreApplication::processEvents();
        EXPECT_EQ(outcome.answers, 1);
        return outcome;
    }

    platform::ManualTimerSource timers_;
    platform::TimerSource* previousTimers_ = nullptr;
};

TEST_F(SiteTransportTest, APageOfTheTrustedSiteArrivesWithItsCharset)
{
    TestSite site;
    ScriptedAnswer page;
    page.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    // The two accented letters take two bytes each in UTF-8, so the name has 6 letters in 8 bytes.
    // Read as Latin-1 it would come out longer, and the check of Text() would fail.
    page.body = QStringLiteral("<?cb 1,Jérôme").toUtf8();
    site.Script(QStringLiteral("CBInfoFinance.asp"), page);

    const Outcome got = Send(site.Address() + QStringLiteral("/CBInfoFinance.asp?vy=2006&vstr=4%2E60"));
    ASSERT_TRUE(got.reply.Ok()) << platform::SiteFailureText(got.reply.failure).toStdString();
    EXPECT_EQ(got.reply.status, 200);
    EXPECT_EQ(got.reply.charset, QStringLiteral("utf-8"));
    EXPECT_EQ(got.reply.Text(), QStringLiteral("<?cb 1,Jérôme"));
    ASSERT_EQ(site.Requests().size(), 1);
    EXPECT_EQ(site.Requests()[0].method, "GET");
    EXPECT_EQ(site.Requests()[0].path, "/CBInfoFinance.asp");
}

TEST_F(SiteTransportTest, AFormPostCarriesItsBodyAndContentType)
{
    TestSite site;
    // The body is already form-encoded and must arrive byte for byte; encoding it again would turn
    // "%E9" into "%25E9".
    const Outcome got = Send(site.Address() + QStringLiteral("/InternetReg.asp?vy=2006"),
                             QByteArrayLiteral("name=J%E9+Doe&mail=a%40b"));
    ASSERT_TRUE(got.reply.Ok());
    ASSERT_EQ(site.Requests().size(), 1);
    const RecordedRequest& r = site.Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.body, "name=J%E9+Doe&mail=a%40b");
    // The query stays in the address and is not moved into the form body.
    EXPECT_EQ(r.rawQuery, "vy=2006");
}

TEST_F(SiteTransportTest, ARedirectWithinTheSiteIsFollowed)
{
    TestSite site;
    ScriptedAnswer moved;
    moved.status = 302;
    // Same scheme, host and port as the first address, which is what makes this redirect
    // acceptable; the refusal cases below change the host or the scheme.
    moved.headers = {{"Location", site.Address().toLatin1() + "/Moved.asp?x=1"}};
    moved.body.clear();
    site.Script(QStringLiteral("Old.asp"), moved);
    const Outcome got = Send(site.Address() + QStringLiteral("/Old.asp"));
    EXPECT_TRUE(got.reply.Ok());
    ASSERT_EQ(site.Requests().size(), 2);
    EXPECT_EQ(site.Requests()[1].path, "/Moved.asp");
}

TEST_F(SiteTransportTest, EveryRefusalEndsAsAFailureThatNamesNoSecret)
{
    // The word "secret" marks the address, so a leak into the failure text or the log can be found
    // by searching for it.
    const QString query = QStringLiteral("/CBInfoFinance.asp?user=x&ipass=secret");
    struct Case {
        const char* name;
        TestSite::Identity identity;
        std::function<QString(TestSite&)> prepare;  // the address to ask
        std::vector<SiteFailure> expected;          // any of these
        int requestsAtSite;                         // -1: not checked
    };
    // Builds the prepare step of a case: script the page, then give its address. The inner
    // function captures by value because it outlives this call.
    auto scripted = [query](ScriptedAnswer answer) {
        return [query, answer](TestSite& site) {
            site.Script(QStringLiteral("CBInfoFinance.asp"), answer);
            return site.Address() + query;
        };
    };
    auto answer = [](ScriptedAnswer::Mode mode, int status, QByteArray body, bool withoutLength = false) {
        ScriptedAnswer a;
        a.mode = mode;
        a.status = status;
        a.body = std::move(body);
        a.withoutLength = withoutLength;
        return a;
    };
    auto redirectTo = [query](const char* scheme, const char* host) {
        return [query, scheme, host](TestSite& site) {
            ScriptedAnswer a;
            a.status = 302;
            // The port is always the site's own. With "localhost" only the host name differs, so a
            // redirect wrongly followed would reach this same site and raise its request count to
            // 2.
            a.headers = {{"Location", QByteArray(scheme) + "://" + host + ":" + QByteArray::number(site.Port()) +
                                          "/CBInfoFinance.asp?ipass=secret"}};
            a.body.clear();
            site.Script(QStringLiteral("CBInfoFinance.asp"), a);
            return site.Address() + query;
        };
    };
    // 4097 bytes, one more than the cap.
    const QByteArray big(int(kCap) + 1, 'x');
    using M = ScriptedAnswer::Mode;
    // A certificate or handshake refusal ends before a request is sent, hence 0 requests at the
    // site. The other refusals come from the site's reply or its silence, hence 1, except for a
    // closed port and a wrong scheme, where the site is not asked.
    const std::vector<Case> cases = {
        {"untrusted authority", TestSite::Identity::OtherAuthority, scripted({}), {SiteFailure::Security}, 0},
        {"another host's certificate", TestSite::Identity::OtherHost, scripted({}), {SiteFailure::Security}, 0},
        {"expired certificate", TestSite::Identity::Expired, scripted({}), {SiteFailure::Security}, 0},
        {"refused connection", TestSite::Identity::Trusted,
         [query](TestSite&) { return QStringLiteral("https://127.0.0.1:%1").arg(ClosedPort()) + query; },
         {SiteFailure::Connection}, 0},
        {"refused handshake", TestSite::Identity::Trusted,
         [query](TestSite& site) {
             // The site breaks off the handshake, which may surface as a security or as a
             // connection failure, so both are accepted.
             site.RefuseHandshakes(true);
             return site.Address() + query;
         },
         {SiteFailure::Security, SiteFailure::Connection}, 0},
        {"redirect to another origin", TestSite::Identity::Trusted, redirectTo("https", "localhost"),
         {SiteFailure::Redirect}, 1},
        {"redirect to plain http", TestSite::Identity::Trusted, redirectTo("http", "127.0.0.1"),
         {SiteFailure::Redirect}, 1},
        {"over the cap, with its length", TestSite::Identity::Trusted, scripted(answer(M::Reply, 200, big)),
         {SiteFailure::TooLarge}, 1},
        {"over the cap, without a length", TestSite::Identity::Trusted,
         scripted(answer(M::Reply, 200, big, true)), {SiteFailure::TooLarge}, 1},
        {"cut short", TestSite::Identity::Trusted, scripted(answer(M::CloseMidway, 200, QByteArray(1000, 'y'))),
         {SiteFailure::Connection}, 1},
        // Qt sends a request once more when the connection closed before any
        // reply: not counted.
        {"closed before the reply", TestSite::Identity::Trusted, scripted(answer(M::CloseBefore, 200, "OK")),
         {SiteFailure::Connection}, -1},
        {"a picture, not a page", TestSite::Identity::Trusted,
         [&](TestSite& site) {
             // The body would pass as text, so only the picture's content type can cause the
             // refusal.
             ScriptedAnswer a = answer(M::Reply, 200, "<?xml version=\"1.0\"?><Values/>");
             a.headers = {{"Content-Type", "image/png"}};
             return scripted(a)(site);
         },
         {SiteFailure::NotText}, 1},
        {"status 404", TestSite::Identity::Trusted, scripted(answer(M::Reply, 404, "secret")),
         {SiteFailure::Status}, 1},
        {"status 500", TestSite::Identity::Trusted, scripted(answer(M::Reply, 500, "secret")),
         {SiteFailure::Status}, 1},
        {"no reply until the timeout", TestSite::Identity::Trusted, scripted(answer(M::Never, 200, "OK")),
         {SiteFailure::Timeout}, 1},
        {"not https", TestSite::Identity::Trusted,
         [](TestSite& site) { return QStringLiteral("ftp://127.0.0.1:%1/x?ipass=secret").arg(site.Port()); },
         {SiteFailure::BadAddress}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each case, so a leaked line is reported under the case that wrote
        // it.
        g_output.clear();
        TestSite site(c.identity);
        // Must run before Send, since this step also scripts the page or sets the site to refuse.
        const QString address = c.prepare(site);
        const bool waitsForTimeout = c.expected.front() == SiteFailure::Timeout;
        const Outcome got = Send(address, std::nullopt, [&] {
            if (waitsForTimeout) {
                // The timers move only once the site has the request. Moved earlier, the timeout
                // could strike while still connecting, and the expected count of 1 would fail.
                ASSERT_TRUE(WaitUntil([&] { return site.Requests().size() == 1; }));
                timers_.Advance(kTimeoutMs);
            }
        });
        EXPECT_FALSE(got.reply.Ok());
        EXPECT_TRUE(std::find(c.expected.begin(), c.expected.end(), got.reply.failure) != c.expected.end())
            << int(got.reply.failure);
        // Nothing received before the refusal may be handed on, neither the 1000 bytes of the page
        // cut short nor the text of an error page.
        EXPECT_TRUE(got.reply.body.isEmpty());
        if (c.requestsAtSite >= 0) {
            EXPECT_EQ(site.Requests().size(), c.requestsAtSite);
        }
        const QString text = platform::SiteFailureText(got.reply.failure);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(QLatin1String("secret")));
        // The host is looked for only in the failure text; the log lines below are searched for
        // the secret alone.
        EXPECT_FALSE(text.contains(QLatin1String("127.0.0.1")));
        for (const QString& line : g_output) {
            EXPECT_FALSE(line.contains(QLatin1String("secret"))) << line.toStdString();
        }
    }
}

TEST_F(SiteTransportTest, AnAddressIsSentWithItsEscapesKept)
{
    // What the program builds reaches the site with its escapes; a stray
    // "%" and a blank are escaped rather than spoiling the rest.
    EXPECT_EQ(platform::SiteUrl(QStringLiteral("https://h/s.asp?User=J%E9+Doe&a=50%&b=x y")).toEncoded(),
              "https://h/s.asp?User=J%E9+Doe&a=50%25&b=x%20y");
    // A letter outside ASCII is escaped as its UTF-8 bytes: U+05D0 becomes D7 90. The %E9 above
    // was already an escape and stays one byte.
    EXPECT_EQ(platform::SiteUrl(QStringLiteral("https://h/s.asp?n=\u05D0")).toEncoded(), "https://h/s.asp?n=%D7%90");
}
