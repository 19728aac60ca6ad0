// The program started on a household's data folder with one file damaged:
// missing, empty, cut, bytes flipped in its header or body, another table's
// file in its place, a garbage or foreign journal beside it, read only, or
// the whole folder read only. Each case runs the program in a child process
// (this test program again, offscreen) and checks that it neither crashes
// nor hangs, names the damaged table, shows no balance other than the
// undamaged folder's as fact, and changes no undamaged file.
//
// The suite runs a seeded sample; CH_DAMAGE_TRIAL=full runs every table with
// every damage and prints the table of cases (CH_DAMAGE_SHARD=i/n runs the
// i-th of n shards of it, CH_DAMAGE_SEED another seed, CH_DAMAGE_ONLY=name
// only the cases of that table).
#include "program_fixture.h"

#include "file_permissions.h"
#include "household_folder.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "money/balance_cache.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/messagebox.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "language/language_state.h"
#include "wiring/layer_wiring.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <unistd.h>

namespace db = AFCoreDatabase;

namespace {

// Plays two roles in one test binary. DamageTrial, the parent, writes a household once, starts the
// program on it twice to learn its normal balances and writes, then copies the folder for each
// case, damages the copy, runs the child and judges the outcome. DamageChild, the child, takes its
// orders from CH_DAMAGE_ environment variables, starts the program and prints tab-separated lines,
// which Run parses into a RunResult. The two sides are joined only by those variables, the line
// format and the files on disk, so a change on one side needs its match on the other.
constexpr int kAccounts = 5;
constexpr int kPayments = 2500;
// The undamaged folder and each case are asked for balances on this same day, so that the figures
// can be compared.
constexpr double kBalanceDate = 46400;  // 2027-01-12
// Three minutes for one child; after that Run kills it and reports a hang.
constexpr int kChildTimeoutMs = 180000;

// Keeps a text on one output line. Backslashes are doubled first; in the other order the backslash
// of a fresh \n would be doubled too. The parent does not undo this, so its message texts hold \n
// as two characters.
QString Escape(QString text)
{
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

// --- the child ------------------------------------------------------------

class DamageChild : public StartedProgramTest {
protected:
    // Skips before the program fixture is set up. The program itself is started in the test body,
    // once the message handler is in place.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("CH_DAMAGE_FOLDER")) {
            GTEST_SKIP() << "only run as a child of the damage trial";
        }
        ProgramTest::SetUp();
    }
    void InstallLayers() override { InstallProgramLayers(); }
};

// The DISABLED_ prefix keeps gtest from running this in an ordinary run; Run asks for it by name
// and with the flag for disabled tests.
TEST_F(DamageChild, DISABLED_Main)
{
    const QString folder = qEnvironmentVariable("CH_DAMAGE_FOLDER");
    const bool yes = qEnvironmentVariable("CH_DAMAGE_ANSWER") == QLatin1String("yes");
    // The program learns its data folder from this registry value, so it is set before the start.
    SetRegistryValue(QStringLiteral("Folder1"), QStringLiteral("&1 ") + folder);
    QStringList shown;
    const QString pictures = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
    // Answers each box at once, since nobody is there to click: Yes or No as the parent ordered,
    // OK for other boxes. The texts are kept in the order shown and printed after the start.
    platform::SetMsgBoxHandler([&](const platform::MsgBoxRequest& request) {
        shown << request.text;
        if (!pictures.isEmpty()) {
            // The box as the program's own dialog draws it.
            QMessageBox box(QMessageBox::NoIcon, request.caption, request.text);
            box.setStandardButtons(request.buttons == platform::MbYesNo ? QMessageBox::Yes | QMessageBox::No
                                                                        : QMessageBox::Ok);
            box.show();  // laid out as exec would
            QDir().mkpath(pictures);
            box.grab().save(pictures + QStringLiteral("/damage-message-%1.png").arg(shown.size()));
            box.hide();
        }
        if (request.buttons == platform::MbYesNo) {
            return int(yes ? platform::IdYes : platform::IdNo);
        }
        return int(platform::IdOk);
    });
    QTextStream out(stdout);
    const bool started = StartAndSettle();
    // Printed before the check for an ended program, so the parent gets the messages of a refused
    // start as well.
    for (const QString& text : shown) {
        out << "msg\t" << Escape(text) << '\n';
    }
    if (programEnded_) {
        out << "ended\t" << exitCode_ << '\n';
        out.flush();
        return;
    }
    // Without a main window the stage is reported as 0.
    out << "stage\t" << (MainWindow() != nullptr ? Window().StartupStage : 0.0f) << '\n';
    // The backup made before a rebuild holds the damaged file as it was.
    const QString damaged = qEnvironmentVariable("CH_DAMAGE_TABLE") + QStringLiteral(".pdb");
    QDirIterator backups(ProgramFolder() + QStringLiteral("/Backup"), {damaged}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (backups.hasNext()) {
        QFile copy(backups.next());
        copy.open(QIODevice::ReadOnly);
        // The parent compares this checksum with the one it took of the damaged file before the
        // run.
        out << "backup\t" << QCryptographicHash::hash(copy.readAll(), QCryptographicHash::Sha256).toHex() << '\n';
    }
    // A start that stopped earlier prints no balance lines, and the parent then has no balances to
    // compare for this case.
    if (started && MainWindow() != nullptr && Window().StartupStage == 11.0f) {
        // Balances cached during the start are dropped, so that the figures below are found anew.
        ForgetCachedBalances();
        for (const QString& id : qEnvironmentVariable("CH_DAMAGE_ACCOUNTS").split(QLatin1Char(','))) {
            double balance = 0;
            // The known flag travels with the amount, because an unknown balance still prints a
            // number that must not be taken for a result.
            const bool known = CachedFindBalance(kBalanceDate, id.toInt(), balance);
            out << "balance\t" << id << '\t' << (known ? 1 : 0) << '\t' << QString::number(balance, 'f', 2) << '\n';
            ListPage().PaymentsAccount = id.toInt();
            // Emptied for each account, so that a text found after Show comes from this account's
            // screen and not from the one before.
            MessagePanel().MessageText.clear();
            // Showing the screen can end the program, which arrives here as an exception. It is
            // reported as an end, so the parent does not count the exit code as a crash.
            try {
                Show(ScreenType::Payments);
            } catch (const ProgramEnded& ended) {
                out << "ended\t" << ended.exitCode << '\n';
                out.flush();
                return;
            }
            out << "panel\t" << id << '\t' << Escape(MessagePanel().MessageText) << '\n';
            if (!MessagePanel().MessageText.isEmpty() && qEnvironmentVariableIsSet("COINHARBOR_KEEP_PNG")) {
                SaveWindowPicture(QStringLiteral("damaged-payments-%1.png").arg(id));
            }
        }
    }
    // Flushed before the window goes, so that the report reaches the parent even if closing fails.
    out.flush();
    DestroyMainWindow();
}

// --- the parent -----------------------------------------------------------

enum class Damage { Missing, Empty, Cut, FlipHeader, FlipBody, OtherTable, GarbageJournal, ForeignJournal, ReadOnlyFile, ReadOnlyFolder };

// Without a default label the compiler can warn when a new kind of damage has no name here.
const char* DamageName(Damage d)
{
    switch (d) {
    case Damage::Missing: return "missing";
    case Damage::Empty: return "empty";
    case Damage::Cut: return "cut";
    case Damage::FlipHeader: return "flip-header";
    case Damage::FlipBody: return "flip-body";
    case Damage::OtherTable: return "other-table";
    case Damage::GarbageJournal: return "garbage-journal";
    case Damage::ForeignJournal: return "foreign-journal";
    case Damage::ReadOnlyFile: return "read-only-file";
    case Damage::ReadOnlyFolder: return "read-only-folder";
    }
    return "?";
}

// One trial. An empty table name stands for damage to the whole folder.
struct Case {
    QString table;  // file name without ".pdb"
    Damage damage;
    qint64 offset = 0;  // cut length or flipped byte
    QString other;      // the table whose file or journal is put in place
    // The child's answer to Yes/No boxes. With Yes the tables may be rebuilt, so RunCase applies
    // other rules.
    bool answerYes = false;
};

// What the parent learned from one child. The defaults describe a child that did not finish.
struct RunResult {
    bool finished = false;
    bool crashed = false;
    int exitCode = 0;
    QStringList messages;
    std::map<QString, std::pair<bool, QString>> balances;  // account: known, value
    std::map<QString, QString> panels;
    // The program ended itself, which excuses an exit code other than 0.
    bool ended = false;
    QString stage;
    QStringList backups;  // checksums of the damaged file's backup copies
    QString errors;
};

// An unreadable file gives "none", which cannot equal a hex digest, so it differs from each
// readable state of the file.
QByteArray Sha(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArrayLiteral("none");
    }
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// Keys are full file names, such as "P3.pdb" and "P3.pdb.jnl"; a journal that appears or goes is
// thus an entry of its own.
std::map<QString, QByteArray> Hashes(const QString& folder)
{
    std::map<QString, QByteArray> hashes;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.pdb"), QStringLiteral("*.jnl")}, QDir::Files)) {
        hashes[name] = Sha(folder + QLatin1Char('/') + name);
    }
    return hashes;
}

// When each table and journal was last written, to the millisecond.
std::map<QString, qint64> Times(const QString& folder)
{
    // Shows a file rewritten with the same bytes, which its checksum cannot.
    std::map<QString, qint64> times;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList({QStringLiteral("*.pdb"), QStringLiteral("*.jnl")}, QDir::Files)) {
        times[info.fileName()] = info.lastModified().toMSecsSinceEpoch();
    }
    return times;
}

// Copies the top level only, hidden files included. QFile::copy does not overwrite, so the target
// has to be a new folder.
void CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    }
}

class DamageTrial : public ::testing::Test {
protected:
    // Runs once for the suite. The order matters: accounts_ must be filled before the first Run,
    // which passes it to the child, and the household must have been started before its hashes,
    // times and record counts are taken.
    static void SetUpTestSuite()
    {
        root_ = new QTemporaryDir();
        // QTemporaryDir makes its folder for the owner alone. Each hex digit covers one class of
        // user, so 0x7777 opens it to all of them.
        QFile::setPermissions(root_->path(), QFileDevice::Permissions(0x7777));
        household_ = root_->filePath(QStringLiteral("household"));
        QDir().mkpath(household_);
        bool ok = false;
        const bench::HouseholdFolder h = bench::WriteHouseholdDataFolder(kAccounts, kPayments, household_, ok, 39);
        ASSERT_TRUE(ok);
        for (const auto& account : h.ledger.accounts) {
            accounts_ << QString::number(account.id);
        }
        // The household as a user has it, started before: the first start
        // settles the settings the generator leaves out (the periods).
        baseline_ = Run(household_, false, false);
        // A start after the first changes no setting, so it writes no file.
        const auto started = Hashes(household_);
        // Taken together with the checksums, just before the second start, so that whatever
        // differs afterwards was written by that start.
        const auto startedTimes = Times(household_);
        Run(household_, false, false);
        const auto times = Times(household_);
        for (const auto& [name, hash] : Hashes(household_)) {
            const auto was = started.find(name);
            // New, changed and merely rewritten files all count as written.
            if (was == started.end() || was->second != hash || startedTimes.at(name) != times.at(name)) {
                writtenEveryStart_.insert(name);
            }
            // The contents after the second start are a second accepted state for an undamaged
            // file in RunCase.
            startedHashes_[name] = hash;
        }
        // The rates tables the schedule's rate requests fill (the household's
        // source stands for 0).
        const db::Handle sync = db::OpenDatabase(household_ + QStringLiteral("/Sync"), db::ModeRead);
        for (bool on = sync != 0 && db::MoveFirst(sync); on; on = db::MoveNext(sync)) {
            SyncRecord r;
            // Only a request that has succeeded at least once counts, since only then should its
            // rates table exist.
            if (ReadRecordInto(sync, r) && r.SyncType == SiteRequestType::FinanceBase + 1 && r.LastSyncOK > 0) {
                scheduledRates_.insert(RatesTableName(r.Code1, r.Code2, r.Code3 != 0 ? r.Code3 : bench::kHouseholdRateSource));
            }
        }
        db::CloseDatabase(sync);
        // Records of every table, to tell a lost table from an empty one.
        for (const QString& name : QDir(household_).entryList({QStringLiteral("*.pdb")}, QDir::Files)) {
            const db::Handle handle = db::OpenDatabase(household_ + QLatin1Char('/') + name.chopped(4), db::ModeRead);
            // -1 marks a table that did not open; RunCase treats only 0 as a table with nothing to
            // lose.
            records_[name.chopped(4)] = handle != 0 ? db::RecordCount(handle) : -1;
            db::CloseDatabase(handle);
        }
    }

    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the household and whatever case folders are
        // left.
        delete root_;
        root_ = nullptr;
    }

    // Starts one child on the folder and waits for its end. obeyModes makes file modes count even
    // when the trial runs as root, and table tells the child which file to look for among the
    // backups. If the child does not finish, finished stays false and errors says why.
    static RunResult Run(const QString& folder, bool yes, bool obeyModes, const QString& table = QString())
    {
        RunResult r;
        char exe[4096];
        // The link leads to the running test binary. readlink adds no terminator, so one byte is
        // kept back for it.
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) {
            r.errors = QStringLiteral("no exe");
            return r;
        }
        exe[n] = '\0';
        QProcess child;
        // The child inherits the other variables too, such as the one that asks for pictures.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CH_DAMAGE_FOLDER"), folder);
        env.insert(QStringLiteral("CH_DAMAGE_ANSWER"), yes ? QStringLiteral("yes") : QStringLiteral("no"));
        env.insert(QStringLiteral("CH_DAMAGE_ACCOUNTS"), accounts_.join(QLatin1Char(',')));
        env.insert(QStringLiteral("CH_DAMAGE_TABLE"), table);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Puts the child's temporary files under root_, where they go with the suite.
        env.insert(QStringLiteral("TMPDIR"), root_->path());
        child.setProcessEnvironment(env);
        // The modifier runs in the forked child before the test binary is loaded, so the parent
        // keeps its own rights.
        if (obeyModes && ::geteuid() == 0) {
            // As root every file is writable whatever its mode.
            child.setChildProcessModifier([] {
                // Status 126 ends the child before it prints a line, and RunCase reports it as a
                // crash; the case is not judged with root's rights.
                if (!file_permissions::GiveUpModeOverrides()) {
                    ::_exit(126);
                }
            });
        }
        child.start(QString::fromLocal8Bit(exe),
                    {QStringLiteral("--gtest_filter=DamageChild.DISABLED_Main"), QStringLiteral("--gtest_also_run_disabled_tests")});
        if (!child.waitForFinished(kChildTimeoutMs)) {
            // After the kill it waits once more, so that the process is gone before its QProcess
            // object is.
            child.kill();
            child.waitForFinished();
            r.errors = QStringLiteral("hang");
            return r;
        }
        r.finished = true;
        r.crashed = child.exitStatus() != QProcess::NormalExit;
        r.exitCode = child.exitCode();
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        // Sanitizer reports are looked for in the text, because a run can print one and still exit
        // with 0.
        if (err.contains(QStringLiteral("Sanitizer")) || err.contains(QStringLiteral("runtime error"))) {
            r.errors = err.left(4000);
        }
        // gtest prints to the same stream; its lines start with none of the words tested here and
        // are passed over.
        for (const QString& line : QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            if (parts.value(0) == QLatin1String("msg")) {
                r.messages << parts.value(1);
            } else if (parts.value(0) == QLatin1String("balance") && parts.size() == 4) {
                r.balances[parts[1]] = {parts[2] == QLatin1String("1"), parts[3]};
            } else if (parts.value(0) == QLatin1String("panel") && parts.size() == 3) {
                r.panels[parts[1]] = parts[2];
            } else if (parts.value(0) == QLatin1String("backup")) {
                r.backups << parts.value(1);
            } else if (parts.value(0) == QLatin1String("ended")) {
                r.ended = true;
            } else if (parts.value(0) == QLatin1String("stage")) {
                r.stage = parts.value(1);
            }
        }
        return r;
    }

    // Lists the cases for each table and the folder case last. The seed fixes the partner tables
    // and the flipped bytes, so the same seed and household give the same list.
    static QList<Case> AllCases(quint64 seed)
    {
        QRandomGenerator rng(seed);
        QList<Case> cases;
        const QStringList tables = records_.keys();
        for (const QString& table : tables) {
            const qint64 size = QFileInfo(household_ + QLatin1Char('/') + table + QStringLiteral(".pdb")).size();
            // Picks a table other than this one. With 5 tables and this one at index 3, the step
            // is 1 to 4, which leads to 4, 0, 1 or 2. At least two tables are needed.
            const QString other = tables[(tables.indexOf(table) + 1 + rng.bounded(int(tables.size()) - 1)) % tables.size()];
            cases << Case{table, Damage::Missing, 0, {}, false} << Case{table, Damage::Empty, 0, {}, false};
            for (const qint64 cut : {qint64(40), qint64(79), size / 2, size - 1}) {
                // Keeps cuts that leave some bytes and lose some: a file of 60 bytes is cut at 40,
                // 30 and 59, but not at 79.
                if (cut > 0 && cut < size) {
                    cases << Case{table, Damage::Cut, cut, {}, false};
                }
            }
            // An offset from 0 to 77; the body case below begins at 78.
            cases << Case{table, Damage::FlipHeader, qint64(rng.bounded(78)), {}, false};
            // In a file of 200 bytes this gives 78 to 199. The max keeps the bound above 0 for
            // short files, whose offset of 78 Apply then leaves alone.
            cases << Case{table, Damage::FlipBody, 78 + qint64(rng.bounded(quint32(std::max<qint64>(1, size - 78)))), {}, false};
            cases << Case{table, Damage::OtherTable, 0, other, false};
            cases << Case{table, Damage::GarbageJournal, 0, {}, false} << Case{table, Damage::ForeignJournal, 0, other, false};
            cases << Case{table, Damage::ReadOnlyFile, 0, {}, false};
        }
        cases << Case{QString(), Damage::ReadOnlyFolder, 0, {}, false};
        return cases;
    }

    // One case of each damage, payments and balances tables among them, one
    // payments table rebuilt on the user's Yes.
    static QList<Case> SampleCases(quint64 seed)
    {
        const QList<Case> all = AllCases(seed);
        QRandomGenerator rng(seed);
        QList<Case> sample;
        std::set<int> taken;
        const QString payments = QStringLiteral("P") + accounts_.first();
        const QString balances = QStringLiteral("B") + accounts_.last();
        for (const Case& c : all) {
            // Both damages of the payments table are kept, so its refusal is tried whatever the
            // seed draws.
            if (c.table == payments && (c.damage == Damage::FlipBody || c.damage == Damage::OtherTable)) {
                sample << c;
            }
            // The balances table has several cuts; the insert succeeds only for the first, so one
            // is kept. The 100 is merely a key for the set.
            if (c.table == balances && c.damage == Damage::Cut && taken.insert(100).second) {
                sample << c;
            }
        }
        // This is the case of the read-only folder, which AllCases puts at the end.
        sample << all.last();
        // An exchange-rate table the household fetched rates into, lost.
        for (const QString& table : records_.keys()) {
            // The first such table in name order is enough; an empty one would lose nothing.
            if (table.startsWith(QLatin1Char('R')) && records_.value(table) > 0) {
                sample << Case{table, Damage::Missing, 0, {}, false};
                break;
            }
        }
        // Walks the enum by number, so ReadOnlyFolder has to stay its last value; that case was
        // added above. A case chosen earlier may be drawn again.
        for (int d = 0; d <= int(Damage::ReadOnlyFile); ++d) {
            QList<Case> ofKind;
            for (const Case& c : all) {
                if (int(c.damage) == d) {
                    ofKind << c;
                }
            }
            sample << ofKind[int(rng.bounded(int(ofKind.size())))];
        }
        // The two rebuilds use different accounts, one with an emptied payments table and one with
        // its file gone.
        Case rebuild{payments, Damage::Empty, 0, {}, false};
        rebuild.answerYes = true;
        Case rebuildLost{QStringLiteral("P") + accounts_[1], Damage::Missing, 0, {}, false};
        rebuildLost.answerYes = true;
        sample << rebuild << rebuildLost;
        return sample;
    }

    static QByteArray ForeignJournalOf(const QString& table)
    {
        // A commit on a scratch copy of the other table leaves its journal.
        const QString scratch = root_->filePath(QStringLiteral("scratch"));
        // Starts from an empty scratch folder, so that no journal of an earlier call is picked up.
        QDir(scratch).removeRecursively();
        QDir().mkpath(scratch);
        QFile::copy(household_ + QLatin1Char('/') + table + QStringLiteral(".pdb"), scratch + QLatin1Char('/') + table + QStringLiteral(".pdb"));
        const db::Handle h = db::OpenDatabase(scratch + QLatin1Char('/') + table, db::ModeReadWrite);
        // Saving the first record again is commit enough. An empty table has no record to edit, so
        // one is added instead.
        if (h != 0 && db::MoveFirst(h) && db::EditRecord(h)) {
            db::UpdateRecord(h);
        } else if (h != 0 && db::AddNew(h)) {
            db::UpdateRecord(h);
        }
        // The journal is read between the commit and the close, so the bytes are those the commit
        // left.
        QFile f(scratch + QLatin1Char('/') + table + QStringLiteral(".pdb.jnl"));
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        db::CloseDatabase(h);
        return bytes;
    }

    // Damages the copy in folder; household_ is only read, as the source for the cases that
    // follow.
    static void Apply(const Case& c, const QString& folder)
    {
        if (c.table.isEmpty()) {
            return;  // the whole folder's damage is made by the caller
        }
        const QString file = folder + QLatin1Char('/') + c.table + QStringLiteral(".pdb");
        auto write = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
        };
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        QByteArray bytes = in.readAll();
        in.close();
        switch (c.damage) {
        case Damage::Missing: QFile::remove(file); break;
        case Damage::Empty: write(file, {}); break;
        case Damage::Cut: write(file, bytes.left(c.offset)); break;
        case Damage::FlipHeader:
        case Damage::FlipBody:
            if (c.offset < bytes.size()) {
                // XOR with a value other than 0 changes the byte whatever it was: 0x00 becomes
                // 0x5A, and 0x5A becomes 0x00.
                bytes[c.offset] = char(bytes[c.offset] ^ 0x5A);
            }
            write(file, bytes);
            break;
        case Damage::OtherTable:
            // QFile::copy refuses an existing target, so the table's own file goes first.
            QFile::remove(file);
            QFile::copy(household_ + QLatin1Char('/') + c.other + QStringLiteral(".pdb"), file);
            break;
        case Damage::GarbageJournal: {
            QByteArray garbage(4096, '\0');
            // Seeded from the table's name, so the garbage for a table does not depend on the
            // order or choice of cases.
            QRandomGenerator rng(quint32(qHash(c.table)));
            for (char& b : garbage) {
                b = char(rng.bounded(256));
            }
            write(file + QStringLiteral(".jnl"), garbage);
            break;
        }
        case Damage::ForeignJournal: write(file + QStringLiteral(".jnl"), ForeignJournalOf(c.other)); break;
        case Damage::ReadOnlyFile: QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther); break;
        case Damage::ReadOnlyFolder: break;
        }
    }

    // Runs the case; its verdict and what the user was offered for the table.
    static QString RunCase(const Case& c, int index, QStringList& faults)
    {
        const QString folder = root_->filePath(QStringLiteral("case%1").arg(index));
        CopyFolder(household_, folder);
        const bool readOnly = c.damage == Damage::ReadOnlyFile || c.damage == Damage::ReadOnlyFolder;
        Apply(c, folder);
        if (c.damage == Damage::ReadOnlyFolder) {
            // Comes after the copying and the damage, which both write into the folder. 0x5555
            // leaves reading and entering but no writing.
            QFile::setPermissions(folder, QFileDevice::Permissions(0x5555));
        }
        // Taken after the damage, so it holds the damaged file as the child finds it; the backup
        // is compared with that.
        const auto before = Hashes(folder);
        const RunResult r = Run(folder, c.answerYes, readOnly, c.table);
        const auto after = Hashes(folder);
        // A cut of P1 to 40 bytes reads "P1 cut@40"; a partner table follows after "<".
        const QString label = QStringLiteral("%1 %2%3%4").arg(c.table, QString::fromLatin1(DamageName(c.damage)),
                                                            c.offset != 0 ? QStringLiteral("@") + QString::number(c.offset) : QString(),
                                                            c.other.isEmpty() ? QString() : QStringLiteral(" <") + c.other);
        auto fault = [&](const QString& what) { faults << label + QStringLiteral(": ") + what; };
        if (!r.finished) {
            fault(QStringLiteral("hang"));
            return label + QStringLiteral(" | hang");
        }
        // An exit code other than 0 is accepted when the program reported its own end; a signal or
        // a sanitizer report is not.
        if (r.crashed || !r.errors.isEmpty() || (r.exitCode != 0 && !r.ended)) {
            fault(QStringLiteral("crash (exit %1) %2").arg(r.exitCode).arg(r.errors));
        }
        const QString all = r.messages.join(QLatin1Char('|'));
        // A message counts when it contains the table's name in either case of letters; for the
        // folder, which has no table name, the words "cannot write" are looked for.
        const bool named = c.damage == Damage::ReadOnlyFolder
                               ? all.contains(QStringLiteral("cannot write"), Qt::CaseInsensitive)
                               : all.contains(c.table, Qt::CaseInsensitive);
        // Damage to a journal alone leaves the table whole, so silence is accepted as long as no
        // wrong balance is shown.
        const bool journalOnly = c.damage == Damage::GarbageJournal || c.damage == Damage::ForeignJournal;
        // A lost rates table that no rate request of the schedule filled
        // cannot be told from one never made (its amounts show "?").
        const bool lostNothing =
            c.damage == Damage::Missing && (records_.value(c.table) == 0 ||
                                            (c.table.startsWith(QLatin1Char('R')) && !scheduledRates_.contains(c.table)));
        // Balances other than the whole folder's are never shown as fact.
        bool wrong = false;
        for (const auto& [account, value] : r.balances) {
            const auto& whole = baseline_.balances[account];
            // Compared as texts with two decimals. If the whole folder shows 120.00, a case may
            // show 120.00 or call the balance unknown, but a known 95.00 is a fault. After a Yes
            // the figures are recalculated and not compared.
            if (value.first && (!whole.first || whole.second != value.second) && !c.answerYes) {
                wrong = true;
                fault(QStringLiteral("account %1 shows %2, the whole folder %3").arg(account, value.second, whole.second));
            }
        }
        // The Payments screen of an account whose table is refused says why.
        for (const auto& [account, value] : r.balances) {
            const bool itsTable = c.table.compare(QStringLiteral("P") + account, Qt::CaseInsensitive) == 0 ||
                                  c.table.compare(QStringLiteral("B") + account, Qt::CaseInsensitive) == 0;
            const auto panel = r.panels.find(account);
            const QString said = panel != r.panels.end() ? panel->second : QString();
            // Applies only where the account's own payments or balances table is the damaged one
            // and its balance is unknown.
            if (itsTable && !value.first && !said.contains(c.table, Qt::CaseInsensitive)) {
                fault(QStringLiteral("the Payments screen of account %1 does not say why: %2 (messages: %3)")
                          .arg(account, said, r.messages.join(QLatin1Char('|')).left(300)));
            }
        }
        if (!named && !lostNothing && !(journalOnly && !wrong)) {
            fault(QStringLiteral("not named in a message: ") + all.left(300));
        }
        // Undamaged files stay as they were (or as every start leaves them).
        if (!c.answerYes) {
            for (const auto& [name, hash] : after) {
                // The dot keeps P1 from matching P10.pdb, while P1.pdb and its journal P1.pdb.jnl
                // both match.
                const bool damaged = name.startsWith(c.table + QLatin1Char('.'), Qt::CaseInsensitive) && !c.table.isEmpty();
                if (damaged || writtenEveryStart_.count(name) != 0) {
                    continue;
                }
                const auto was = before.find(name);
                // A file may be as it was before the run or as the household's second start left
                // it; a third content is a fault.
                if ((was == before.end() || was->second != hash) && startedHashes_[name] != hash) {
                    fault(QStringLiteral("undamaged %1 changed").arg(name));
                }
            }
        } else if (!r.messages.filter(QStringLiteral("calculated again. The data folder")).isEmpty()) {
            const QString key = c.table + QStringLiteral(".pdb");
            const bool lost = c.damage == Damage::Missing;
            // A missing file leaves nothing to back up. Otherwise one of the copies must have the
            // checksum the file had before the run.
            if (!lost && (before.count(key) == 0 || !r.backups.contains(QString::fromLatin1(before.at(key))))) {
                fault(QStringLiteral("the backup does not hold the damaged file as it was"));
            }
            for (const auto& [account, value] : r.balances) {
                // The purpose of a rebuild is a balance that can be shown again, so the account
                // concerned must have one.
                if (QStringLiteral("P") + account == c.table && !value.first) {
                    fault(QStringLiteral("the rebuilt account's balance is still unknown"));
                }
            }
        } else {
            fault(QStringLiteral("Yes to the rebuild did not rebuild: ") + all.left(300));
        }
        // From here on the text for the printed table is put together; it adds no faults.
        QString offered = r.ended ? QStringLiteral("message, program ends") : QStringLiteral("starts");
        if (!r.messages.filter(QStringLiteral("Calculate the payments again")).isEmpty()) {
            offered += c.answerYes ? QStringLiteral("; rebuild offered, Yes: backup + recalculation")
                                   : QStringLiteral("; rebuild offered, No: balance unknown");
        } else if (!r.messages.filter(QStringLiteral("Create the missing tables")).isEmpty()) {
            offered += QStringLiteral("; asked to create it empty, No");
        }
        if (c.damage == Damage::ReadOnlyFolder || c.damage == Damage::ReadOnlyFile) {
            if (all.contains(QStringLiteral("cannot write"), Qt::CaseInsensitive)) {
                offered = QStringLiteral("message, folder refused (data-folder page)");
            }
        }
        int unknown = 0;
        for (const auto& [account, value] : r.balances) {
            unknown += value.first ? 0 : 1;
        }
        QDir(folder).removeRecursively();
        // A read-only folder resists the first removal. Its owner gets write permission back, and
        // the second one then succeeds.
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7700));
        QDir(folder).removeRecursively();
        return label + QStringLiteral(" | %1 | named %2 | unknown balances %3").arg(offered).arg(named ? 1 : 0).arg(unknown);
    }

    static QTemporaryDir* root_;
    static QString household_;
    static QStringList accounts_;
    // A QMap hands out its keys sorted, so a seed draws the same cases from one run to the next.
    static QMap<QString, int> records_;
    static RunResult baseline_;
    // Files that a start writes even without damage; RunCase does not hold their changes against a
    // case.
    static std::set<QString> writtenEveryStart_;
    static std::map<QString, QByteArray> startedHashes_;
    static QSet<QString> scheduledRates_;
};

QTemporaryDir* DamageTrial::root_ = nullptr;
QString DamageTrial::household_;
QStringList DamageTrial::accounts_;
QMap<QString, int> DamageTrial::records_;
RunResult DamageTrial::baseline_;
std::set<QString> DamageTrial::writtenEveryStart_;
std::map<QString, QByteArray> DamageTrial::startedHashes_;
QSet<QString> DamageTrial::scheduledRates_;

}  // namespace

// Judges what SetUpTestSuite recorded and starts no child of its own.
TEST_F(DamageTrial, AStartAfterTheFirstWritesNoFile)
{
    ASSERT_FALSE(baseline_.ended);
    // But the schedule: the start's sync run records its try of a due row.
    std::set<QString> written = writtenEveryStart_;
    written.erase(QStringLiteral("Sync.pdb"));
    EXPECT_TRUE(written.empty())
        << QStringList(QList<QString>(written.begin(), written.end())).join(QLatin1Char(' ')).toStdString();
}

TEST_F(DamageTrial, NoDamagedTableIsShownAsWholeAndEachIsNamed)
{
    // The baseline must be a quiet, complete start; otherwise the comparisons in RunCase would
    // have nothing to stand on.
    ASSERT_FALSE(baseline_.ended) << baseline_.messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(baseline_.messages.isEmpty()) << baseline_.messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(int(baseline_.balances.size()), kAccounts);
    const bool full = qEnvironmentVariable("CH_DAMAGE_TRIAL") == QLatin1String("full");
    const quint64 seed = qEnvironmentVariableIsSet("CH_DAMAGE_SEED") ? qEnvironmentVariable("CH_DAMAGE_SEED").toULongLong() : 39;
    QList<Case> cases = full ? AllCases(seed) : SampleCases(seed);
    // "i/n": the i-th of n shards, so that a full trial can run in parallel.
    const QStringList shard = qEnvironmentVariable("CH_DAMAGE_SHARD").split(QLatin1Char('/'));
    // Counting starts at 0: "1/4" takes cases 1, 5, 9 and so on, and "0/4" the first of each four.
    // A value of another form leaves the list whole.
    if (shard.size() == 2 && shard[1].toInt() > 0) {
        QList<Case> mine;
        for (int i = 0; i < cases.size(); ++i) {
            if (i % shard[1].toInt() == shard[0].toInt()) {
                mine << cases[i];
            }
        }
        cases = mine;
    }
    // One table's cases alone, to look into a fault.
    if (qEnvironmentVariableIsSet("CH_DAMAGE_ONLY")) {
        // Applied after the shard, so with both set only that table's cases within the shard run.
        QList<Case> mine;
        for (const Case& c : cases) {
            if (c.table.compare(qEnvironmentVariable("CH_DAMAGE_ONLY"), Qt::CaseInsensitive) == 0) {
                mine << c;
            }
        }
        cases = mine;
    }
    QElapsedTimer timer;
    timer.start();
    QStringList faults;
    QStringList table;
    for (int i = 0; i < cases.size(); ++i) {
        // Faults are gathered and the loop goes on, so one run reports all of them. The index
        // gives each case a folder of its own.
        table << RunCase(cases[i], i, faults);
    }
    // The seed is printed so that a failing run can be repeated with CH_DAMAGE_SEED.
    std::printf("damage trial: %lld cases in %lld ms, seed %llu; written by every start: %s\n", qint64(cases.size()),
                timer.elapsed(), seed,
                QStringList(QList<QString>(writtenEveryStart_.begin(), writtenEveryStart_.end())).join(QLatin1Char(' ')).toLocal8Bit().constData());
    // Setting CH_DAMAGE_TABLE for the trial itself prints the rows of a sample run as well.
    if (full || qEnvironmentVariableIsSet("CH_DAMAGE_TABLE")) {
        for (const QString& row : table) {
            std::printf("%s\n", row.toLocal8Bit().constData());
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
