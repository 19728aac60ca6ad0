// The zip containers of the office documents: a reader of hostile archives
// (every part's expanded size and their total bounded, damage reported) and
// a writer of the parts of a new document.
#pragma once

#include "platform/office/office_stages.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

struct zip;
struct zip_file;

namespace platform {

// One part of an archive expanded a piece at a time as it is read, for a
// part too large to hold whole (a worksheet). Its bytes are counted as they
// expand; a damaged part, or one past its limit or past the size its entry
// declares, ends the reading with Failure() set. Lives no
// longer than its reader.
class ZipPartStream : public QIODevice {
public:
    // progress, when not null, is asked after each piece (the reader's own).
    ZipPartStream(zip_file* file, const QString& name, qint64 declared, qint64 limit,
                  const OfficeReadProgress* progress = nullptr);
    ~ZipPartStream() override;
    bool isSequential() const override { return true; }
    // Empty while the part reads well.
    const QString& Failure() const { return failure_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file* file_;
    QString name_;
    QString failure_;
    qint64 declared_;
    qint64 limit_;
    qint64 expanded_ = 0;
    const OfficeReadProgress* progress_;
};

class ZipReader {
public:
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // nullptr, with the cause, when the file is not a readable zip archive.
    static std::unique_ptr<ZipReader> Open(const QString& path, QString& failure);
    // Asked as every part this reader reads, whole or streamed, expands.
    void SetProgress(OfficeReadProgress progress) { progress_ = std::move(progress); }

    bool Has(const QString& name) const;
    // The size the part's entry declares, which it is never read past; the
    // largest number when it declares none or is missing.
    qint64 DeclaredSize(const QString& name) const;
    // The expanded part; false with the cause when it is missing, damaged,
    // larger than the limits allow or than its entry declares.
    bool Read(const QString& name, QByteArray& data, QString& failure);
    // The part to be read as it expands, up to limit bytes; nullptr, with
    // the cause, when it is missing or does not open.
    std::unique_ptr<ZipPartStream> Stream(const QString& name, QString& failure,
                                          qint64 limit = kMaxStreamedPartBytes);

private:
    explicit ZipReader(zip* archive) : archive_(archive) {}
    zip* archive_;
    qint64 totalRead_ = 0;
    OfficeReadProgress progress_;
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
