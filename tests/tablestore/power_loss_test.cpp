// Power loss: the machine stops at any file-system call and the disk keeps
// only what power_loss_env.h says it may. Every table must still open, hold
// every save that ended and each commit group in all of its tables or none,
// also when a process killed earlier left its files unsynced.
#include "store_test_util.h"

#include "power_loss_env.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace storetest {
namespace {

// The files of a folder by name.
using Folder = std::map<std::string, std::string>;

// Through the store's own POSIX calls: quicker than streams under the
// sanitizers, and this test does it thousands of times.
std::string ReadWhole(const std::filesystem::path& file)
{
    db::ByteBuffer bytes;
    db::PosixStoreEnv().ReadFile(file.string(), uint64_t(1) << 32, bytes);
    return std::string(bytes.data(), bytes.size());
}

void WriteWhole(const std::filesystem::path& file, const std::string& bytes)
{
    std::unique_ptr<db::EnvFile> out;
    ASSERT_EQ(db::PosixStoreEnv().OpenForWrite(file.string(), db::StoreEnv::CreateTruncate, out), 0);
    ASSERT_EQ(out->WriteAt(0, bytes.data(), bytes.size()), 0);
}

// Draws of the power loss for each stop.
constexpr unsigned kDraws = 3;

// An environment in use until the scope ends, also when an assertion ends it.
class UseEnv {
public:
    explicit UseEnv(db::StoreEnv& env) { db::SetStoreEnv(&env); }
    ~UseEnv() { db::SetStoreEnv(nullptr); }
    UseEnv(const UseEnv&) = delete;
    UseEnv& operator=(const UseEnv&) = delete;
};

class StorePowerLoss : public StoreTest {
protected:
    void TearDown() override
    {
        db::SetStoreEnv(nullptr);
        StoreTest::TearDown();
    }
    std::filesystem::path Dir() const { return dir_.path().toStdString(); }
    Folder Files() const
    {
        Folder out;
        for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
            out[entry.path().filename().string()] = ReadWhole(entry.path());
        }
        return out;
    }
    // The folder holds exactly these files afterwards, and memory nothing.
    void PutBack(const Folder& files)
    {
        db::AbandonAllTablesForTest();
        const Folder now = Files();
        for (const auto& [name, bytes] : now) {
            if (files.count(name) == 0) {
                std::filesystem::remove(Dir() / name);
            }
        }
        for (const auto& [name, bytes] : files) {
            const auto it = now.find(name);
            if (it == now.end() || it->second != bytes) {
                WriteWhole(Dir() / name, bytes);
            }
        }
    }
    // One more save of T under env; after gets the table as it ended.
    void SaveAfterwards(db::StoreEnv& env, QStringList& after)
    {
        const UseEnv use(env);
        const db::Handle w = Open();
        ASSERT_NE(w, 0) << db::LastOpenError();
        Add(w, {100, "after"});
        after = Snapshot(w);
        db::CloseDatabase(w);
    }
    // The table as a process that has nothing of it in memory reads it.
    QStringList OnDisk(const QString& name)
    {
        db::AbandonAllTablesForTest();
        const db::Handle r = Open(db::ModeRead, name);
        if (r == 0) {
            return {QString("<does not open: %1>").arg(db::LastOpenError())};
        }
        const QStringList s = Snapshot(r);
        db::CloseDatabase(r);
        db::AbandonAllTablesForTest();
        return s;
    }
};

// --- saves of one table ----------------------------------------------------

constexpr int kSaves = 8;
constexpr int kCommitsPerSave = 4;

// Adds, an edit that moves its record, a deletion.
void SaveCommit(db::Handle h, int step)
{
    const qint32 count = db::RecordCount(h);
    switch (step % 4) {
    case 0:
    case 2:
        db::AddNew(h);
        db::SetField(h, 0, step * 7 % 19);
        db::SetField(h, 1, QString("add%1").arg(step));
        db::UpdateRecord(h);
        break;
    case 1:
        if (count > 0 && db::GoToRecordIndex(h, step % count) && db::EditRecord(h)) {
            db::SetField(h, 0, step * 5 % 19);
            db::SetField(h, 1, QString("edit%1").arg(step));
            db::UpdateRecord(h);
        }
        break;
    default:
        if (count > 0 && db::GoToRecordIndex(h, step * 3 % count)) {
            db::DeleteRecord(h);
        }
        break;
    }
}

struct SaveRun {
    QList<QStringList> states;  // the table at the start and after every commit
    qsizetype saved = 0;        // the state of the last save that ended before the stop
    bool stopped = false;
};

SaveRun SavesUntilStop(const QString& path, const QStringList& start, PowerLossEnv& env, long long n)
{
    SaveRun run;
    run.states = {start};
    env.crashAfter = n;
    const UseEnv use(env);
    for (int s = 0; s < kSaves; ++s) {
        const db::Handle h = db::OpenDatabase(path, db::ModeReadWrite);
        if (h == 0) {
            EXPECT_GT(env.calls, n) << "open refused with the machine running: " << db::LastOpenError();
            break;
        }
        for (int c = 0; c < kCommitsPerSave; ++c) {
            SaveCommit(h, s * kCommitsPerSave + c);
            run.states << Snapshot(h);
        }
        if (s % 3 == 2) {
            db::NextUniqueValue(h);  // written when the save ends, which may fold there
        }
        db::CloseDatabase(h);
        if (env.calls <= n) {
            run.saved = run.states.size() - 1;
        }
        if (s == kSaves / 2) {
            db::CheckpointDatabases();  // as at the program's end
        }
    }
    run.stopped = env.calls > n;
    return run;
}

TEST_F(StorePowerLoss, EverySaveThatEndedSurvivesAndTheTableAlwaysOpens)
{
    db::SetFoldThreshold(250);  // a fold every two saves or so
    {
        const db::Handle h = Create(kPair);
        ASSERT_TRUE(db::SortTable(h, "Key"));
        for (int i = 0; i < 6; ++i) {
            Add(h, {i * 3, QString("r%1").arg(i)});
        }
        db::CloseDatabase(h);
        ASSERT_TRUE(db::CheckpointDatabases());
    }
    const QStringList start = OnDisk("T");
    const Folder seed = Files();
    int stops = 0;
    int costly = 0;  // power losses that took commits a kill would have kept
    for (long long n = 0;; ++n) {
        SCOPED_TRACE(testing::Message() << "stopped after " << n << " calls");
        PutBack(seed);
        PowerLossEnv env;
        const SaveRun run = SavesUntilStop(Path(), start, env, n);
        db::AbandonAllTablesForTest();
        ASSERT_EQ(env.ModelMismatch(), "");
        const Folder stopped = Files();
        // A killed process loses no commit that returned.
        ASSERT_EQ(OnDisk("T"), run.states.last()) << env.trace;

        for (unsigned draw = 0; draw < kDraws; ++draw) {
            PutBack(stopped);
            std::mt19937 rng(unsigned(n) * kDraws + draw);
            const std::string kept = env.PowerLoss(rng);
            const QStringList disk = OnDisk("T");
            const qsizetype at = run.states.indexOf(disk, run.saved);
            ASSERT_GE(at, 0) << "draw " << draw << ", kept " << kept << "\nthe table: "
                             << disk.join(", ").toStdString() << "\nits state " << run.states.indexOf(disk)
                             << ", the last save that ended " << run.saved << " of " << run.states.size()
                             << "\n" << env.trace;
            costly += disk != run.states.last();

            // The table takes the next save as any other (what a machine
            // finds after the power came back is all on disk). One draw per
            // stop is enough, a different one each time.
            if (draw == n % kDraws) {
                PowerLossEnv fresh;
                QStringList after;
                ASSERT_NO_FATAL_FAILURE(SaveAfterwards(fresh, after));
                EXPECT_EQ(after.size(), disk.size() + 1);
                ASSERT_EQ(OnDisk("T"), after) << "draw " << draw << ", kept " << kept;
            }
        }

        // The machine runs on after the kill: the next process's save is safe
        // when it ends, also on files the killed one left unsynced.
        PutBack(stopped);
        env.crashAfter = -1;
        QStringList restarted;
        ASSERT_NO_FATAL_FAILURE(SaveAfterwards(env, restarted));
        db::AbandonAllTablesForTest();
        const Folder saved = Files();
        for (unsigned draw = 0; draw < kDraws; ++draw) {
            PutBack(saved);
            std::mt19937 rng(unsigned(n) * kDraws + draw);
            const std::string kept = env.PowerLoss(rng);
            ASSERT_EQ(OnDisk("T"), restarted) << "after a restart, draw " << draw << ", kept " << kept << "\n"
                                              << env.trace;
        }
        if (!run.stopped) {
            EXPECT_EQ(run.saved, kSaves * kCommitsPerSave);
            break;
        }
        ++stops;
    }
    EXPECT_GT(stops, kSaves * 10);
    EXPECT_GT(costly, stops / 4);
}

// --- commit groups over three tables ----------------------------------------

const std::array<QString, 3> kTables = {QStringLiteral("Card"), QStringLiteral("Bank"), QStringLiteral("Card2")};
using Tables = std::array<QStringList, 3>;
constexpr int kGroups = 4;

struct GroupRun {
    // The tables at the start and after each group (the last one may be the
    // group that was being written when the machine stopped).
    QList<Tables> states;
    int returned = 0;  // groups whose end reported success
    int ended = 0;     // those that ended before the stop
    bool stopped = false;
};

GroupRun GroupsUntilStop(const std::array<QString, 3>& paths, const Tables& start, PowerLossEnv& env,
                         long long n)
{
    GroupRun run;
    run.states = {start};
    env.crashAfter = n;
    const UseEnv use(env);
    std::array<db::Handle, 3> h{};
    bool open = true;
    for (size_t t = 0; t < h.size(); ++t) {
        h[t] = db::OpenDatabase(paths[t], db::ModeReadWrite);
        open = open && h[t] != 0;
    }
    EXPECT_TRUE(open || env.calls > n) << "open refused with the machine running";
    for (int g = 0; open && g < kGroups; ++g) {
        db::BeginCommitGroup();
        Tables attempted;
        for (size_t t = 0; t < h.size(); ++t) {
            for (int i = 0; i < 2; ++i) {
                db::AddNew(h[t]);
                db::SetField(h[t], 0, g * 10 + i * 3 + int(t));
                db::SetField(h[t], 1, QString("%1 g%2 i%3").arg(kTables[t]).arg(g).arg(i));
                db::UpdateRecord(h[t]);
            }
            if (db::GoToRecordIndex(h[t], g % db::RecordCount(h[t])) && db::EditRecord(h[t])) {
                db::SetField(h[t], 1, QString("edited in g%1").arg(g));
                db::UpdateRecord(h[t]);
            }
            attempted[t] = Snapshot(h[t]);
        }
        if (g == 2) {
            db::CloseDatabase(h[2]);  // its last writer leaves within the group
        }
        run.states << attempted;
        if (!db::EndCommitGroup()) {
            break;
        }
        run.returned = g + 1;
        if (env.calls <= n) {
            run.ended = g + 1;
        }
        if (g == 2 && (h[2] = db::OpenDatabase(paths[2], db::ModeReadWrite)) == 0) {
            EXPECT_GT(env.calls, n) << "open refused with the machine running";
            break;
        }
    }
    for (const db::Handle handle : h) {
        db::CloseDatabase(handle);
    }
    run.stopped = env.calls > n;
    return run;
}

TEST_F(StorePowerLoss, EachGroupIsInAllItsTablesOrInNone)
{
    db::SetFoldThreshold(200);  // tables fold after some of the groups
    std::array<QString, 3> paths;
    Tables start;
    for (size_t t = 0; t < kTables.size(); ++t) {
        paths[t] = Path(kTables[t]);
        const db::Handle h = Create(kPair, kTables[t]);
        if (t != 1) {  // Bank keeps the order of addition
            ASSERT_TRUE(db::SortTable(h, t == 0 ? "Key" : "Name"));
        }
        for (int i = 0; i < 4; ++i) {
            Add(h, {i * 5 + int(t), QString("%1 r%2").arg(kTables[t]).arg(i)});
        }
        db::CloseDatabase(h);
    }
    ASSERT_TRUE(db::CheckpointDatabases());
    for (size_t t = 0; t < kTables.size(); ++t) {
        start[t] = OnDisk(kTables[t]);
    }
    const Folder seed = Files();

    // The group every table is at, or -1; which one each is at goes to where.
    const auto commonGroup = [this](const GroupRun& run, std::string& where) {
        Tables disk;
        for (size_t t = 0; t < kTables.size(); ++t) {
            disk[t] = OnDisk(kTables[t]);
        }
        int common = -1;
        where.clear();
        for (size_t t = 0; t < kTables.size(); ++t) {
            int at = -1;
            for (int k = 0; k < run.states.size(); ++k) {
                at = run.states[k][t] == disk[t] ? k : at;
            }
            where += kTables[t].toStdString() + " at " + std::to_string(at) + "; ";
            if (at < 0) {
                where += disk[t].join(", ").toStdString() + "; ";
            }
            common = t == 0 || common == at ? at : -1;
        }
        return common;
    };
    // The tables take the next group under env as any other; expected gets
    // them as it ended.
    const auto groupAfterwards = [this](db::StoreEnv& env, Tables& expected) {
        {
            const UseEnv use(env);
            std::array<db::Handle, 3> h{};
            for (size_t t = 0; t < h.size(); ++t) {
                h[t] = Open(db::ModeReadWrite, kTables[t]);
                ASSERT_NE(h[t], 0) << db::LastOpenError();
            }
            db::BeginCommitGroup();
            for (size_t t = 0; t < h.size(); ++t) {
                Add(h[t], {1000, "after"});
            }
            ASSERT_TRUE(db::EndCommitGroup());
            for (size_t t = 0; t < h.size(); ++t) {
                expected[t] = Snapshot(h[t]);
                db::CloseDatabase(h[t]);
            }
        }
        for (size_t t = 0; t < kTables.size(); ++t) {
            EXPECT_EQ(OnDisk(kTables[t]), expected[t]) << kTables[t].toStdString();
        }
    };

    int stops = 0;
    int costly = 0;  // power losses that took a group a kill would have kept
    for (long long n = 0;; ++n) {
        SCOPED_TRACE(testing::Message() << "stopped after " << n << " calls");
        PutBack(seed);
        PowerLossEnv env;
        const GroupRun run = GroupsUntilStop(paths, start, env, n);
        db::AbandonAllTablesForTest();
        ASSERT_EQ(env.ModelMismatch(), "");
        const Folder stopped = Files();

        // Killed: the files as the stop left them.
        std::string where;
        const int killed = commonGroup(run, where);
        ASSERT_GE(killed, run.returned) << where << "\n" << env.trace;

        for (unsigned draw = 0; draw < kDraws; ++draw) {
            PutBack(stopped);
            std::mt19937 rng(unsigned(n) * kDraws + draw);
            const std::string kept = env.PowerLoss(rng);
            const int k = commonGroup(run, where);
            ASSERT_GE(k, run.ended) << "draw " << draw << ", kept " << kept << "\n"
                                    << where << "\n" << env.trace;
            costly += k < killed;
            if (draw == n % kDraws) {  // as for the saves
                PowerLossEnv fresh;
                Tables after;
                ASSERT_NO_FATAL_FAILURE(groupAfterwards(fresh, after)) << "draw " << draw << ", kept " << kept;
            }
        }

        // The machine runs on after the kill: the next process's group is safe
        // when it ends, also on files the killed one left unsynced.
        PutBack(stopped);
        env.crashAfter = -1;
        Tables restarted;
        ASSERT_NO_FATAL_FAILURE(groupAfterwards(env, restarted));
        const Folder saved = Files();
        for (unsigned draw = 0; draw < kDraws; ++draw) {
            PutBack(saved);
            std::mt19937 rng(unsigned(n) * kDraws + draw);
            const std::string kept = env.PowerLoss(rng);
            for (size_t t = 0; t < kTables.size(); ++t) {
                ASSERT_EQ(OnDisk(kTables[t]), restarted[t])
                    << kTables[t].toStdString() << " after a restart, draw " << draw << ", kept " << kept << "\n"
                    << env.trace;
            }
        }
        if (!run.stopped) {
            EXPECT_EQ(run.ended, kGroups);
            break;
        }
        ++stops;
    }
    EXPECT_GT(stops, kGroups * 10);
    EXPECT_GT(costly, 0);
}

}  // namespace
}  // namespace storetest
