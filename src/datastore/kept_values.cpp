#include "datastore/kept_values.h"

#include "datastore/datastore_state.h"
#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/content_stamp.h"
#include "platform/tablestore/crc32c.h"
#include "platform/tablestore/tablestore.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace db = AFCoreDatabase;

namespace {

constexpr quint32 kMagic = 0x43484b56;  // "CHKV"
constexpr quint32 kLayout = 1;
constexpr quint32 kMostTablesOfAValue = 4096;
// What one value of a file may take on average (key, value and stamps): a
// file is at most its count of values times this, so a larger one is not
// this layout's and is refused before a byte of it is read.
constexpr qint64 kMostBytesOfAValue = qint64(256) << 10;

QString CanonicalDataFolder()
{
    const QString folder = DataStore().DataFolder;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

QString NameInFolder(const QString& folder, const QString& tableKey)
{
    const QString relative = QDir(folder).relativeFilePath(tableKey);
    return relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative) ? tableKey : relative;
}

std::vector<KeptValuesFile*>& Instances()
{
    static std::vector<KeptValuesFile*> instances;
    return instances;
}

QString PathOf(const QString& folder, const QString& name)
{
    return QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name;
}

}  // namespace

KeptValuesFile::KeptValuesFile(QString fileName, std::size_t most) : fileName_(std::move(fileName)), most_(most)
{
    // Instances are static, one per kind of value, and live to the end.
    Instances().push_back(this);
}

qint64 KeptValuesFile::MostBytes() const
{
    return qint64(most_) * kMostBytesOfAValue;
}

bool KeptValuesFile::StampNow(const QString& path, StampedTable& out)
{
    const db::Handle h = db::OpenDatabase(path, db::ModeRead);
    if (h == 0) {
        out.present = false;
        return db::LastOpenError() == db::ErrNoFile;
    }
    out.present = true;
    db::ContentStamp stamp;
    const bool stamped = db::TableContentStamp(h, stamp);
    db::CloseDatabase(h);
    out.generation = stamp.generation;
    out.nonce = stamp.nonce;
    out.journalLength = stamp.journalLength;
    out.journalChain = stamp.journalChain;
    return stamped;
}

// The values of the file, the checksum at its end tested; none when it is
// missing, damaged or of another layout.
void KeptValuesFile::ReadFile()
{
    kept_.clear();
    QFile file(folder_ + QLatin1Char('/') + fileName_);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MostBytes()) {
        return;
    }
    // Read no further than the bound, also where the size did not tell (a
    // file that grew meanwhile, or no regular file); in pieces, so that a
    // small file costs its own size and not the bound's.
    QByteArray bytes;
    char piece[64 * 1024];
    while (bytes.size() <= MostBytes()) {
        const qint64 read = file.read(piece, std::min<qint64>(qint64(sizeof piece), MostBytes() + 1 - bytes.size()));
        if (read <= 0) {
            break;
        }
        bytes.append(piece, qsizetype(read));
    }
    if (bytes.size() < 4 || bytes.size() > MostBytes()) {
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
    quint32 magic = 0;
    quint32 layout = 0;
    quint32 count = 0;
    in >> magic >> layout >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || layout != kLayout || count > most_) {
        return;
    }
    for (quint32 i = 0; i < count; ++i) {
        QByteArray key;
        Kept k;
        quint32 tables = 0;
        in >> key >> k.value >> tables;
        if (in.status() != QDataStream::Ok || tables > kMostTablesOfAValue) {
            kept_.clear();
            return;
        }
        k.tables.resize(tables);
        for (StampedTable& t : k.tables) {
            in >> t.name >> t.present >> t.generation >> t.nonce >> t.journalLength >> t.journalChain;
        }
        if (in.status() != QDataStream::Ok) {
            kept_.clear();
            return;
        }
        kept_.insert_or_assign(std::move(key), std::move(k));
    }
    if (!in.atEnd()) {
        kept_.clear();
    }
}

// The whole file written beside and then put in place of the old one: a
// crash leaves the old file or the new one, and a torn one (a power loss
// before the bytes reached the disk) fails its checksum.
void KeptValuesFile::WriteFile() const
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << kMagic << kLayout << quint32(kept_.size());
        for (const auto& [key, k] : kept_) {
            out << key << k.value << quint32(k.tables.size());
            for (const StampedTable& t : k.tables) {
                out << t.name << t.present << t.generation << t.nonce << t.journalLength << t.journalChain;
            }
        }
    }
    const quint32 crc = db::Crc32c(0, bytes.constData(), std::size_t(bytes.size()));
    {
        QDataStream sum(&bytes, QIODevice::Append);
        sum << crc;
    }
    const QString path = folder_ + QLatin1Char('/') + fileName_;
    if (bytes.size() > MostBytes()) {
        // Never read back: the values are computed again instead.
        QFile::remove(path);
        return;
    }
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

void KeptValuesFile::ReadIfNeeded()
{
    if (const QString folder = CanonicalDataFolder(); !read_ || folder != folder_) {
        folder_ = folder;
        read_ = true;
        ReadFile();
    }
}

bool KeptValuesFile::Take(const QByteArray& key, QByteArray& value, std::vector<std::pair<QString, quint64>>& tables)
{
    if (DataStore().DataFolder.isEmpty()) {
        return false;
    }
    ReadIfNeeded();
    const auto it = kept_.find(key);
    if (it == kept_.end()) {
        return false;
    }
    const db::TableReads reads;
    for (const StampedTable& t : it->second.tables) {
        StampedTable now;
        if (!StampNow(PathOf(folder_, t.name), now) || now.present != t.present ||
            (t.present && (now.generation != t.generation || now.nonce != t.nonce ||
                           now.journalLength != t.journalLength || now.journalChain != t.journalChain))) {
            // Changed since: computed anew and kept again.
            kept_.erase(it);
            return false;
        }
    }
    value = it->second.value;
    tables = reads.Generations();
    it->second.generations.clear();
    for (const StampedTable& t : it->second.tables) {
        it->second.generations.push_back(db::TableGeneration(PathOf(folder_, t.name)));
    }
    return true;
}

void KeptValuesFile::Put(const QByteArray& key, const QByteArray& value,
                         const std::vector<std::pair<QString, quint64>>& tables)
{
    if (DataStore().DataFolder.isEmpty()) {
        return;
    }
    ReadIfNeeded();
    Kept k;
    k.value = value;
    for (const auto& [tableKey, generation] : tables) {
        StampedTable t;
        t.name = NameInFolder(folder_, tableKey);
        // A table changed since the computation read it (another process
        // wrote it): the stamp would not be of what was read.
        if (!StampNow(tableKey, t) || db::TableGeneration(tableKey) != generation) {
            return;
        }
        k.tables.push_back(std::move(t));
        k.generations.push_back(generation);
    }
    if (kept_.size() >= most_ && kept_.find(key) == kept_.end()) {
        kept_.clear();
    }
    kept_.insert_or_assign(key, std::move(k));
    WriteFile();
}

void KeptValuesFile::Forget()
{
    read_ = false;
    folder_.clear();
    kept_.clear();
}

void KeptValuesFile::Restamp()
{
    if (!read_ || kept_.empty()) {
        return;
    }
    bool changed = false;
    for (auto it = kept_.begin(); it != kept_.end();) {
        Kept& k = it->second;
        bool keep = k.generations.size() == k.tables.size();
        for (std::size_t i = 0; keep && i < k.tables.size(); ++i) {
            StampedTable& t = k.tables[i];
            const QString path = PathOf(folder_, t.name);
            StampedTable now;
            keep = db::TableGeneration(path) == k.generations[i] && StampNow(path, now) && now.present == t.present;
            if (keep && now.present && (now.generation != t.generation || now.nonce != t.nonce ||
                                        now.journalLength != t.journalLength || now.journalChain != t.journalChain)) {
                now.name = t.name;
                t = now;
                changed = true;
            }
        }
        if (keep) {
            ++it;
        } else {
            it = kept_.erase(it);
            changed = true;
        }
    }
    if (changed) {
        WriteFile();
    }
}

void KeptValuesFile::RestampAfterFold()
{
    for (KeptValuesFile* file : Instances()) {
        file->Restamp();
    }
}
