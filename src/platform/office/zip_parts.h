// The zip containers of the office documents: a reader of hostile archives
// (every part's expanded size and their total bounded, damage reported) and
// a writer of the parts of a new document.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

struct zip;

namespace platform {

class ZipReader {
public:
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // nullptr, with the cause, when the file is not a readable zip archive.
    static std::unique_ptr<ZipReader> Open(const QString& path, QString& failure);

    bool Has(const QString& name) const;
    // The expanded part; false with the cause when it is missing, damaged or
    // larger than the limits allow.
    bool Read(const QString& name, QByteArray& data, QString& failure);

private:
    explicit ZipReader(zip* archive) : archive_(archive) {}
    zip* archive_;
    qint64 totalRead_ = 0;
};

// An office document's _rels/.rels: the package's one relationship, to its
// main part (such as "word/document.xml").
QByteArray PackageRelationships(const char* mainPart);

// The parts of a new archive, written in the order added.
class ZipWriter {
public:
    void Add(const QString& name, QByteArray data) { parts_.append({name, std::move(data), QString()}); }
    // A part read from a file while the archive is written, a piece at a
    // time, so that it never has to be in memory whole.
    void AddFile(const QString& name, const QString& file) { parts_.append({name, QByteArray(), file}); }
    // The deflate level of every part, 1 (fastest) to 9; 0 is zlib's own.
    void SetCompressionLevel(int level) { level_ = level; }
    // Writes the archive at path (truncating it); false with the cause.
    bool Write(const QString& path, QString& failure) const;

private:
    struct Part {
        QString name;
        QByteArray data;
        QString file;
    };
    QList<Part> parts_;
    int level_ = 0;
};

}  // namespace platform
