// What the office documents of the import and export share: the opening
// stages a failure is reported in, the failure hook tests use to fail a
// stage that has no other trigger, the progress a read reports and the
// caller's answer that stops it, the limits on hostile documents and the
// temporary file an export writes beside its target.
#pragma once

#include <QString>

#include <functional>

namespace platform {

// The documents reached through this layer.
enum class OfficeKind {
    Spreadsheet,
    WordProcessor,
    Database,
};

// The stages of opening and closing a document. Application is the
// library's own start; Document the workbook, document or database file;
// Sheet the worksheet or the database's current handle; Save the writing
// of an export and the replacement of its target.
enum class OfficeStage {
    Application = 1,
    Document = 2,
    Sheet = 3,
    Save = 4,
};

// A failure of one stage, in words the user reads.
struct OfficeFailure {
    OfficeStage stage = OfficeStage::Application;
    QString text;
};

// Tests make a stage fail: the hook is asked before each stage and a true
// answer fails it as a library error would. An empty hook fails nothing.
using OfficeFailureHook = std::function<bool(OfficeKind kind, OfficeStage stage)>;
OfficeFailureHook SetOfficeFailureHook(OfficeFailureHook hook);
// True (and the failure filled) when the hook fails this stage.
bool InjectedOfficeFailure(OfficeKind kind, OfficeStage stage, OfficeFailure& failure);

// Asked as a part of a document read from outside expands: the part, the
// bytes of it expanded so far and the size its entry declares (the largest
// number when it declares none). A false answer stops the read there, which
// then fails naming the part; an empty one lets every read go on.
using OfficeReadProgress = std::function<bool(const QString& part, qint64 done, qint64 declared)>;

// Limits on documents read from outside.
inline constexpr qint64 kMaxZipEntryBytes = qint64(64) << 20;   // one part, expanded
inline constexpr qint64 kMaxZipTotalBytes = qint64(256) << 20;  // all parts read
// A worksheet is read as it expands, never held whole; its bound stays that
// of all parts held (one text of it can still come whole from the reader).
inline constexpr qint64 kMaxStreamedPartBytes = qint64(256) << 20;
inline constexpr qint64 kMaxCellTextLength = qint64(1) << 20;  // characters
// The longest piece of a part's XML (a text between elements, a tag, a
// comment) that reaches the XML reader, which holds a piece whole: a cell's
// longest text even when every character is written as a reference.
inline constexpr qint64 kMaxXmlPieceBytes = 8 * kMaxCellTextLength;
inline constexpr int kMaxZipEntries = 10000;
inline constexpr int kMaxSheetRows = 1048576;   // the largest sheet
inline constexpr int kMaxSheetColumns = 16384;  // column XFD
inline constexpr qint64 kMaxSheetCells = 4000000;  // cells that hold a value, repeats each
// The characters a sheet's cells hand on, a repeated text once per cell (a
// long text repeated into millions of cells is refused, not read for
// hours), and the characters of the distinct texts held.
inline constexpr qint64 kMaxSheetTextLength = qint64(256) << 20;
inline constexpr qint64 kMaxHeldSheetText = qint64(16) << 20;
inline constexpr int kMaxXmlDepth = 64;
inline constexpr qint64 kMaxDatabaseRows = 4000000;
// A database's value (text or blob, stored or computed by the file's own
// generated columns) and one row's values together, in bytes; the library
// itself holds no more than kMaxDatabaseMemory while a file is read.
inline constexpr int kMaxDatabaseValueBytes = 4 << 20;
inline constexpr qint64 kMaxDatabaseRowBytes = qint64(16) << 20;
inline constexpr qint64 kMaxDatabaseMemory = qint64(64) << 20;

// A new file name in the target's folder that an export writes to before
// it replaces the target; empty when the folder cannot take a file.
QString TemporaryTargetPath(const QString& target);
// Puts the written file in the target's place in one step (the old target
// stays until then); false, with the temporary file removed, when it fails.
bool ReplaceTarget(const QString& temporary, const QString& target, OfficeFailure& failure);

}  // namespace platform
