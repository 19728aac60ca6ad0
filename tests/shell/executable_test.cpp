// The built program as the user runs it: one copy per user, an orderly end
// on SIGTERM, and a start after a copy was killed.
#include "testenv.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "platform/tablestore/tablestore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

namespace db = AFCoreDatabase;

namespace {

// Far above the slowest start seen with the machine loaded by other builds
// and test runs; a start that succeeds ends the wait at once.
constexpr int kProcessTimeoutMs = 300000;

class ExecutableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(QDir().mkpath(ConfigFolder()));
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), temp_.filePath(QStringLiteral("config")));
        environment_.insert(QStringLiteral("XDG_DATA_HOME"), temp_.filePath(QStringLiteral("share")));
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The hand-over socket lies in the test's folder, so nothing is left behind.
        const QString runtime = temp_.filePath(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment_.insert(QStringLiteral("COINHARBOR_BUILT_DATA_DIR"), QStringLiteral(COINHARBOR_BUILT_DATA_DIR));
        const QString sanitizer = environment_.value(QStringLiteral("ASAN_OPTIONS"));
        environment_.insert(QStringLiteral("ASAN_OPTIONS"),
                            sanitizer + (sanitizer.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("handle_abort=1"));
    }

    // The first run answered in the data folder beforehand (what its pages'
    // finish writes), so the program starts without a page.
    void AnswerFirstRun()
    {
        ASSERT_TRUE(QDir().mkpath(DataFolder()));
        ResetProgramState(DataFolder(), temp_.filePath(QStringLiteral("program")),
                          temp_.filePath(QStringLiteral("answers.conf")));
        LocateDataFolderFiles(DataFolder());
        DefTable def;
        ASSERT_TRUE(OpenDefDatabase(true, OpenModeReadWrite, kUseDef, def));
        const std::pair<qint32, qint32> answers[] = {{16, 1}, {29, 37532}, {30, 39054}, {50, 1}, {54, 39054}};
        for (const auto& [defId, value] : answers) {
            EXPECT_TRUE(SaveDefault(defId, value, def));
        }
        EXPECT_TRUE(SaveDefaultStr(17, QStringLiteral("English"), 0, def));
        SortDefDatabase(def);
        CloseDefDatabase(def);
        EXPECT_TRUE(db::CheckpointDatabases(DataFolder()));
    }

    QString ConfigFolder() const { return temp_.filePath(QStringLiteral("config/Orvantec")); }
    QString DataFolder() const { return temp_.filePath(QStringLiteral("share/Coinharbor")); }

    std::unique_ptr<QProcess> Launch()
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment_);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(COINHARBOR_EXECUTABLE), {});
        EXPECT_TRUE(process->waitForStarted(kProcessTimeoutMs));
        return process;
    }

    // Read from the file itself each time, past any cache, so a failure
    // shows exactly what the program had written.
    static bool RecordsView(const QString& registry)
    {
        QFile file(registry);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        bool inGroup = false;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.startsWith('[')) {
                inGroup = line == "[Coinharbor]";
            } else if (inGroup && line.startsWith("ViewType=")) {
                return true;
            }
        }
        return false;
    }

    // The start has shown its first screen once the view is recorded: woken
    // by each change of the configuration folder or file, checked again at
    // least every second, until the program has ended or the limit passed.
    bool WaitUntilStarted(QProcess& program)
    {
        const QString registry = ConfigFolder() + QStringLiteral("/Coinharbor.conf");
        QFileSystemWatcher watcher({ConfigFolder()});
        QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
        const QDeadlineTimer limit(kProcessTimeoutMs);
        for (;;) {
            if (RecordsView(registry)) {
                return true;
            }
            if (program.state() == QProcess::NotRunning) {
                ADD_FAILURE() << "the program ended before its first screen, code " << program.exitCode();
                return false;
            }
            if (limit.hasExpired()) {
                QFile file(registry);
                file.open(QIODevice::ReadOnly);
                ADD_FAILURE() << "no first screen within " << kProcessTimeoutMs / 1000 << " s; the registry holds:\n"
                              << file.readAll().toStdString();
                // The sanitizer prints where the program stands when it aborts.
                ::kill(pid_t(program.processId()), SIGABRT);
                program.waitForFinished(60000);
                return false;
            }
            watcher.addPath(registry);
            changed.wait(1000);
        }
    }

    QTemporaryDir temp_;
    QProcessEnvironment environment_;
};

}  // namespace

TEST_F(ExecutableTest, OneCopyPerUserEndsInOrderOnSigtermAndSurvivesSigkill)
{
    AnswerFirstRun();
    auto first = Launch();
    ASSERT_TRUE(WaitUntilStarted(*first));

    // A second copy hands over to the first and leaves.
    auto second = Launch();
    ASSERT_TRUE(second->waitForFinished(kProcessTimeoutMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    ::kill(pid_t(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(kProcessTimeoutMs));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    // Every journal was folded and every table opens on its own.
    const QStringList tables = QDir(DataFolder()).entryList({QStringLiteral("*.pdb")}, QDir::Files);
    EXPECT_TRUE(tables.contains(QStringLiteral("Actions.pdb")));
    EXPECT_EQ(QDir(DataFolder()).entryList({QStringLiteral("*.jnl")}, QDir::Files), QStringList());
    for (const QString& table : tables) {
        const db::Handle h = db::OpenDatabase(DataFolder() + QLatin1Char('/') + table.chopped(4), db::ModeRead);
        EXPECT_NE(h, 0) << table.toStdString();
        db::CloseDatabase(h);
    }

    // A copy killed outright blocks nobody.
    QSettings(ConfigFolder() + QStringLiteral("/Coinharbor.conf"), QSettings::IniFormat).remove(QStringLiteral("Coinharbor/ViewType"));
    auto killed = Launch();
    ASSERT_TRUE(WaitUntilStarted(*killed));
    ::kill(pid_t(killed->processId()), SIGKILL);
    ASSERT_TRUE(killed->waitForFinished(kProcessTimeoutMs));
    QSettings(ConfigFolder() + QStringLiteral("/Coinharbor.conf"), QSettings::IniFormat).remove(QStringLiteral("Coinharbor/ViewType"));
    auto next = Launch();
    ASSERT_TRUE(WaitUntilStarted(*next));
    ::kill(pid_t(next->processId()), SIGTERM);
    ASSERT_TRUE(next->waitForFinished(kProcessTimeoutMs));
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_EQ(next->exitStatus(), QProcess::NormalExit);
}
