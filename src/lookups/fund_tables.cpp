/*
 * Opens the three downloaded fund tables, answers single questions from them, and replaces them
 * with copies the user supplies. Every open here goes through OpenFundTable, which accepts a file
 * only after checking its layout and, for the yields, its record order. The Open functions keep
 * their handle in the shared Lookups() state, while the look-ups by ID and the combo filler open
 * the file for one call through FundTableUse and leave the shared handles alone. LoadFundFiles
 * judges every file it finds before it closes the shared handles and copies the first one. The
 * fund groups, the categories and the price index are constants and need no table.
 */
#include "lookups/fund_tables.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "foundation/clock.h"
#include "foundation/error_report.h"
#include "foundation/site_address.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/list_control.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

#include <iterator>
#include <span>

namespace db = AFCoreDatabase;

namespace {

// The yields messages come at most once a minute (as a day fraction).
constexpr double kYieldsMessageInterval = 1.0 / 1440.0;

enum class FundOpen { Opened, Missing, OtherLayout };

// The type word of each field of a schema string, in field order. Our
// schemas use the words the store names the types back with ("long", not
// "integer"), so the two compare with letter case ignored.
QStringList SchemaTypes(const QString& schema)
{
    // The type is the word after the last space, so "FundID long,HebrewName string" gives "long"
    // and "string". A schema needs its type as the last word of every field.
    QStringList types;
    for (const QString& field : schema.split(QLatin1Char(','))) {
        types << field.trimmed().section(QLatin1Char(' '), -1);
    }
    return types;
}

// Field names are not compared, only the number of fields and the type at each position.
bool HasLayout(db::Handle handle, const QString& schema)
{
    // The count is compared first, which keeps types.at(i) in range below and refuses a file that
    // has the right fields plus extra ones.
    const QStringList types = SchemaTypes(schema);
    if (db::FieldCount(handle) != types.size()) {
        return false;
    }
    for (qint32 i = 0; i < types.size(); ++i) {
        // The flag joined to the field number asks for the name of the field's type instead of a
        // value of the current record.
        const QString type = db::GetField(handle, i | db::FieldTypeNameFlag).toString();
        if (type.compare(types.at(i), Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

// Opens a fund file of the program folder into handle, which stays 0 unless
// the file has the layout (and, when sortKeys is given, that order).
FundOpen OpenFundTable(const QString& fileName, const QString& schema, const QString& sortKeys,
                       int mode, db::Handle& handle)
{
    // Any failure other than damage counts as Missing, so a file that exists but cannot be opened
    // is reported like one that is not there.
    if (!OpenPDBFile(fileName, handle, mode, 1)) {
        // A damaged download is as useless as one of another version, and
        // the user mends it the same way.
        return db::LastOpenError() == db::ErrCorrupt ? FundOpen::OtherLayout : FundOpen::Missing;
    }
    // The layout is tested before the order: the sort keys are field positions, and they mean
    // something only once those fields are known to exist.
    if (HasLayout(handle, schema) && (sortKeys.isEmpty() || db::IsSortedBy(handle, sortKeys))) {
        return FundOpen::Opened;
    }
    // The handle is often a reference into Lookups(). Setting it to 0 keeps a closed handle from
    // being taken for an open table later.
    db::CloseDatabase(handle);
    handle = 0;
    return FundOpen::OtherLayout;
}

// KupotGemel and KupotFI: a missing file is silent, another layout is told
// every time.
bool OpenCheckedFundTable(const QString& fileName, const QString& schema, int mode,
                          db::Handle& handle)
{
    // The empty sort keys switch off the order check, so these tables are accepted with their
    // records in any order.
    const FundOpen result = OpenFundTable(fileName, schema, QString(), mode, handle);
    if (result == FundOpen::OtherLayout) {
        FileVersionMessage(fileName + QStringLiteral(".pdb"), true);
    }
    return result == FundOpen::Opened;
}

// Takes the handle by reference and zeroes it, so closing twice, or closing a table that never
// opened, does nothing.
void CloseHandle(db::Handle& handle)
{
    if (handle != 0) {
        db::CloseDatabase(handle);
        handle = 0;
    }
}

// A fund file opened for one look-up, closed when the look-up ends.
class FundTableUse {
public:
    FundTableUse(const QString& fileName, const QString& schema)
    {
        // The result is not kept, because a failed open leaves handle_ at 0 and Seek then answers
        // false. With a file of another layout, each look-up shows the version message again.
        OpenCheckedFundTable(fileName, schema, db::ModeRead, handle_);
    }
    ~FundTableUse() { CloseHandle(handle_); }
    // A copy would hold the same handle, and the two destructors would close it twice.
    FundTableUse(const FundTableUse&) = delete;
    FundTableUse& operator=(const FundTableUse&) = delete;

    db::Handle handle() const { return handle_; }

    // Makes the first record whose field 0 holds the ID current.
    bool Seek(qint32 id) const { return handle_ != 0 && db::FindFirst(handle_, 0, id); }

private:
    db::Handle handle_ = 0;
};

// Reads the current record, so the caller must have moved to one first. Fields 1 and 4 are
// HebrewName and Name of kKupotGemelSchema.
QString FundName(db::Handle handle)
{
    const bool hebrew = Settings().LanguageName == QStringLiteral("Hebrew");
    return db::GetField(handle, hebrew ? 1 : 4).toString();
}

// Both ends belong to the range, so a single ID is written with first equal to last.
struct IdRange {
    qint32 first;
    qint32 last;
};

// Tries the ranges one after another, so they need no sorting. In kGroup2, 485 is found in {484,
// 485}, while 483 lies in no range and gives false.
bool InRanges(std::span<const IdRange> ranges, qint32 id)
{
    for (const IdRange& range : ranges) {
        if (id >= range.first && id <= range.last) {
            return true;
        }
    }
    return false;
}

// The groups and the categories below are independent of each other: 120 is both in kGroup1 and in
// kCategory6.
constexpr IdRange kGroup1[] = {{528, 539}, {120, 120}};
constexpr IdRange kGroup2[] = {{308, 308}, {482, 482}, {484, 485}, {507, 507}};
constexpr IdRange kGroup3[] = {{284, 284}, {614, 616}, {641, 641}, {682, 684},
                               {735, 735}, {820, 820}, {870, 870}};

constexpr IdRange kCategory1[] = {{761, 764}, {153, 155}, {820, 820}};
constexpr IdRange kCategory2[] = {{435, 435}, {124, 128}, {239, 239}, {253, 253}, {264, 264}};
constexpr IdRange kCategory3[] = {{399, 399}, {787, 807}};
constexpr IdRange kCategory4[] = {
    {536, 536}, {106, 106}, {263, 263}, {202, 202}, {216, 216}, {270, 270}, {113, 113},
    {204, 205}, {539, 539}, {241, 241}, {103, 103}, {396, 396}, {450, 450}, {260, 260},
    {122, 122}, {119, 119}, {207, 208}, {425, 426}, {530, 534}, {648, 648}, {610, 610},
    {612, 612}, {872, 872}, {641, 641}, {609, 609}, {611, 611}, {832, 845}};
constexpr IdRange kCategory5[] = {{104, 104}, {101, 101}, {237, 237}, {942, 952}, {982, 989}};
constexpr IdRange kCategory6[] = {
    {223, 223}, {133, 133}, {563, 563}, {735, 735}, {786, 786}, {923, 923}, {256, 256},
    {356, 356}, {387, 387}, {407, 407}, {111, 111}, {527, 527}, {529, 529}, {105, 105},
    {250, 251}, {248, 248}, {120, 121}};
constexpr IdRange kCategory7[] = {{409, 409}, {268, 268}, {230, 230}, {440, 440}, {258, 258}, {398, 398}};
constexpr IdRange kCategory8[] = {{858, 870}, {974, 975}};
constexpr IdRange kCategory9[] = {{386, 386}};
constexpr IdRange kCategory10[] = {{754, 757}};
constexpr IdRange kCategory11[] = {{747, 749}};

// The span only points at one of the constant arrays above and copies nothing. Category 0 must
// stay unused, as GetKupotGemelCategory returns it for a fund in no row.
struct CategoryRow {
    quint8 category;
    std::span<const IdRange> ids;
};

// In this order: an ID in several rows takes the first.
constexpr CategoryRow kCategories[] = {
    {1, kCategory1}, {2, kCategory2}, {3, kCategory3},   {4, kCategory4},
    {5, kCategory5}, {6, kCategory6}, {7, kCategory7},   {8, kCategory8},
    {9, kCategory9}, {10, kCategory10}, {11, kCategory11}};

// The first year serves only as the base for the next one and has no change of its own.
constexpr qint16 kFirstIndexYear = 1998;
// The price index of each year from kFirstIndexYear.
constexpr double kPriceIndex[] = {92.56515, 93.80896, 93.80896, 95.13109,
                                  101.31086, 99.4,     100.6,    103};
// Derived from the length of the table: eight values from 1998 on give 1998 + 8 - 1 = 2005. A
// value appended to kPriceIndex extends the range by itself.
constexpr qint16 kLastIndexYear = kFirstIndexYear + qint16(std::size(kPriceIndex)) - 1;

}  // namespace

bool OpenKupotGemelDatabase(int mode)
{
    // OpenFundTable expects a handle of 0 and writes the new one into it, so the old table has to
    // be closed beforehand.
    CloseKupotGemelDatabase();
    return OpenCheckedFundTable(kKupotGemelFileName, kKupotGemelSchema, mode,
                                Lookups().KupotGemelHandle);
}

void CloseKupotGemelDatabase()
{
    CloseHandle(Lookups().KupotGemelHandle);
}

bool OpenKupotGemelYieldsDatabase(int mode)
{
    CloseKupotGemelYieldsDatabase();
    // The store cannot sort a table opened for reading, so a file out of
    // order is refused here rather than left to a sort that would end the
    // program.
    const FundOpen result = OpenFundTable(kKupotGemelYieldsFileName, kKupotGemelYieldsSchema,
                                          kKupotGemelYieldsSortKeys, mode,
                                          Lookups().ProvidentFundsHandle);
    if (result == FundOpen::Opened) {
        return true;
    }
    // The turn is taken only after a failed open, so a successful one never uses up the minute.
    // Within the minute the caller still gets false, just without a message.
    if (!TakeYieldsMessageTurn()) {
        return false;
    }
    const QString fileName = kKupotGemelYieldsFileName + QStringLiteral(".pdb");
    if (result == FundOpen::OtherLayout) {
        FileVersionMessage(fileName, true);
    } else {
        platform::MsgBox(fileName + QStringLiteral(" ") +
                             QStringLiteral("not found. You can download it from ") +
                             FinanceDataPageAddress(),
                         platform::MbOk, kProgramName);
    }
    return false;
}

void CloseKupotGemelYieldsDatabase()
{
    CloseHandle(Lookups().ProvidentFundsHandle);
}

// Needs the yields table open in Lookups(). A table that OpenKupotGemelYieldsDatabase opened has
// already passed this same order check.
void SortKupotGemelYieldsDatabase()
{
    // A table already in this order is left alone: the store refuses any
    // sort of a table opened for reading, even one that would change nothing.
    const db::Handle h = Lookups().ProvidentFundsHandle;
    if (db::IsSortedBy(h, kKupotGemelYieldsSortKeys)) {
        return;
    }
    if (!db::SortTable(h, kKupotGemelYieldsSortKeys)) {
        ErrorReport(QStringLiteral("SortKupotGemelYieldsDatabase"), 100, QStringLiteral("1"),
                    ReportRequest());
    }
}

bool TakeYieldsMessageTurn()
{
    double& last = Lookups().LastYieldsMessageTime;
    const double now = NowSerial();
    // A negative time means that no message has been shown yet. If the clock was set back, now is
    // below last and the message is allowed, rather than held back until the old time comes round
    // again. A message 30 seconds after the last is 0.00035 of a day later, below the limit of
    // 0.00069, and is refused.
    if (last >= 0 && now >= last && now - last < kYieldsMessageInterval) {
        return false;
    }
    last = now;
    return true;
}

// Calls OpenFundTable directly with a local handle, so it shows no message, uses no message turn
// and leaves the shared yields table as it is. A valid table without records counts as not loaded.
bool FundYieldsLoaded()
{
    db::Handle h = 0;
    if (OpenFundTable(kKupotGemelYieldsFileName, kKupotGemelYieldsSchema, kKupotGemelYieldsSortKeys, db::ModeRead,
                      h) != FundOpen::Opened) {
        return false;
    }
    const bool held = db::RecordCount(h) > 0;
    db::CloseDatabase(h);
    return held;
}

QString FundDataSourceText()
{
    return GetResourceText(61, 860).arg(FinanceDataPageAddress());
}

// Works in two passes, first judging every file and then copying, so a refused file is found
// before anything in the program folder changes. A fund file the folder lacks is skipped, and its
// old copy stays in use.
bool LoadFundFiles(const QString& folder, QStringList& taken, QString& problem)
{
    // The two references point at the header's constants, which outlive the call. The sort keys
    // are held by value because two of the rows build an empty string in place.
    struct FundFile {
        const QString& name;
        const QString& schema;
        QString sortKeys;
    };
    const FundFile files[] = {{kKupotGemelFileName, kKupotGemelSchema, QString()},
                              {kKupotGemelYieldsFileName, kKupotGemelYieldsSchema, kKupotGemelYieldsSortKeys},
                              {kKupotFIFileName, kKupotFISchema, QString()}};
    taken.clear();
    problem.clear();
    const QStringList present = QDir(folder).entryList(QDir::Files);
    QTemporaryDir scratch;
    QList<QPair<QString, QString>> copies;  // found file, program folder file
    for (const FundFile& file : files) {
        const QString wanted = file.name + QStringLiteral(".pdb");
        // The name is matched without regard to letter case, and *found keeps the spelling on disk
        // for the copy and the messages.
        const auto found = std::find_if(present.begin(), present.end(), [&wanted](const QString& name) {
            return name.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (found == present.end()) {
            continue;
        }
        // Judged in a copy: the store writes nothing beside the user's file.
        const QString source = folder + QLatin1Char('/') + *found;
        const QString judged = scratch.filePath(file.name);
        db::Handle h = 0;
        if (scratch.isValid() && QFile::copy(source, judged + QStringLiteral(".pdb"))) {
            h = db::OpenDatabase(judged, db::ModeRead);
        }
        // A copy that failed leaves h at 0, so a file that cannot be read is refused with the same
        // message as one of another layout.
        const bool fits = h != 0 && HasLayout(h, file.schema) &&
                          (file.sortKeys.isEmpty() || db::IsSortedBy(h, file.sortKeys));
        db::CloseDatabase(h);
        if (!fits) {
            problem = GetResourceText(61, 864).arg(*found);
            return false;
        }
        copies.append({source, TablePath(file.name, true) + QStringLiteral(".pdb")});
        // Filled while judging, before anything is copied, so the list means something only when
        // the function returns true.
        taken << wanted;
    }
    if (copies.isEmpty()) {
        problem = GetResourceText(61, 865).arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Nothing may read a file while it is replaced.
    CloseKupotGemelDatabase();
    CloseKupotGemelYieldsDatabase();
    CloseKupotFIDatabase();
    // The shared handles stay closed after this, and a caller that needs the tables opens them
    // again. A failed copy ends the loop, and the files copied before it remain replaced.
    for (const auto& [source, target] : copies) {
        if (!TryFileCopy(source, target)) {
            problem = GetResourceText(61, 866).arg(QDir::toNativeSeparators(target));
            return false;
        }
    }
    return true;
}

bool OpenKupotFIDatabase(int mode)
{
    CloseKupotFIDatabase();
    return OpenCheckedFundTable(kKupotFIFileName, kKupotFISchema, mode, Lookups().KupotFIHandle);
}

void CloseKupotFIDatabase()
{
    CloseHandle(Lookups().KupotFIHandle);
}

// The result is the ID that GetKupotFIName looks up.
qint32 GetKupotGemelFIID(qint32 fundId)
{
    const FundTableUse funds(kKupotGemelFileName, kKupotGemelSchema);
    if (!funds.Seek(fundId)) {
        return 0;
    }
    return db::GetField(funds.handle(), 3).toInt();
}

QString GetKupotFIName(qint32 institutionId, quint8 variant)
{
    const FundTableUse institutions(kKupotFIFileName, kKupotFISchema);
    if (!institutions.Seek(institutionId)) {
        return QString();
    }
    // Fields 2, 3 and 4 are Name, Name1 and Name2 of kKupotFISchema.
    const qint32 field = variant == 1 ? 3 : variant == 2 ? 4 : 2;
    return db::GetField(institutions.handle(), field).toString();
}

QString GetKupotGemelName(qint32 fundId)
{
    const FundTableUse funds(kKupotGemelFileName, kKupotGemelSchema);
    if (!funds.Seek(fundId)) {
        return QString();
    }
    return FundName(funds.handle());
}

void FillKupotGemelCombo(platform::ListControl& list, bool clear, qint32 groupId)
{
    // Clearing comes before the open, so a missing file leaves an empty list when clear is set and
    // the old rows when it is not.
    if (clear) {
        list.clear();
    }
    const FundTableUse funds(kKupotGemelFileName, kKupotGemelSchema);
    const db::Handle h = funds.handle();
    if (h == 0) {
        return;
    }
    for (bool onRecord = db::MoveFirst(h); onRecord; onRecord = db::MoveNext(h)) {
        // Starts at 0 for each record, so no value is carried over from the record before. A long
        // fits exactly into a double, which makes the comparison with groupId exact.
        double group = 0;
        db::GetNumberField(h, 2, group);
        if (groupId == 0 || group == groupId) {
            list.addItem(FundName(h), db::GetField(h, 0).toInt());
        }
    }
}

// Fund 868 falls in {858, 870} and gives 8. Fund 537 gives 0, because category 4 lists 536 and 539
// but not the IDs between.
quint8 GetKupotGemelCategory(qint32 fundId)
{
    for (const CategoryRow& row : kCategories) {
        if (InRanges(row.ids, fundId)) {
            return row.category;
        }
    }
    return 0;
}

bool IsKupotGroup1(qint32 fundId)
{
    return InRanges(kGroup1, fundId);
}

bool IsKupotGroup2(qint32 fundId)
{
    return InRanges(kGroup2, fundId);
}

bool IsKupotGroup3(qint32 fundId)
{
    return InRanges(kGroup3, fundId);
}

// The change is a fraction, not a percentage: 2002 gives 101.31086 / 95.13109 - 1, about 0.065.
float GetYearIndexChange(qint16 year)
{
    // The first year is refused too, because it would read the element before the start of the
    // table. A result of 0 can also be a real one: the index values of 1999 and 2000 are equal.
    if (year <= kFirstIndexYear || year > kLastIndexYear) {
        return 0;
    }
    const double index = kPriceIndex[year - kFirstIndexYear];
    const double before = kPriceIndex[year - kFirstIndexYear - 1];
    return float(index / before - 1.0);
}
