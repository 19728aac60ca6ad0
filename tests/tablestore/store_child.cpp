// The child side of the tests that need a second process: this test program
// run again with CH_STORE_CHILD set (store_test_util.h, SpawnChild). Skipped
// in a normal run.
#include "store_test_util.h"

#include "fault_env.h"

#include <QRandomGenerator>

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace storetest {
namespace {

QString Env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

void Report(const std::string& line)
{
    const std::string l = line + "\n";
    // One write per line: the parent reads whole lines or nothing.
    [[maybe_unused]] const ssize_t n = ::write(3, l.data(), l.size());
}

// Opens the table for writing and reports the result as the exit code:
// 0 when it opened, else 100 + the error code's magnitude.
[[noreturn]] void LockMode()
{
    const db::Handle h = db::OpenDatabase(Env("CH_STORE_PATH"), db::ModeReadWrite);
    if (h == 0) {
        std::_Exit(100 - db::LastOpenError());
    }
    db::CloseDatabase(h);
    std::_Exit(0);
}

// Opens for reading; the exit code is 10 + the record count (or 100 + error).
[[noreturn]] void ReadMode()
{
    const db::Handle h = db::OpenDatabase(Env("CH_STORE_PATH"), db::ModeRead);
    if (h == 0) {
        std::_Exit(100 - db::LastOpenError());
    }
    const int count = db::RecordCount(h);
    db::CloseDatabase(h);
    std::_Exit(10 + count);
}

QString RandomText(QRandomGenerator& rng)
{
    static const QString kLetters = QStringLiteral("abcXYZ\u00e9\u05e9\u0416\U0001F600");
    QString s;
    const int n = int(rng.bounded(12));
    for (int i = 0; i < n; ++i) {
        const int k = int(rng.bounded(kLetters.size()));
        if (kLetters[k].isHighSurrogate()) {
            s += kLetters.mid(k, 2);
        } else if (!kLetters[k].isLowSurrogate()) {
            s += kLetters[k];
        }
    }
    return s.isEmpty() ? QStringLiteral("-") : s;
}

// Commits adds, updates and deletes in a loop until killed. Before each
// commit it reports "B <op>", after it "D". Table "Key long,Val string,Num
// double" sorted by Num.
[[noreturn]] void CrashMode()
{
    const QString path = Env("CH_STORE_PATH");
    QRandomGenerator rng(Env("CH_STORE_SEED").toUInt());
    if (const qulonglong fold = Env("CH_STORE_FOLD").toULongLong(); fold > 0) {
        db::SetFoldThreshold(fold);
    }
    const int reopenEvery = Env("CH_STORE_REOPEN").toInt();
    db::Handle h = db::OpenDatabase(path, db::ModeReadWrite);
    if (h == 0) {
        std::_Exit(100 - db::LastOpenError());
    }
    std::vector<qint32> keys;
    qint32 nextKey = 1;
    for (bool ok = db::MoveFirst(h); ok; ok = db::MoveNext(h)) {
        const qint32 k = db::GetField(h, 0).value<qint32>();
        keys.push_back(k);
        nextKey = std::max(nextKey, k + 1);
    }
    for (int step = 1;; ++step) {
        const quint32 dice = rng.bounded(1000u);
        if (dice < 500 || keys.empty()) {
            const qint32 key = nextKey++;
            const QString val = RandomText(rng);
            const int num = int(rng.bounded(1000));
            Report("B A " + std::to_string(key) + " " + val.toStdString() + " " + std::to_string(num));
            db::AddNew(h);
            db::SetField(h, 0, key);
            db::SetField(h, 1, val);
            db::SetField(h, 2, num);
            if (!db::UpdateRecord(h)) {
                std::_Exit(3);
            }
            keys.push_back(key);
        } else if (dice < 800) {
            const qint32 key = keys[rng.bounded(quint32(keys.size()))];
            const QString val = RandomText(rng);
            const int num = int(rng.bounded(1000));
            Report("B U " + std::to_string(key) + " " + val.toStdString() + " " + std::to_string(num));
            if (!db::FindFirst(h, 0, key) || !db::EditRecord(h)) {
                std::_Exit(4);
            }
            db::SetField(h, 1, val);
            db::SetField(h, 2, num);
            if (!db::UpdateRecord(h)) {
                std::_Exit(5);
            }
        } else if (dice < 998) {
            const size_t i = rng.bounded(quint32(keys.size()));
            const qint32 key = keys[i];
            Report("B X " + std::to_string(key));
            if (!db::FindFirst(h, 0, key) || !db::DeleteRecord(h)) {
                std::_Exit(6);
            }
            keys.erase(keys.begin() + std::ptrdiff_t(i));
        } else {
            Report("B Z");
            if (!db::DeleteAllRecords(h)) {
                std::_Exit(7);
            }
            keys.clear();
        }
        Report("D");
        if (reopenEvery > 0 && step % reopenEvery == 0) {
            db::CloseDatabase(h);  // ends a save: the journal stays, synced
            h = db::OpenDatabase(path, db::ModeReadWrite);
            if (h == 0) {
                std::_Exit(8);
            }
        }
    }
}

// Runs ChangeAndMakeInAGroup on CH_STORE_PATH and kills itself (SIGKILL)
// at file-system call CH_STORE_KILL_AT; exit code 0 when the group ended
// first, 1 when it failed.
[[noreturn]] void GroupKillMode()
{
    FaultEnv env;
    const long long killAt = Env("CH_STORE_KILL_AT").toLongLong();
    env.onCall = [killAt](long long call) {
        if (call == killAt) {
            ::kill(::getpid(), SIGKILL);
        }
    };
    db::SetStoreEnv(&env);
    const bool ended = ChangeAndMakeInAGroup(Env("CH_STORE_PATH"));
    std::_Exit(ended ? 0 : 1);
}

}  // namespace

TEST(StoreChild, DISABLED_Main)
{
    const QString mode = Env("CH_STORE_CHILD");
    if (mode == QLatin1String("lock")) {
        LockMode();
    } else if (mode == QLatin1String("read")) {
        ReadMode();
    } else if (mode == QLatin1String("crash")) {
        CrashMode();
    } else if (mode == QLatin1String("group-kill")) {
        GroupKillMode();
    }
    GTEST_SKIP() << "only run as a child of the store's tests";
}

}  // namespace storetest
