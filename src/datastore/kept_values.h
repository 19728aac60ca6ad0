// Values computed from tables, kept on disk in the data folder so that a
// new start (or a cache let go) takes them instead of reading every record
// again: the Balances page's balances, the Actions list's visible counts.
//
// Each value is kept with the content stamp (tablestore's content_stamp.h)
// of every table it was computed from, and of each table that was looked
// for and missing as missing. It is taken back only while every one of them
// has that stamp still: a table changed since, by this process or another,
// or a table file put back from elsewhere makes it computed again. A file
// that is damaged, torn by a crash or of another layout is ignored whole
// and written anew (docs/formats.md, "Kept values").
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

class KeptValuesFile {
public:
    // fileName: in the data folder; most: how many values the file holds
    // (more forget the others: values asked for one after another would
    // pile up).
    KeptValuesFile(QString fileName, std::size_t most);

    // The value kept for the key, when every table it was computed from is
    // as it was then; tables receives those tables, each with its
    // TableGeneration now (as TableReads::Generations gives them).
    bool Take(const QByteArray& key, QByteArray& value, std::vector<std::pair<QString, quint64>>& tables);
    // Keeps a value computed from the tables given (each with the
    // generation it had when read, taken after the computation) and writes
    // the file. Nothing is kept when a table changed since or has no stamp
    // (a commit group holds a part of it).
    void Put(const QByteArray& key, const QByteArray& value, const std::vector<std::pair<QString, quint64>>& tables);
    // Lets go of what was read of the file: the next Take reads it again.
    void Forget();
    const QString& FileName() const { return fileName_; }
    // The largest file of this layout (its count of values times what one
    // may take); a larger one is refused unread and never written.
    qint64 MostBytes() const;

    // After a checkpoint folded journals into their files: every value whose
    // tables this process has not changed since it was found true takes the
    // tables' new stamps (a fold changes the stamp, never the content), and
    // the files are written again. Without it a value computed before the
    // fold at the program's end would be computed again at the next start.
    static void RestampAfterFold();

private:
    struct StampedTable {
        QString name;  // in the data folder, or a whole path
        bool present = false;
        quint32 generation = 0;
        quint32 nonce = 0;
        quint64 journalLength = 0;
        quint32 journalChain = 0;
    };
    struct Kept {
        QByteArray value;
        std::vector<StampedTable> tables;
        // Each table's TableGeneration when its stamp was last found true
        // (not written to the file).
        std::vector<quint64> generations;
    };
    static bool StampNow(const QString& path, StampedTable& out);
    // The file of the data folder in use, read once.
    void ReadIfNeeded();
    void ReadFile();
    void Restamp();
    void WriteFile() const;

    QString fileName_;
    std::size_t most_;
    QString folder_;  // the data folder the values were read from
    bool read_ = false;
    std::map<QByteArray, Kept> kept_;
};

// A key's or a value's bytes: the values given, one after another, in the
// file's own stream version.
template <typename... T>
QByteArray KeptBytes(const T&... values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    (out << ... << values);
    return bytes;
}

// The values back from such bytes; false when the bytes do not hold them.
template <typename... T>
bool ReadKeptBytes(const QByteArray& bytes, T&... values)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    (in >> ... >> values);
    return in.status() == QDataStream::Ok;
}
