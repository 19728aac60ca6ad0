// A set of table files put into a folder at once: the whole set or, after a
// failed step or a process killed on the way, the folder as it was.
#include "testenv.h"
#include "killed_child.h"

#include "datastore/set_replacement.h"
#include "datastore/table_catalogue.h"
#include "platform/tablestore/store_env.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace db = AFCoreDatabase;

using FolderBytes = QMap<QString, QByteArray>;

// Every file of the folder (hidden ones and subfolders' too) with its bytes.
FolderBytes BytesOf(const QString& folder)
{
    FolderBytes bytes;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(name));
        bytes[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<folder>");
    }
    return bytes;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The real file system, with the n-th rename failing.
class FailingRenameEnv : public db::PosixStoreEnv {
public:
    explicit FailingRenameEnv(int failAt) : failAt_(failAt) {}
    db::EnvStatus Rename(const std::string& from, const std::string& to) override
    {
        if (calls_++ == failAt_) {
            return EIO;
        }
        return db::PosixStoreEnv::Rename(from, to);
    }
    int calls_ = 0;

private:
    int failAt_;
};

class SetReplacementTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        folder_ = TempPath() + QStringLiteral("/data");
        incoming_ = TempPath() + QStringLiteral("/incoming");
        QDir().mkpath(folder_);
        QDir().mkpath(incoming_);
        // Accounts and Persons stand; Persons has a journal; Actions is new.
        Write(folder_ + QStringLiteral("/Accounts.pdb"), "old accounts");
        Write(folder_ + QStringLiteral("/Persons.pdb"), "old persons");
        Write(folder_ + QStringLiteral("/Persons.pdb.jnl"), "old journal");
        Write(folder_ + QStringLiteral("/Def.pdb"), "settings");
        for (const char* name : {"Accounts", "Persons", "Actions"}) {
            Write(incoming_ + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".pdb"),
                  QByteArray("new ") + name);
        }
        files_ = {{QStringLiteral("Accounts.pdb"), incoming_ + QStringLiteral("/Accounts.pdb")},
                  {QStringLiteral("Persons.pdb"), incoming_ + QStringLiteral("/Persons.pdb")},
                  {QStringLiteral("Actions.pdb"), incoming_ + QStringLiteral("/Actions.pdb")}};
        before_ = BytesOf(folder_);
        after_ = FolderBytes{{QStringLiteral("Accounts.pdb"), "new Accounts"},
                             {QStringLiteral("Persons.pdb"), "new Persons"},
                             {QStringLiteral("Actions.pdb"), "new Actions"},
                             {QStringLiteral("Def.pdb"), "settings"}};
    }
    void TearDown() override
    {
        SetReplacement().StepHook = nullptr;
        db::SetStoreEnv(nullptr);
        DataFolderTest::TearDown();
    }

    QString folder_;
    QString incoming_;
    QList<ReplacementFile> files_;
    FolderBytes before_;
    FolderBytes after_;
};

// The real file system without hard links (another file system, or one
// that has none): every file copied instead.
class NoLinksEnv : public db::PosixStoreEnv {
public:
    db::EnvStatus Link(const std::string&, const std::string&) override { return EXDEV; }
};

TEST_F(SetReplacementTest, TheWholeSetTakesThePlaceOfTheOld)
{
    NoLinksEnv noLinks;
    for (db::StoreEnv* env : {static_cast<db::StoreEnv*>(nullptr), static_cast<db::StoreEnv*>(&noLinks)}) {
        SCOPED_TRACE(env == nullptr ? "linked" : "copied");
        db::SetStoreEnv(env);
        QStringList failed;
        ASSERT_TRUE(ReplaceTableFiles(folder_, files_, failed));
        db::SetStoreEnv(nullptr);
        EXPECT_TRUE(failed.isEmpty());
        // The old journal went with its table: it would replay into the new one.
        EXPECT_EQ(BytesOf(folder_), after_);
        EXPECT_FALSE(RecoverInterruptedReplacement(folder_));
        // The old set again for the next round.
        for (const QString& name : QDir(folder_).entryList(QDir::Files)) {
            QFile::remove(folder_ + QLatin1Char('/') + name);
        }
        for (auto it = before_.cbegin(); it != before_.cend(); ++it) {
            Write(folder_ + QLatin1Char('/') + it.key(), it.value());
        }
    }
}

TEST_F(SetReplacementTest, AFailedStepPutsTheOldSetBack)
{
    // A source that cannot be read fails before anything moved.
    QList<ReplacementFile> missing = files_;
    missing[1].second = incoming_ + QStringLiteral("/gone.pdb");
    QStringList failed;
    EXPECT_FALSE(ReplaceTableFiles(folder_, missing, failed));
    EXPECT_EQ(failed, QStringList{QStringLiteral("Persons.pdb")});
    EXPECT_EQ(BytesOf(folder_), before_);
    // Each rename of the way failing in turn.
    for (int failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        FailingRenameEnv env(failAt);
        db::SetStoreEnv(&env);
        const bool replaced = ReplaceTableFiles(folder_, files_, failed);
        db::SetStoreEnv(nullptr);
        if (replaced) {
            EXPECT_EQ(BytesOf(folder_), after_);
            EXPECT_GT(failAt, 6);
            break;
        }
        EXPECT_FALSE(failed.isEmpty());
        EXPECT_EQ(BytesOf(folder_), before_);
    }
}

// Two entries naming one target, whatever their letter case: the second
// would take the first's new file for the old one. Refused before anything
// moves, both names said, with or without links.
TEST_F(SetReplacementTest, TwoEntriesForOneTargetAreRefusedBeforeAnythingMoves)
{
    Write(incoming_ + QStringLiteral("/accounts.pdb"), "new accounts, small letters");
    const struct {
        const char* secondTarget;
        const char* said;
    } cases[] = {
        {"accounts.pdb", "Accounts.pdb and accounts.pdb"},
        {"Accounts.pdb", "Accounts.pdb and Accounts.pdb"},
        {"ACCOUNTS.PDB", "Accounts.pdb and ACCOUNTS.PDB"},
    };
    NoLinksEnv noLinks;
    for (const auto& c : cases) {
        for (db::StoreEnv* env : {static_cast<db::StoreEnv*>(nullptr), static_cast<db::StoreEnv*>(&noLinks)}) {
            SCOPED_TRACE(std::string(c.secondTarget) + (env == nullptr ? " linked" : " copied"));
            QList<ReplacementFile> files = files_;
            files.append({QLatin1String(c.secondTarget), incoming_ + QStringLiteral("/accounts.pdb")});
            db::SetStoreEnv(env);
            QStringList failed;
            EXPECT_FALSE(ReplaceTableFiles(folder_, files, failed));
            db::SetStoreEnv(nullptr);
            EXPECT_EQ(failed, QStringList{QLatin1String(c.said)});
            EXPECT_EQ(BytesOf(folder_), before_);
        }
    }
    EXPECT_EQ(NamesOfOneFile({QStringLiteral("a.pdb"), QStringLiteral("B.pdb"), QStringLiteral("A.PDB"),
                              QStringLiteral("b.pdb"), QStringLiteral("c.pdb")}),
              (QStringList{QStringLiteral("a.pdb and A.PDB"), QStringLiteral("B.pdb and b.pdb")}));
}

// The process killed (SIGKILL) at each step, as a child of this test: the
// next start's recovery leaves the old set or the new one.
TEST_F(SetReplacementTest, AReplacementKilledAtAnyStepLeavesOneSet)
{
    std::vector<int> steps;
    {
        const QString trial = TempPath() + QStringLiteral("/trial");
        QDir().mkpath(trial);
        for (const QString& name : QDir(folder_).entryList(QDir::Files)) {
            QFile::copy(folder_ + QLatin1Char('/') + name, trial + QLatin1Char('/') + name);
        }
        SetReplacement().StepHook = [&](int step) { steps.push_back(step); };
        QStringList failed;
        ASSERT_TRUE(ReplaceTableFiles(trial, files_, failed));
        SetReplacement().StepHook = nullptr;
    }
    ASSERT_EQ(steps.back(), ReplaceStep::MarkerRemoved);
    for (std::size_t kill = 0; kill < steps.size(); ++kill) {
        SCOPED_TRACE(::testing::Message() << "killed at call " << kill << ", step " << steps[kill]);
        ASSERT_TRUE(KilledAtCall(
            kill, [](std::function<void(int)> hook) { SetReplacement().StepHook = std::move(hook); },
            [this] {
                QStringList failed;
                ReplaceTableFiles(folder_, files_, failed);
            }));
        // The next start: the data folder located, which recovers first.
        LocateDataFolderFiles(folder_);
        const FolderBytes now = BytesOf(folder_);
        if (steps[kill] == ReplaceStep::MarkerRemoved) {
            EXPECT_EQ(now, after_);
        } else {
            EXPECT_EQ(now, before_);
        }
        // Back to the old set for the next round.
        for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden)) {
            QFile::remove(folder_ + QLatin1Char('/') + name);
        }
        for (auto it = before_.cbegin(); it != before_.cend(); ++it) {
            Write(folder_ + QLatin1Char('/') + it.key(), it.value());
        }
    }
}

}  // namespace
