/*
 * Checks what error reporting shows and when it ends the program. The messages land in messages_,
 * which keeps texts and captions in order, and the end arrives as a ProgramEnded exception, so
 * both can be examined without stopping the test run. The user name lookup is tested apart, with
 * ScopedEnv putting the environment back afterwards.
 */
#include "foundation/error_report.h"
#include "foundation/registry.h"
#include "testenv.h"

#include <QDir>

namespace {

constexpr auto kTermination =
    "Program will terminate now. We are sorry for the inconvenience and ask you again to inform "
    "us so we can improve.";

class ErrorReportTest : public DataFolderTest {};

TEST_F(ErrorReportTest, SeverityDecidesMessagesAndEnd)
{
    struct Case {
        int severity;
        int messages;
        bool ends;
    };
    // The values sit on both sides of the limits: up to 10 nothing is shown, 11 to 50 give one
    // message, and from 51 on the closing text follows and the program ends.
    const Case cases[] = {{0, 0, false},  {10, 0, false},  {11, 1, false}, {50, 1, false},
                          {51, 2, true},  {100, 2, true},  {255, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.severity);
        messages_.Clear();
        bool ended = false;
        try {
            ErrorReport(QStringLiteral("SortCategoriesDatabase"), c.severity, QStringLiteral("1"),
                        QStringLiteral("extra"));
        } catch (const ProgramEnded&) {
            ended = true;
        }
        EXPECT_EQ(ended, c.ends);
        ASSERT_EQ(messages_.Texts().size(), c.messages);
        if (c.messages >= 1) {
            EXPECT_EQ(messages_.Texts()[0], QStringLiteral("Error in Procedure SortCategoriesDatabase: 1. extra"));
            EXPECT_EQ(messages_.Captions()[0], QStringLiteral("Coinharbor"));
        }
        if (c.messages == 2) {
            EXPECT_EQ(messages_.Texts()[1], QString::fromLatin1(kTermination));
        }
    }
}

TEST_F(ErrorReportTest, TextsAreJoinedAsGiven)
{
    // 50 is the highest severity that still returns, so no ProgramEnded escapes from these calls.
    ErrorReport(QString(), 50, QString(), QString());
    ErrorReport(QStringLiteral("P"), 50, QStringLiteral(" Ends with a stop. "), QStringLiteral(" x "));
    ASSERT_EQ(messages_.Texts().size(), 2);
    EXPECT_EQ(messages_.Texts()[0], QStringLiteral("Error in Procedure : . "));
    EXPECT_EQ(messages_.Texts()[1], QStringLiteral("Error in Procedure P:  Ends with a stop. .  x "));
}

TEST_F(ErrorReportTest, ReportRequestNamesTheConfiguredSite)
{
    EXPECT_EQ(ReportRequest(), QStringLiteral("Please report at https://www.orvantec.example"));
    SetRegValue(QStringLiteral("SiteAddress"), QStringLiteral("https://127.0.0.1:8443/"));
    EXPECT_EQ(ReportRequest(), QStringLiteral("Please report at https://127.0.0.1:8443"));
}

TEST_F(ErrorReportTest, FileVersionMessageWithAndWithoutHint)
{
    FileVersionMessage(QStringLiteral("KupotGemel.pdb"), false);
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_EQ(messages_.Texts()[0], QStringLiteral("The file KupotGemel.pdb is from another version."));

    messages_.Clear();
    FileVersionMessage(QStringLiteral("KupotFI.pdb"), true);
    ASSERT_EQ(messages_.Texts().size(), 2);
    EXPECT_EQ(messages_.Texts()[1],
              QStringLiteral("You can download the lase version from https://www.orvantec.example/csr/Finance.asp"));
}

// Remembers an environment variable and restores it when the scope ends, also after a failed
// ASSERT. It keeps only the pointer to the name, which must therefore outlive the object; the
// literals used here do.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
    ~ScopedEnv()
    {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    // Tells a variable that was unset from one that was empty, since the saved value is empty in
    // both cases.
    bool had_;
    QByteArray old_;
};

TEST(GetWindowsUserName, PrefersUsernameThenUserElseEmpty)
{
    // Both guards must exist before the first qputenv, or they would save the test's own values.
    ScopedEnv username("USERNAME");
    ScopedEnv user("USER");
    qputenv("USERNAME", "dana");
    qputenv("USER", "root");
    EXPECT_EQ(GetWindowsUserName(), QStringLiteral("dana"));
    qunsetenv("USERNAME");
    EXPECT_EQ(GetWindowsUserName(), QStringLiteral("root"));
    qunsetenv("USER");
    EXPECT_EQ(GetWindowsUserName(), QString());
}

}  // namespace
