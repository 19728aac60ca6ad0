#include "exchange/import_commit.h"

#include "exchange/import_lines.h"

#include "datastore/datastore_state.h"
#include "datastore/record_index.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_damage.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "detail/owned_table.h"
#include "export/export_state.h"
#include "export/import_categories.h"
#include "export/import_group.h"
#include "export/import_staging.h"
#include "export/transfer_engine.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "money/account_tables.h"
#include "money/rates.h"
#include "shell/screen_switching.h"
#include "shell/shell_state.h"

#include <initializer_list>
#include <utility>

namespace db = AFCoreDatabase;

namespace {

using Code = ImportExportTableCode;

// RejectedLineNumbers names this many refused lines, what the run page has
// room for beside the reasons; the run's result counts the others.
constexpr qint32 kRejectedLinesListed = 20;
// Dates up to this serial are the empty date (1949-01-01).
constexpr double kLastEmptyDate = 17899;

// A column of the import and the field of the table it sets on a found
// record.
using ColumnField = std::pair<qint32, qint32>;

ImportStagingRecords& Staged()
{
    return ExportState().Staging;
}

void CountStored()
{
    ++ExportState().ImportStoredCount;
}

enum class Seek { Found, NotFound, Failed };

Seek SeekKey(db::Handle h, qint32 field, const QVariant& key)
{
    if (h == 0) {
        return Seek::Failed;
    }
    if (db::RecordCount(h) < 1) {
        return Seek::NotFound;
    }
    switch (FindIndexed(h, field, key)) {
    case db::ErrNone: return Seek::Found;
    case db::ErrNotFound: return Seek::NotFound;
    default: return Seek::Failed;
    }
}

template <typename R>
bool AddWhole(db::Handle h, const R& record)
{
    if (!db::AddNew(h) || !WriteRecordFrom(h, record) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        return false;
    }
    return true;
}

// What storing a record came to: refused, a found record that already
// held every value given (nothing written), or written.
enum class Stored { Refused, Unchanged, Written };

// The given columns of the list set from the staged record, the others as
// stored; only the values that differ are written.
template <typename R>
Stored UpdateGiven(db::Handle h, const R& staged, std::initializer_list<ColumnField> columns, bool always = false)
{
    const db::Record values = ToStoreRecord(staged);
    std::vector<std::pair<qint32, QVariant>> fields;
    for (const auto& [column, field] : columns) {
        if ((always || IsImportColumnGiven(column)) && db::GetField(h, field) != values.at(field)) {
            fields.emplace_back(field, values.at(field));
        }
    }
    if (fields.empty()) {
        return Stored::Unchanged;
    }
    return SetCurrentRecordFields(h, fields) ? Stored::Written : Stored::Refused;
}

// The keyed search and its two outcomes, shared by accounts, vendors,
// finance items, persons and finance values. The page counts what was
// written, not a record found unchanged.
template <typename R>
Stored StoreKeyed(db::Handle h, qint32 keyField, const QVariant& key, bool keyEmpty, const R& staged,
                  std::initializer_list<ColumnField> columns, bool freshId, bool alwaysUpdate = false)
{
    if (keyEmpty) {
        RejectImportRecord(Refusal::NoName);
        return Stored::Refused;
    }
    Stored stored = Stored::Refused;
    switch (SeekKey(h, keyField, key)) {
    case Seek::Found: stored = UpdateGiven(h, staged, columns, alwaysUpdate); break;
    case Seek::NotFound:
        stored = AddWhole(h, staged) && (!freshId || AssignNewRecordID(h, 0) != 0) ? Stored::Written : Stored::Refused;
        ExportState().ImportMadeCount += stored == Stored::Written ? 1 : 0;
        break;
    case Seek::Failed: break;
    }
    if (stored == Stored::Written) {
        CountStored();
    } else if (stored == Stored::Refused) {
        RejectImportRecord();
    }
    return stored;
}

// The table the run holds open for the pass, else one of the commit's own
// for this record.
class RunTable {
public:
    RunTable(int tableNumber, db::Handle held)
    {
        if (held != 0) {
            h_ = held;
        } else if (OpenTableByNumber(tableNumber, own_.h, OpenModeReadWrite)) {
            h_ = own_.h;
        }
    }
    db::Handle handle() const { return h_; }

private:
    OwnedTable own_;
    db::Handle h_ = 0;
};

void CommitAccount()
{
    const ImportStagingRecords& st = Staged();
    const AccountRecord& a = st.Account;
    RunTable t(TableNumber::Accounts, DataStore().AccountsHandle);
    const qint32 made = ExportState().ImportMadeCount;
    const Stored stored = StoreKeyed(t.handle(), 10, a.Name, a.Name.isEmpty(), a,
                                     {{0, 10}, {1, 1}, {2, 11}, {3, 5}, {4, 3}, {4, 25}, {5, 6}, {6, 2}, {7, 7}, {8, 20}}, true);
    // The stored account stays current: its tables are made with the import.
    if (stored != Stored::Refused) {
        const qint32 account = qint32(FieldNumber(t.handle(), 0));
        // A new account's tables are made new, before any of its payments.
        if (ExportState().ImportMadeCount != made) {
            SetAsideTablesOfNewAccount(account);
        }
        NoteImportAccount(account);
    }
    // Files list a card before the bank that pays it as often as after.
    if (!a.Name.isEmpty() && !st.AccountPaidFromName.isEmpty() && a.CreditCardBalanceAccountID == 0) {
        ExportState().ImportPaidFromLater.emplace_back(a.Name, st.AccountPaidFromName);
    }
}

void CommitVendor()
{
    const VendorRecord& v = Staged().Vendor;
    RunTable t(TableNumber::UserVendors, DataStore().UserVendorsHandle);
    StoreKeyed(t.handle(), 1, v.VendorName, v.VendorName.isEmpty(), v, {{0, 1}, {1, 4}, {2, 2}}, true);
}

void CommitFinanceItem()
{
    const CurrencyRecord& c = ExportState().StagingCurrency;
    RunTable t(TableNumber::Currencies, DataStore().CurrenciesHandle);
    StoreKeyed(t.handle(), 2, c.CurrencyName, c.CurrencyName.isEmpty(), c, {{0, 2}, {1, 3}}, true);
}

void CommitPerson()
{
    const PersonRecord& p = Staged().Person;
    RunTable t(TableNumber::Persons, DataStore().PersonsHandle);
    StoreKeyed(t.handle(), 4, p.PersonName, p.PersonName.isEmpty(), p, {{0, 4}, {1, 7}, {2, 5}}, true);
}

void CommitFinanceValue(Code table)
{
    const RateRecord& r = Staged().Rate;
    const quint8 sub = quint8(qint32(table) - qint32(Code::RatesValues) + 1);
    // The pass holds the series table open as its screen's list table.
    db::Handle h = 0;
    OwnedTable own;
    if (Shell().CurrentScreenType == ScreenType::FinanceValues && Shell().CurrentScreenSubType == sub) {
        h = CursorTable()[0];
    }
    if (h == 0 && OpenFinanceScreenTable(sub, OpenModeReadWrite, own.h)) {
        h = own.h;
    }
    StoreKeyed(h, 0, r.Date, r.Date <= kLastEmptyDate, r, {{0, 1}}, false, true);
}

// A category found by its path, known by name without its row, or new with
// the parts of its path that are missing: below the parent column's
// category, else the root a QIF list's flag gives, else Expenses.
void CommitCategory()
{
    ExportStateRecord& s = ExportState();
    CategoryRecord c = s.StagingCategory;
    const ImportStagingRecords& st = s.Staging;
    const QStringList parts = ImportCategoryPath(st.CategoryPath);
    if (parts.isEmpty()) {
        RejectImportRecord();
        return;
    }
    const qint32 root = c.CategoryFatherID != 0 ? c.CategoryFatherID : ImportCategoryRoot(0);
    qsizetype found = 0;
    qint32 father = 0;
    c.CategoryID = FindImportCategoryPath(st.CategoryPath, root, found, father);
    // "Income" alone, the first step of "Income:Salary": the root is there.
    if (IsImportCategoryRoot(c.CategoryID)) {
        return;
    }
    RunTable categories(TableNumber::Categories, DataStore().CategoriesHandle);
    const db::Handle h = categories.handle();
    if (c.CategoryID != 0) {
        const Seek seek = SeekKey(h, 0, c.CategoryID);
        if (seek == Seek::Found) {
            // A category a transaction names, or one the file lists again,
            // that is there already is not counted as stored.
            switch (UpdateGiven(h, c, {{3, 3}, {4, 11}, {5, 12}, {6, 13}})) {
            case Stored::Written: CountStored(); break;
            case Stored::Unchanged: break;
            case Stored::Refused: RejectImportRecord(); break;
            }
            return;
        }
        if (seek == Seek::Failed) {
            RejectImportRecord();
            return;
        }
    } else {
        // The parents the path names first, then the category itself with
        // the record's fields.
        c.CategoryFatherID = found > 0 ? father : root;
        if (found + 1 < parts.size()) {
            c.CategoryFatherID = AddImportCategories(parts.mid(found, parts.size() - found - 1), c.CategoryFatherID);
            // The parents the path named are made too.
            const qint32 parents = c.CategoryFatherID != 0 ? qint32(parts.size() - found - 1) : 0;
            s.ImportMadeCount += parents;
            s.ImportStoredCount += parents;
        }
        RunTable users(TableNumber::UserCategories, DataStore().UserCategoriesHandle);
        const db::Handle u = users.handle();
        const bool added = c.CategoryFatherID != 0 && u != 0 && db::AddNew(u) && db::SetField(u, 1, parts.last()) &&
                           db::SetField(u, 2, st.NewCategoryDescription) && db::UpdateRecord(u);
        if (!added) {
            if (u != 0) {
                db::CancelUpdate(u);
            }
            RejectImportRecord();
            return;
        }
        c.CategoryID = AssignNewRecordID(u, 0);
        s.ImportCategoryParents.insert(c.CategoryFatherID);
    }
    c.Order = kNewImportCategoryOrder;
    c.CategorySign = 0;
    if (h != 0 && c.CategoryID != 0 && AddWhole(h, c)) {
        NoteImportCategory(c.CategoryID, c.CategoryFatherID, parts.last());
        CountStored();
        ++s.ImportMadeCount;
    } else {
        RejectImportRecord();
    }
}

// A balance of a found account on a real date; a day that has one keeps its
// BalanceInfo.
void CommitBalance()
{
    const ImportStagingRecords& st = Staged();
    if (!st.BalanceAccountFound || !st.BalanceGiven || st.Balance.Date <= kLastEmptyDate ||
        st.BalanceAccountID <= 0) {
        RejectImportRecord();
        return;
    }
    OwnedTable t;
    t.h = OpenBalancesDatabase(st.BalanceAccountID, OpenModeReadWrite);
    if (t.h != 0 && StoreLineBalance(t.h, st.Balance)) {
        CountStored();
        NoteImportAccount(st.BalanceAccountID);
    } else {
        RejectImportRecord();
    }
}

// A text into the program folder's language table, through a writing
// handle of its own beside the interface's reading one (both see the same
// table), then the texts kept in memory read again.
void CommitLanguageText()
{
    const ImportStagingRecords& st = Staged();
    OwnedTable t;
    if (!OpenPDBFile(QStringLiteral("Rsc") + Settings().LanguageName, t.h, OpenModeReadWrite, 1)) {
        RejectImportRecord();
        return;
    }
    const db::Handle h = t.h;
    bool started = false;
    if (db::RecordCount(h) < 1) {
        started = db::AddNew(h) && db::SetField(h, 0, st.ResourceID);
    } else {
        db::FindFirst(h, 0, st.ResourceID);
        switch (db::LastError(h)) {
        case db::ErrNotFound: started = db::AddNew(h) && db::SetField(h, 0, st.ResourceID); break;
        case db::ErrNone: started = db::EditRecord(h); break;
        default: break;
        }
    }
    if (started && db::SetField(h, 1, st.ResourceText) && db::UpdateRecord(h)) {
        CountStored();
        LoadCommonTexts();
    } else {
        db::CancelUpdate(h);
        RejectImportRecord();
    }
}

bool IsFinanceValues(Code table)
{
    return qint32(table) >= qint32(Code::RatesValues) && qint32(table) <= qint32(Code::GoodsValues);
}

// Ours: the reasons of refused records.
constexpr int kUnknownAccountText = 773;
constexpr int kNoAccountText = 774;
constexpr int kNoDateText = 775;
constexpr int kBadValueText = 776;
constexpr int kNoNameText = 777;
constexpr int kNotStoredText = 778;
constexpr int kDateTooEarlyText = 796;

void NoteRefusal(Refusal why)
{
    ExportStateRecord& s = ExportState();
    const QString text = RefusalText(why);
    const qsizetype at = s.RefusalReasons.indexOf(text);
    if (at >= 0) {
        ++s.RefusalCounts[at];
    } else {
        s.RefusalReasons << text;
        s.RefusalCounts << 1;
    }
}

}  // namespace

QString RefusalText(Refusal why)
{
    switch (why) {
    case Refusal::UnknownAccount:
        return GetResourceText(61, kUnknownAccountText).arg(Staged().ActionAccountName);
    case Refusal::NoAccount: return GetResourceText(61, kNoAccountText);
    case Refusal::NoDate: return GetResourceText(61, kNoDateText);
    case Refusal::DateTooEarly: return GetResourceText(61, kDateTooEarlyText);
    case Refusal::BadValue: return GetResourceText(61, kBadValueText);
    case Refusal::NoName: return GetResourceText(61, kNoNameText);
    case Refusal::NotStored: break;
    }
    return GetResourceText(61, kNotStoredText);
}

void RejectImportRecord(Refusal why)
{
    ExportStateRecord& s = ExportState();
    ++s.RejectedRecordCount;
    NoteRefusal(why);
    // The notice of dates left empty speaks of stored records only.
    s.DatePatternMismatch = s.DatePatternMismatchBefore;
}

void RejectImportLine(Refusal why)
{
    ExportStateRecord& s = ExportState();
    RejectImportRecord(why);
    if (s.RejectedLinesListed >= kRejectedLinesListed) {
        ++s.RejectedLinesNotListed;
        return;
    }
    if (!s.RejectedLineNumbers.isEmpty()) {
        s.RejectedLineNumbers += QLatin1Char(',');
    }
    s.RejectedLineNumbers += QString::number(ImportRecordLine());
    ++s.RejectedLinesListed;
}

bool IsImportColumnGiven(qint32 columnId)
{
    const ExportStateRecord& s = ExportState();
    if (s.ExportFormatType == ImportExportFileType::SiteDocument) {
        return s.SiteMapColumns.contains(columnId);
    }
    // An XML file is read by the element names of every field: a column is
    // given when the record held its element (else an absent first payment
    // would be a first payment of 0).
    if (s.ExportFormatType == ImportExportFileType::Xml) {
        return columnId >= 0 && columnId < kImportColumnLimit && s.Staging.GivenColumns.test(std::size_t(columnId));
    }
    for (int i = 0; i < s.StagingList.count(); ++i) {
        if (s.StagingList.itemData(i) == columnId) {
            return true;
        }
    }
    return false;
}

bool SetCurrentRecordFields(db::Handle handle, const std::vector<std::pair<qint32, QVariant>>& fields)
{
    if (!db::EditRecord(handle)) {
        return false;
    }
    for (const auto& [field, value] : fields) {
        if (!db::SetField(handle, field, value)) {
            db::CancelUpdate(handle);
            return false;
        }
    }
    if (!db::UpdateRecord(handle)) {
        db::CancelUpdate(handle);
        return false;
    }
    return true;
}

qint32 AssignNewRecordID(db::Handle handle, qint32 keyFieldIndex)
{
    const qint32 id = CalcUID(handle, keyFieldIndex);
    if (!db::EditRecord(handle) || !db::SetField(handle, keyFieldIndex, id) || !db::UpdateRecord(handle)) {
        db::CancelUpdate(handle);
        return 0;
    }
    return id;
}

bool CommitImportRecord()
{
    ExportStateRecord& s = ExportState();
    if (s.ImportRecordError) {
        RejectImportLine(s.Staging.DateTooEarly  ? Refusal::DateTooEarly
                         : s.Staging.DateMissing ? Refusal::NoDate
                                                 : Refusal::BadValue);
        return true;
    }
    const Code table = s.TransferTableCode;
    switch (table) {
    case Code::Accounts: CommitAccount(); break;
    case Code::Vendors: CommitVendor(); break;
    case Code::Actions: return CommitImportedAction();
    case Code::Categories: CommitCategory(); break;
    case Code::Finance: CommitFinanceItem(); break;
    case Code::Balances: CommitBalance(); break;
    case Code::Persons: CommitPerson(); break;
    case Code::Payments: return CommitImportedBankLine();
    case Code::LanguageTexts: CommitLanguageText(); break;
    default:
        if (IsFinanceValues(table)) {
            CommitFinanceValue(table);
        }
        break;
    }
    return true;
}

void SettlePaidFromLater()
{
    ExportStateRecord& s = ExportState();
    const std::vector<std::pair<QString, QString>> later = std::exchange(s.ImportPaidFromLater, {});
    if (later.empty()) {
        return;
    }
    RunTable t(TableNumber::Accounts, DataStore().AccountsHandle);
    const db::Handle h = t.handle();
    for (const auto& [card, paying] : later) {
        qint32 id = 0;
        quint8 type = 0;
        quint8 keep = 2;
        if (h != 0 && FindAccountByName(paying, id, type, keep) && SeekKey(h, 10, card) == Seek::Found) {
            SetCurrentRecordFields(h, {{3, id}});
        }
    }
}

void InstallImportCommit()
{
    ExportServices().CommitImportRecord = &CommitImportRecord;
}
