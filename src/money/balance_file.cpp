#include "money/balance_file.h"

#include "datastore/datastore_state.h"
#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/content_stamp.h"
#include "platform/tablestore/crc32c.h"
#include "platform/tablestore/tablestore.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <tuple>

namespace db = AFCoreDatabase;

namespace {

constexpr quint32 kMagic = 0x4348424b;  // "CHBK"
constexpr quint32 kLayout = 1;
// A bound on the file: dates picked one after another would pile up.
constexpr std::size_t kMostFiled = 512;

struct StampedTable {
    QString name;  // in the data folder, or a whole path
    bool present = false;
    db::ContentStamp stamp;
};

struct Filed {
    bool ok = false;
    double balance = 0;
    std::vector<StampedTable> tables;
};

struct FileState {
    QString folder;  // the data folder the entries were read from
    bool read = false;
    std::map<FiledBalanceKey, Filed> filed;
};

FileState& State()
{
    static FileState state;
    return state;
}

QString CanonicalFolder()
{
    const QString folder = DataStore().DataFolder;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

QString FilePath(const QString& folder)
{
    return folder + QLatin1Char('/') + BalanceFileName();
}

QString NameInFolder(const QString& folder, const QString& tableKey)
{
    const QString relative = QDir(folder).relativeFilePath(tableKey);
    return relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative) ? tableKey : relative;
}

QString PathOf(const QString& folder, const QString& name)
{
    return QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name;
}

// The table's stamp now; false when it cannot be told. A table that is not
// there is present = false.
bool StampNow(const QString& path, StampedTable& out)
{
    const db::Handle h = db::OpenDatabase(path, db::ModeRead);
    if (h == 0) {
        out.present = false;
        return db::LastOpenError() == db::ErrNoFile;
    }
    out.present = true;
    const bool stamped = db::TableContentStamp(h, out.stamp);
    db::CloseDatabase(h);
    return stamped;
}

void WriteEntries(QDataStream& out, const std::map<FiledBalanceKey, Filed>& filed)
{
    out << kMagic << kLayout << quint32(filed.size());
    for (const auto& [key, f] : filed) {
        out << key.payments << key.date << key.ratesSource << key.currency << key.homeCurrency << f.ok
            << f.balance << quint32(f.tables.size());
        for (const StampedTable& t : f.tables) {
            out << t.name << t.present << t.stamp.generation << t.stamp.nonce << t.stamp.journalLength
                << t.stamp.journalChain;
        }
    }
}

bool ReadEntries(QDataStream& in, std::map<FiledBalanceKey, Filed>& filed)
{
    quint32 magic = 0;
    quint32 layout = 0;
    quint32 count = 0;
    in >> magic >> layout >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || layout != kLayout || count > kMostFiled) {
        return false;
    }
    for (quint32 i = 0; i < count; ++i) {
        FiledBalanceKey key;
        Filed f;
        quint32 tables = 0;
        in >> key.payments >> key.date >> key.ratesSource >> key.currency >> key.homeCurrency >> f.ok >>
            f.balance >> tables;
        if (in.status() != QDataStream::Ok || tables > 4096) {
            return false;
        }
        f.tables.resize(tables);
        for (StampedTable& t : f.tables) {
            in >> t.name >> t.present >> t.stamp.generation >> t.stamp.nonce >> t.stamp.journalLength >>
                t.stamp.journalChain;
        }
        if (in.status() != QDataStream::Ok) {
            return false;
        }
        filed.insert_or_assign(std::move(key), std::move(f));
    }
    return in.atEnd();
}

// The entries of the file, the checksum at its end tested; none when it is
// missing, damaged or of another layout.
void ReadFile(FileState& s)
{
    s.filed.clear();
    QFile file(FilePath(s.folder));
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 4) {
        return;
    }
    const qsizetype body = bytes.size() - 4;
    QDataStream sum(bytes.mid(body));
    quint32 stored = 0;
    sum >> stored;
    if (db::Crc32c(0, bytes.constData(), std::size_t(body)) != stored) {
        return;
    }
    QDataStream in(bytes.left(body));
    in.setVersion(QDataStream::Qt_6_0);
    if (!ReadEntries(in, s.filed)) {
        s.filed.clear();
    }
}

// The whole file written beside and then put in place of the old one: a
// crash leaves the old file or the new one, and a torn one (a power loss
// before the bytes reached the disk) fails its checksum.
void WriteFile(const FileState& s)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        WriteEntries(out, s.filed);
    }
    const quint32 crc = db::Crc32c(0, bytes.constData(), std::size_t(bytes.size()));
    {
        QDataStream sum(&bytes, QIODevice::Append);
        sum << crc;
    }
    const QString path = FilePath(s.folder);
    const QString temp = path + QStringLiteral(".tmp");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
    }
}

FileState& CurrentState()
{
    FileState& s = State();
    const QString folder = CanonicalFolder();
    if (!s.read || s.folder != folder) {
        s.folder = folder;
        s.read = true;
        ReadFile(s);
    }
    return s;
}

}  // namespace

bool FiledBalanceKey::operator<(const FiledBalanceKey& o) const
{
    return std::tie(payments, date, ratesSource, currency, homeCurrency) <
           std::tie(o.payments, o.date, o.ratesSource, o.currency, o.homeCurrency);
}

bool TakeFiledBalance(const FiledBalanceKey& key, bool& ok, double& balance,
                      std::vector<std::pair<QString, quint64>>& tables)
{
    if (DataStore().DataFolder.isEmpty()) {
        return false;
    }
    FileState& s = CurrentState();
    const auto it = s.filed.find(key);
    if (it == s.filed.end()) {
        return false;
    }
    const db::TableReads reads;
    for (const StampedTable& t : it->second.tables) {
        StampedTable now;
        if (!StampNow(PathOf(s.folder, t.name), now) || now.present != t.present ||
            (t.present && !(now.stamp == t.stamp))) {
            // Changed since: computed anew and filed again.
            s.filed.erase(it);
            return false;
        }
    }
    ok = it->second.ok;
    balance = it->second.balance;
    tables = reads.Generations();
    return true;
}

void FileBalance(const FiledBalanceKey& key, bool ok, double balance,
                 const std::vector<std::pair<QString, quint64>>& tables)
{
    if (DataStore().DataFolder.isEmpty()) {
        return;
    }
    FileState& s = CurrentState();
    Filed f;
    f.ok = ok;
    f.balance = balance;
    for (const auto& [tableKey, generation] : tables) {
        StampedTable t;
        t.name = NameInFolder(s.folder, tableKey);
        // A table changed since the computation read it (another process
        // wrote it): the stamp would not be of what was read.
        if (!StampNow(tableKey, t) || db::TableGeneration(tableKey) != generation) {
            return;
        }
        f.tables.push_back(std::move(t));
    }
    if (s.filed.size() >= kMostFiled) {
        s.filed.clear();
    }
    s.filed.insert_or_assign(key, std::move(f));
    WriteFile(s);
}

void ForgetFiledBalances()
{
    State() = FileState{};
}

QString BalanceFileName()
{
    return QStringLiteral("Balances.kept");
}
