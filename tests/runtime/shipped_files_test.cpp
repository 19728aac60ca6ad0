// The shipped files' folder and their copy into the program folder.
#include "platform/runtime/shipped_files.h"

#include "../tablestore/fault_env.h"
#include "runtime_child_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using platform::InstallShippedFiles;
using platform::ShippedFilesFolder;
using runtimetest::ScopedEnvironment;

// The modification time given to the shipped files. Installed ages are counted back from it, so no
// result depends on the clock.
constexpr time_t kShippedTime = 1700000000;

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this function only; the
// calling test goes on with the failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes, time_t modified)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(f.write(bytes), bytes.size());
    // Closed before the time is set: data flushed by a later close would move the modification
    // time to now.
    f.close();
    // Whole seconds with no nanoseconds, so that an age of 0 is an exact tie and an age of 1
    // exactly one second.
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // The marker keeps an absent file from comparing equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives 0 when the file cannot be examined, which cannot match kShippedTime.
time_t Modified(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mtime : 0;
}

class ShippedFilesTest : public ::testing::Test {
protected:
    // Makes the shipped folder only. A test that puts files into the program folder first has to
    // create it itself.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(shipped_)); }
    QString Shipped(const QString& name) const { return shipped_ + QLatin1Char('/') + name; }
    QString Installed(const QString& name) const { return program_ + QLatin1Char('/') + name; }
    // The program folder's names, hidden ones too (a temporary file left
    // behind would show).
    QStringList InstalledNames() const
    {
        return QDir(program_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Declared first because the two paths below are built from it, and members are initialised in
    // the order of their declaration.
    QTemporaryDir temp_;
    const QString shipped_ = temp_.filePath(QStringLiteral("shipped"));
    const QString program_ = temp_.filePath(QStringLiteral("share/Coinharbor"));
};

TEST_F(ShippedFilesTest, EachFileMissingOrOlderIsCopiedWholeAndTheRestKept)
{
    struct Case {
        const char* what;
        const char* name;
        // Seconds the installed copy is older than the shipped file (negative:
        // newer, the program rewrote it); none: not installed.
        std::optional<time_t> installedAge;
        bool journal;         // a journal beside the installed copy
        const char* expected;
        bool journalAfter;
    };
    // The age decides strictly: an installed file one second older is replaced, one of the same
    // age or newer is kept. A journal beside a table that gets copied must go, since it does not
    // belong to the new content, even when no table was installed; beside a kept table it must
    // stay.
    const Case cases[] = {
        {"missing table", "RscEnglish.pdb", std::nullopt, false, "shipped RscEnglish.pdb", false},
        {"missing table, stray journal", "RscFrench.pdb", std::nullopt, true, "shipped RscFrench.pdb", false},
        {"older table", "KupotFI.pdb", 100, true, "shipped KupotFI.pdb", false},
        {"older by a second", "KupotGemel.pdb", 1, false, "shipped KupotGemel.pdb", false},
        {"same age", "KupotGemelYields.pdb", 0, true, "installed KupotGemelYields.pdb", true},
        {"newer table", "RscHebrew.pdb", -100, true, "installed RscHebrew.pdb", true},
        {"older picture", "logo.png", 100, false, "shipped logo.png", false},
        {"newer picture", "chart.png", -100, false, "installed chart.png", false},
    };
    // WriteFile makes no folders, so the installed files of the cases need this one first.
    ASSERT_TRUE(QDir().mkpath(program_));
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        WriteFile(Shipped(name), "shipped " + QByteArray(c.name), kShippedTime);
        if (c.installedAge) {
            // The age is subtracted: 100 gives 1699999900, older than the shipped file, and -100
            // gives 1700000100, newer.
            WriteFile(Installed(name), "installed " + QByteArray(c.name), kShippedTime - *c.installedAge);
        }
        if (c.journal) {
            WriteFile(Installed(name) + QStringLiteral(".jnl"), "journal", kShippedTime);
        }
    }

    QString failed;
    ASSERT_TRUE(InstallShippedFiles(shipped_, program_, &failed)) << qPrintable(failed);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(ReadFile(Installed(name)), QByteArray(c.expected));
        EXPECT_EQ(QFile::exists(Installed(name) + QStringLiteral(".jnl")), c.journalAfter);
        // The time matters for the next run: a copy stamped with the moment of copying would look
        // newer than a shipped file updated before that moment.
        if (QByteArray(c.expected).startsWith("shipped")) {
            EXPECT_EQ(Modified(Installed(name)), kShippedTime) << "a copy takes the shipped file's time";
        }
    }
    // A second run finds nothing to do.
    WriteFile(Installed(QStringLiteral("RscEnglish.pdb.jnl")), "journal", kShippedTime);
    ASSERT_TRUE(InstallShippedFiles(shipped_, program_, &failed));
    // The journal is the witness: copying the table again would have removed it, as it removed the
    // stray ones above. It stays because the first run's copy has the shipped file's time, a tie.
    EXPECT_TRUE(QFile::exists(Installed(QStringLiteral("RscEnglish.pdb.jnl"))));
}

TEST_F(ShippedFilesTest, TheStoresSideFilesAndSubfoldersAreNotCopied)
{
    WriteFile(Shipped(QStringLiteral("RscEnglish.pdb")), "table", kShippedTime);
    WriteFile(Shipped(QStringLiteral("RscEnglish.pdb.lock")), "", kShippedTime);
    WriteFile(Shipped(QStringLiteral("RscEnglish.pdb.jnl")), "journal", kShippedTime);
    WriteFile(Shipped(QStringLiteral(".hidden")), "hidden", kShippedTime);
    ASSERT_TRUE(QDir().mkpath(Shipped(QStringLiteral("pictures"))));
    WriteFile(Shipped(QStringLiteral("pictures/logo.png")), "logo", kShippedTime);

    QString failed;
    ASSERT_TRUE(InstallShippedFiles(shipped_, program_, &failed)) << qPrintable(failed);
    // The full list shows two more things: a hidden file that is no side file is copied, and the
    // program folder, which this test does not make, was created together with its parent.
    EXPECT_EQ(InstalledNames(), (QStringList{QStringLiteral(".hidden"), QStringLiteral("RscEnglish.pdb")}));
}

TEST_F(ShippedFilesTest, AFailureNamesThePathAndLeavesNoPartialFile)
{
    WriteFile(Shipped(QStringLiteral("RscEnglish.pdb")), "new table", kShippedTime);

    // The program folder cannot be made under a regular file.
    const QString blocker = temp_.filePath(QStringLiteral("file"));
    WriteFile(blocker, "x", kShippedTime);
    QString failed;
    EXPECT_FALSE(InstallShippedFiles(shipped_, blocker + QStringLiteral("/Coinharbor"), &failed));
    EXPECT_EQ(failed, blocker + QStringLiteral("/Coinharbor"));

    // No shipped folder.
    const QString noShipped = temp_.filePath(QStringLiteral("none"));
    EXPECT_FALSE(InstallShippedFiles(noShipped, program_, &failed));
    // With no shipped folder to read, the path reported is that folder and not the program folder.
    EXPECT_EQ(failed, noShipped);

    // The disk fails on writing or on renaming: the old table stays whole.
    ASSERT_TRUE(QDir().mkpath(program_));
    // Older than the shipped file, so that a copy is due. With equal times the call would succeed
    // without reaching the fault.
    WriteFile(Installed(QStringLiteral("RscEnglish.pdb")), "old table", kShippedTime - 100);
    struct Fault {
        const char* what;
        // A pointer to member, so that one loop can arm either fault of the environment.
        int storetest::FaultEnv::*fault;
        QString failedPath;
    };
    // The two faults are reported differently: a failed write names the program folder, a failed
    // rename the table that was to be replaced.
    const Fault faults[] = {
        {"write", &storetest::FaultEnv::failNextWrite, program_},
        {"rename", &storetest::FaultEnv::failNextRename, Installed(QStringLiteral("RscEnglish.pdb"))},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        storetest::FaultEnv env;
        env.*(f.fault) = ENOSPC;
        AFCoreDatabase::SetStoreEnv(&env);
        // Cleared so that a path left by an earlier call cannot pass for this one's.
        failed.clear();
        const bool ok = InstallShippedFiles(shipped_, program_, &failed);
        // Taken out before the checks, because env dies at the end of this round and the store
        // must not keep a pointer to it.
        AFCoreDatabase::SetStoreEnv(nullptr);
        EXPECT_FALSE(ok);
        EXPECT_EQ(failed, f.failedPath);
        EXPECT_EQ(ReadFile(Installed(QStringLiteral("RscEnglish.pdb"))), QByteArray("old table"));
        // The table being the sole name, hidden ones included, shows that no temporary file was
        // left by the failed copy.
        EXPECT_EQ(InstalledNames(), QStringList{QStringLiteral("RscEnglish.pdb")});
    }
    // Without the fault the copy goes through.
    ASSERT_TRUE(InstallShippedFiles(shipped_, program_, &failed)) << qPrintable(failed);
    EXPECT_EQ(ReadFile(Installed(QStringLiteral("RscEnglish.pdb"))), QByteArray("new table"));
}

TEST(ShippedFilesFolder, TheVariableWhenSetAndNotEmptyElseTheBuildsDataFolder)
{
    // The tests run from a folder beside src/ in the build, so the folder
    // worked out from the executable is the one the build fills.
    const QString built = QDir::cleanPath(QStringLiteral(COINHARBOR_DATA_OUTPUT_DIR));
    struct Case {
        std::optional<QString> variable;
        QString expected;
    };
    // QString() is a value that is present but empty, so the variable is set to nothing;
    // std::nullopt removes it. Both must lead to the build's folder.
    const Case cases[] = {
        {QStringLiteral("/opt/coinharbor/data"), QStringLiteral("/opt/coinharbor/data")},
        {QString(), built},
        {std::nullopt, built},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable.value_or(QStringLiteral("<unset>")).toStdString());
        // Lives for one round, so each case starts from the variable as the test run had it.
        ScopedEnvironment variable("COINHARBOR_BUILT_DATA_DIR", c.variable);
        EXPECT_EQ(ShippedFilesFolder(), c.expected);
    }
}

}  // namespace
