// The program ended in the middle of a save: a child process runs the OK
// and ends itself at one file-system call that changes something (a write
// torn in half), for every such call of the save in turn. The folder opened
// again holds the data as before the save or as after it, never a mix.
#include "save_fixture.h"

#include "detail/detail_child_lines.h"

#include "money/account_tables_cache.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace save_test;

namespace {

// The real file system, with the process ended at its endAt-th call that
// changes a file or a name (1 the first; 0 never). Counts those calls.
class EndingEnv : public db::StoreEnv {
public:
    using Status = db::EnvStatus;

    long long endAt = 0;
    long long changes = 0;

    Status ReadFile(const std::string& path, uint64_t maxSize, db::ByteBuffer& out,
                    const ReadObserver& observer = nullptr) override
    {
        return real_.ReadFile(path, maxSize, out, observer);
    }
    Status ReadAt(const std::string& path, uint64_t offset, size_t size, char* out) override
    {
        return real_.ReadAt(path, offset, size, out);
    }
    Status Stat(const std::string& path, db::EnvFileStamp& stamp) override { return real_.Stat(path, stamp); }
    Status OpenForWrite(const std::string& path, CreateMode mode, std::unique_ptr<db::EnvFile>& file) override
    {
        Change();
        std::unique_ptr<db::EnvFile> inner;
        const Status e = real_.OpenForWrite(path, mode, inner);
        if (e == 0) {
            file = std::make_unique<File>(*this, std::move(inner));
        }
        return e;
    }
    Status Rename(const std::string& from, const std::string& to) override
    {
        Change();
        return real_.Rename(from, to);
    }
    Status RenameNoReplace(const std::string& from, const std::string& to) override
    {
        Change();
        return real_.RenameNoReplace(from, to);
    }
    Status Remove(const std::string& path) override
    {
        Change();
        return real_.Remove(path);
    }
    Status SyncFolder(const std::string& folder) override
    {
        Change();
        return real_.SyncFolder(folder);
    }
    Status Lock(const std::string& path, std::unique_ptr<db::EnvLock>& lock) override
    {
        return real_.Lock(path, lock);
    }
    Status RealFolder(const std::string& folder, std::string& out) override
    {
        return real_.RealFolder(folder, out);
    }
    uint32_t Random() override { return real_.Random(); }

private:
    class File : public db::EnvFile {
    public:
        File(EndingEnv& env, std::unique_ptr<db::EnvFile> inner) : env_(env), inner_(std::move(inner)) {}
        Status WriteAt(uint64_t offset, const char* data, size_t size) override
        {
            env_.Change([&] { inner_->WriteAt(offset, data, size / 2); });
            return inner_->WriteAt(offset, data, size);
        }
        Status Truncate(uint64_t size) override
        {
            env_.Change();
            return inner_->Truncate(size);
        }
        Status Sync() override
        {
            env_.Change();
            return inner_->Sync();
        }

    private:
        EndingEnv& env_;
        std::unique_ptr<db::EnvFile> inner_;
    };

    void Change(const std::function<void()>& lastWords = {})
    {
        if (++changes == endAt) {
            if (lastWords) {
                lastWords();
            }
            _exit(0);
        }
    }

    db::PosixStoreEnv real_;
};

using FolderBytes = std::map<QString, QByteArray>;

// What the tests compare of an action: everything but its record number.
using ActionKey = std::tuple<qint32, qint32, double, double, quint8, qint16, double>;

std::vector<ActionKey> ActionKeys(const std::vector<ActionRecord>& actions)
{
    std::vector<ActionKey> out;
    for (const ActionRecord& a : actions) {
        out.emplace_back(a.ActionID, a.AccountID, a.ActionTime, a.Amount, a.SpecialID, a.NumPayments,
                         a.FirstPayment);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool SameData(const Folder& x, const Folder& y)
{
    return ActionKeys(x.actions) == ActionKeys(y.actions) && x.lines == y.lines && x.sums == y.sums &&
           x.payments == y.payments;
}

class SaveCrashTest : public SaveTest {
protected:
    static QString DataFolder() { return DataStore().DataFolder; }

    // Every table closed the way an ended process leaves them.
    static void DropTables()
    {
        CloseAccountTables();
        db::AbandonAllTablesForTest();
        Money().PaymentsTableHandle = 0;
    }

    static FolderBytes ReadFolder()
    {
        FolderBytes out;
        const QDir dir(DataFolder());
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) {
                out[name] = f.readAll();
            }
        }
        return out;
    }

    static void WriteFolder(const FolderBytes& bytes)
    {
        QDir dir(DataFolder());
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (!bytes.contains(name)) {
                dir.remove(name);
            }
        }
        for (const auto& [name, data] : bytes) {
            QFile f(dir.filePath(name));
            // Most files are the shipped ones, never touched: read, not written.
            if (f.open(QIODevice::ReadOnly) && f.readAll() == data) {
                continue;
            }
            f.close();
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(data), data.size());
        }
    }

    // The folder as the program's opening finds it: what an edit cut short
    // left in the line tables undone.
    static Folder Reopened()
    {
        DropTables();
        RollbackLeftoverWorkCopies();
        return Picture();
    }

    // Runs the save in a child that ends at the save's endAt-th change (0:
    // runs it through; changes receives their number); the child's exit
    // status: 0 ended there, 1 ran through.
    int SaveInChild(const std::function<void()>& openWindow, long long endAt, long long* changes = nullptr)
    {
        const QString countFile = TempPath() + QStringLiteral("/changes");
        const pid_t child = fork();
        if (child == 0) {
            // In place before any table opens: a table keeps the
            // environment it was opened with.
            EndingEnv env;
            db::SetStoreEnv(&env);
            long long before = 0;
            try {
                openWindow();
                before = env.changes;
                env.endAt = endAt > 0 ? before + endAt : 0;
                AFButtonDetailedOK_Click();
            } catch (...) {
                _exit(3);
            }
            QFile f(countFile);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                f.write(QByteArray::number(env.changes - before));
                f.close();
            }
            _exit(1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            return -1;
        }
        if (changes) {
            QFile f(countFile);
            *changes = f.open(QIODevice::ReadOnly) ? f.readAll().toLongLong() : 0;
        }
        return WEXITSTATUS(status);
    }

    // The save ended at each of its changes in turn, from the same folder.
    void EndAtEveryChange(const std::function<void()>& openWindow)
    {
        const Folder before = Picture();
        DropTables();
        const FolderBytes start = ReadFolder();

        long long changes = 0;
        ASSERT_EQ(SaveInChild(openWindow, 0, &changes), 1) << "the save ran through";
        ASSERT_GT(changes, 0);
        const Folder after = Reopened();
        ASSERT_FALSE(SameData(before, after)) << "the save changed nothing";
        ExpectConsistent();

        int asBefore = 0;
        for (long long end = 1; end <= changes; ++end) {
            SCOPED_TRACE(::testing::Message() << "ended at change " << end << " of " << changes);
            DropTables();
            WriteFolder(start);
            ASSERT_EQ(SaveInChild(openWindow, end), 0) << "the save did not reach that change";
            const Folder now = Reopened();
            for (const ActionRecord& a : now.actions) {
                EXPECT_NE(a.ActionID, 0) << "an action without its ID";
            }
            for (const Line& l : now.lines) {
                EXPECT_EQ(l.workEria, WorkEria::Committed) << "a work copy left";
            }
            const bool whole = SameData(now, after);
            EXPECT_TRUE(whole || SameData(now, before)) << "the folder holds a part of the save";
            asBefore += whole ? 0 : 1;
            ExpectConsistent();
            if (HasFailure()) {
                return;
            }
        }
        EXPECT_GT(asBefore, 0) << "no end fell before the save's group was written";
        DropTables();
        WriteFolder(start);
    }
};

TEST_F(SaveCrashTest, AnEditedCardInstalmentActionEndedAtAnyChangeIsWholeOrNotThere)
{
    OpenNew(Purchase(kCard, D(2026, 3, 14), -1200, 12), {{1002, -800}, {1004, -400}});
    AFButtonDetailedOK_Click();
    ASSERT_EQ(Actions().size(), 1u);
    const qint32 id = Actions()[0].ActionID;

    EndAtEveryChange([&] { OpenEditMovingEverything(id); });
}

TEST_F(SaveCrashTest, ANewTransferEndedAtAnyChangeHasBothLegsOrNone)
{
    OpenNew(Purchase(kBank, D(2026, 3, 14), -300, 1), {{1002, -300}});
    AFButtonDetailedOK_Click();
    ASSERT_EQ(Actions().size(), 1u);

    EndAtEveryChange([&] {
        OpenNew(Purchase(kBank, D(2026, 4, 6), 100, 1), {}, 2);
        Fld(12).Code = kCash;
        Fld(14).Code = 1;
        DetailState().TransferTargetType = 3;
    });
}

}  // namespace
