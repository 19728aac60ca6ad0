/*
 * Gives tests tables in a folder of their own, text copies of their records, raw access to their
 * files' bytes, and a child process running this same program. The fixture turns a table's short
 * name into a path, and the handles it returns are the caller's to close. TearDown undoes the
 * store settings that outlive a handle. SpawnChild's pid goes to WaitChild, which turns the
 * child's end into one number.
 */
#include "store_test_util.h"

#include "platform/tablestore/crc32c.h"
#include "platform/tablestore/journal.h"
#include "platform/tablestore/store_env.h"

#include <QDir>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace storetest {

void StoreTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
}

void StoreTest::TearDown()
{
    // Nothing of one test may leak into the next.
    db::AbandonAllTablesForTest();
    // An environment is handed over by address, so the store must let go of one that belonged to
    // the test.
    db::SetStoreEnv(nullptr);
    db::SetFoldThreshold(0);
    db::SetGroupHeldLimit(0);
}

QString StoreTest::Path(const QString& name) const
{
    return dir_.filePath(name);
}

db::Handle StoreTest::Create(const QString& schema, const QString& name)
{
    const db::Handle h = db::CreateDatabase(Path(name), db::TypeDATA, db::CreatorSave);
    // EXPECT, since ASSERT cannot return from a function with a value: a failure is recorded and
    // the handle, perhaps 0, still goes back.
    EXPECT_NE(h, 0) << "create failed: " << db::LastOpenError();
    EXPECT_TRUE(db::CreateTable(h, name, schema)) << db::LastError(h);
    return h;
}

db::Handle StoreTest::Open(int mode, const QString& name)
{
    return db::OpenDatabase(Path(name), mode);
}

qint32 StoreTest::Add(db::Handle h, const QList<QVariant>& values)
{
    EXPECT_TRUE(db::AddNew(h)) << db::LastError(h);
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_TRUE(db::SetField(h, i, values[i])) << "field " << i << ": " << db::LastError(h);
    }
    EXPECT_TRUE(db::UpdateRecord(h)) << db::LastError(h);
    return db::CurrentRecordID(h);
}

namespace {

bool AddPair(db::Handle h, int key, const QString& name)
{
    return db::AddNew(h) && db::SetField(h, 0, key) && db::SetField(h, 1, name) && db::UpdateRecord(h);
}

}  // namespace

bool ChangeAndMakeInAGroup(const QString& folder)
{
    db::BeginCommitGroup();
    const db::Handle a = db::OpenDatabase(folder + "/A", db::ModeReadWrite);
    bool ok = a != 0 && AddPair(a, 2, "in");
    const db::Handle p = db::CreateDatabase(folder + "/P", db::TypeDATA, db::CreatorSave);
    // `&& ok` comes last so that an earlier failure does not skip these calls; only CreateTable
    // depends on the handle.
    ok = p != 0 && db::CreateTable(p, "P", kPair) && ok;
    for (int key = 1; key <= 3; ++key) {
        ok = AddPair(p, key, "p") && ok;
    }
    db::CloseDatabase(p);  // its last writer leaves within the group
    ok = AddPair(a, 3, "in") && ok;
    db::CloseDatabase(a);
    // The group is ended first, whatever `ok` holds, so it never stays open after a failed step.
    return db::EndCommitGroup() && ok;
}

QStringList Rows(db::Handle h)
{
    QStringList rows;
    db::Record r;
    for (bool ok = db::MoveFirst(h); ok; ok = db::MoveNext(h)) {
        EXPECT_TRUE(db::ReadRecord(h, r));
        QStringList fields;
        for (const QVariant& v : r) {
            fields << v.toString();
        }
        rows << fields.join('|');
    }
    return rows;
}

QStringList Snapshot(db::Handle h)
{
    QStringList rows;
    for (bool ok = db::MoveFirst(h); ok; ok = db::MoveNext(h)) {
        // Id and attributes lead each line, so two snapshots differ even where Rows would give the
        // same text.
        rows << QString::number(db::CurrentRecordID(h)) + '|' + QString::number(db::RecordAttributes(h)) + '|' +
                    db::ReadRecordText(h);
    }
    return rows;
}

QList<QVariant> Column(db::Handle h, int field)
{
    QList<QVariant> out;
    for (bool ok = db::MoveFirst(h); ok; ok = db::MoveNext(h)) {
        out << db::GetField(h, field);
    }
    return out;
}

std::string JournalEntryBytes(int op, const std::string& payload)
{
    std::string out;
    db::JournalEntryWriter w(out, db::JournalOp(op));
    w.Bytes(payload.data(), payload.size());
    w.Finish();
    return out;
}

std::string LittleEndian32(quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    return std::string(b, 4);
}

// The big-endian number at byte 52 says where the block holding the checksum starts; the checksum
// lies 28 bytes into it, so a block at 100 has it in bytes 128 to 131. The sum covers the whole
// file with those four bytes as zero, so they are cleared before it is computed.
void Reseal(QByteArray& file)
{
    const quint32 appInfo = qFromBigEndian<quint32>(file.constData() + 52);
    const int at = int(appInfo) + 28;
    qToLittleEndian<quint32>(0, file.data() + at);
    qToLittleEndian<quint32>(db::Crc32c(0, file.constData(), size_t(file.size())), file.data() + at);
}

QByteArray ReadBytes(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.readAll();
}

void WriteBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

pid_t SpawnChild(const QString& mode, const QStringList& env, int outFd)
{
    char exe[4096];
    // readlink adds no terminator, so one byte is kept back for it.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        return -1;
    }
    exe[n] = '\0';
    std::vector<std::string> vars;
    // The child's own variables go before the inherited ones, so a lookup from the front meets
    // them first.
    vars.push_back("CH_STORE_CHILD=" + mode.toStdString());
    for (const QString& v : env) {
        vars.push_back(v.toStdString());
    }
    for (char** e = environ; *e; ++e) {
        vars.emplace_back(*e);
    }
    const pid_t pid = ::fork();
    if (pid != 0) {
        return pid;
    }
    // Child: only async-signal-safe calls from here to exec.
    if (outFd >= 0) {
        ::dup2(outFd, 3);
    }
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
        ::dup2(devnull, 1);
    }
    std::vector<char*> envp;
    for (std::string& v : vars) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    // The filter picks the one child test; its DISABLED_ prefix would still keep it from running
    // without the second flag.
    std::string filter = "--gtest_filter=StoreChild.DISABLED_Main";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe, filter.data(), disabled.data(), nullptr};
    ::execve(exe, argv, envp.data());
    ::_exit(127);
}

int WaitChild(pid_t pid)
{
    int status = 0;
    // A signal can interrupt the wait without the child having ended, so only other errors give
    // up.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A child killed by SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace storetest
