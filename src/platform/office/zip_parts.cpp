/*
 * Reads and writes zip archives through libzip, turning each failure into a text that the caller
 * can show. On the reading side a part is found by name and then expanded either into memory or
 * through a sequential device, and both ways count the bytes produced against a fixed limit and
 * the entry's declared size, and let a progress callback stop the work. On the writing side the
 * parts are only collected at first; libzip takes them as sources and produces the file when the
 * archive is closed.
 */
#include "platform/office/zip_parts.h"

#include "platform/office/office_stages.h"

#include <QFile>

#include <zip.h>

#include <limits>

namespace platform {

// Streams made by this reader must be gone by now, since they read from this archive and point at
// progress_.
ZipReader::~ZipReader()
{
    zip_discard(archive_);
}

std::unique_ptr<ZipReader> ZipReader::Open(const QString& path, QString& failure)
{
    int error = 0;
    zip* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        // A failed open leaves no archive to ask for its error text, so the text is built from the
        // bare code.
        zip_error_t z;
        zip_error_init_with_code(&z, error);
        failure = QStringLiteral("not a readable zip archive (%1)").arg(QString::fromUtf8(zip_error_strerror(&z)));
        zip_error_fini(&z);
        return nullptr;
    }
    // No ZipReader owns the archive yet, so this path has to discard it itself.
    if (zip_get_num_entries(archive, 0) > kMaxZipEntries) {
        zip_discard(archive);
        failure = QStringLiteral("the archive holds too many parts");
        return nullptr;
    }
    return std::unique_ptr<ZipReader>(new ZipReader(archive));
}

bool ZipReader::Has(const QString& name) const
{
    return zip_name_locate(archive_, name.toUtf8().constData(), 0) >= 0;
}

namespace {

// A negative index, a failed lookup, an entry without a size and a size too big for qint64 all
// give the largest qint64. A comparison with the declared size then never refuses anything, and
// the fixed limits alone decide.
qint64 DeclaredSizeAt(zip* archive, zip_int64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    return index >= 0 && zip_stat_index(archive, zip_uint64_t(index), 0, &stat) == 0 &&
                   (stat.valid & ZIP_STAT_SIZE) && stat.size <= zip_uint64_t(std::numeric_limits<qint64>::max())
               ? qint64(stat.size)
               : std::numeric_limits<qint64>::max();
}

// The part opened, and the size its entry declares (the bound, when it is
// smaller than the limit).
zip_file_t* OpenPart(zip* archive, const QString& name, qint64& declared, QString& failure)
{
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), 0);
    if (index < 0) {
        failure = QStringLiteral("the part %1 is missing").arg(name);
        return nullptr;
    }
    declared = DeclaredSizeAt(archive, index);
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file) {
        failure = QStringLiteral("the part %1 cannot be opened (%2)")
                      .arg(name, QString::fromUtf8(zip_strerror(archive)));
    }
    return file;
}

QString DamagedPart(const QString& name, zip_file_t* file)
{
    return QStringLiteral("the part %1 is damaged (%2)").arg(name, QString::fromUtf8(zip_file_strerror(file)));
}

QString OversizedPart(const QString& name)
{
    return QStringLiteral("the part %1 expands beyond the size allowed").arg(name);
}

// A part that expands past the size it declares is damaged: it is refused
// there, not read on to the limit.
QString PastDeclaredSize(const QString& name, qint64 declared)
{
    return QStringLiteral("the part %1 expands beyond the %2 bytes it declares").arg(name).arg(declared);
}

QString StoppedPart(const QString& name)
{
    return QStringLiteral("the reading of the part %1 was stopped").arg(name);
}

// A null pointer or an empty callback means carry on; only a callback that returns false stops the
// reading.
bool GoOn(const OfficeReadProgress* progress, const QString& name, qint64 done, qint64 declared)
{
    return progress == nullptr || !*progress || (*progress)(name, done, declared);
}

}  // namespace

ZipPartStream::ZipPartStream(zip_file* file, const QString& name, qint64 declared, qint64 limit,
                             const OfficeReadProgress* progress)
    : file_(file), name_(name), declared_(declared), limit_(limit), progress_(progress)
{
    open(QIODevice::ReadOnly);
}

// The stream owns the opened file from construction on and closes it here.
ZipPartStream::~ZipPartStream()
{
    zip_fclose(file_);
}

qint64 ZipPartStream::readData(char* data, qint64 maxSize)
{
    // A failure is final: later reads return -1 without touching the file again, and the first
    // cause is kept.
    if (!failure_.isEmpty()) {
        return -1;
    }
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(maxSize));
    if (n < 0) {
        failure_ = DamagedPart(name_, file_);
        return -1;
    }
    // The count is raised before the checks, so the block that crosses a bound is refused whole.
    // With 100 bytes declared and blocks of 64, the first passes and the second makes 128 and
    // fails, though 36 of its bytes were within the size.
    expanded_ += n;
    if (expanded_ > limit_) {
        failure_ = OversizedPart(name_);
        return -1;
    }
    if (expanded_ > declared_) {
        failure_ = PastDeclaredSize(name_, declared_);
        return -1;
    }
    // The end of the part, where n is 0, is not reported, so the callback cannot stop a part that
    // has already been read out.
    if (n > 0 && !GoOn(progress_, name_, expanded_, declared_)) {
        failure_ = StoppedPart(name_);
        return -1;
    }
    return n;
}

qint64 ZipReader::DeclaredSize(const QString& name) const
{
    return DeclaredSizeAt(archive_, zip_name_locate(archive_, name.toUtf8().constData(), 0));
}

std::unique_ptr<ZipPartStream> ZipReader::Stream(const QString& name, QString& failure, qint64 limit)
{
    qint64 declared = 0;
    zip_file_t* file = OpenPart(archive_, name, declared, failure);
    // The stream gets the address of progress_, not a copy, so a later SetProgress also takes
    // effect on streams already open.
    return file ? std::make_unique<ZipPartStream>(file, name, declared, limit, &progress_) : nullptr;
}

bool ZipReader::Read(const QString& name, QByteArray& data, QString& failure)
{
    data.clear();
    qint64 declared = 0;
    zip_file_t* file = OpenPart(archive_, name, declared, failure);
    if (!file) {
        return false;
    }
    // The sizes the archive states are not trusted: the bytes are counted
    // as they are expanded.
    char block[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, block, sizeof block);
        if (n < 0) {
            failure = DamagedPart(name, file);
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        // This total is never reset: it adds up over all calls of Read on this reader, so reading
        // the same part twice counts twice.
        totalRead_ += n;
        // Both limits are checked before the block is appended, so data itself never grows past
        // kMaxZipEntryBytes.
        if (data.size() + n > kMaxZipEntryBytes || totalRead_ > kMaxZipTotalBytes) {
            failure = OversizedPart(name);
            ok = false;
            break;
        }
        // Reaching the declared size exactly is fine: with 100000 declared, blocks of 65536 and
        // 34464 both pass, and one byte more is refused.
        if (data.size() + n > declared) {
            failure = PastDeclaredSize(name, declared);
            ok = false;
            break;
        }
        data.append(block, qsizetype(n));
        if (!GoOn(&progress_, name, data.size(), declared)) {
            failure = StoppedPart(name);
            ok = false;
            break;
        }
    }
    // Each way out of the loop comes through here, so the file is closed once, after its error
    // text has been taken.
    zip_fclose(file);
    if (!ok) {
        // What was expanded before the failure is dropped, so the caller never sees half a part.
        data.clear();
    }
    return ok;
}

// The name is put into the attribute unescaped, so it must hold no quote, ampersand or angle
// bracket.
QByteArray PackageRelationships(const char* mainPart)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" "
                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                      "Target=\"") +
           mainPart + "\"/></Relationships>";
}

bool ZipWriter::Write(const QString& path, QString& failure) const
{
    int error = 0;
    zip* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t z;
        zip_error_init_with_code(&z, error);
        failure = QStringLiteral("the file cannot be written (%1)").arg(QString::fromUtf8(zip_error_strerror(&z)));
        zip_error_fini(&z);
        return false;
    }
    for (const Part& part : parts_) {
        // The buffers live in parts_, and the files stay, until zip_close has
        // written them.
        zip_source_t* source =
            part.file.isEmpty()
                ? zip_source_buffer(archive, part.data.constData(), zip_uint64_t(part.data.size()), 0)
                : zip_source_file(archive, QFile::encodeName(part.file).constData(), 0, 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, part.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // At level 0 the compression call is skipped and libzip keeps its default method and level
        // for the entry.
        if (index < 0 || (level_ != 0 && zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                                                  zip_uint32_t(level_)) != 0)) {
            // A successful zip_file_add hands the source to the archive. It is freed here only
            // when the add failed; after a failed compression call the archive owns it, and
            // zip_discard releases it.
            if (source && index < 0) {
                zip_source_free(source);
            }
            // The text is fetched before the discard, which destroys the archive that holds it.
            failure = QStringLiteral("the part %1 cannot be written (%2)")
                          .arg(part.name, QString::fromUtf8(zip_strerror(archive)));
            zip_discard(archive);
            return false;
        }
    }
    // Sources are read and the output is produced in this call, so a missing input file or a full
    // disk may show up only now. A failed close leaves the archive allocated, hence the discard.
    if (zip_close(archive) != 0) {
        failure = QStringLiteral("the file cannot be written (%1)").arg(QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace platform
