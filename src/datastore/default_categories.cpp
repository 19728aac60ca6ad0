/*
 * Writes the built-in category tree into the Categories table, which must already be open for
 * writing under CategoriesHandle. CreateDefaultCategories passes ranges of IDs to
 * SetCategoryRecord, which builds one record per ID and takes its parent and sign from two rule
 * functions. The records are given no name here.
 */
#include "datastore/default_categories.h"

#include "datastore/datastore_state.h"
#include "datastore/table_records.h"
#include "foundation/error_report.h"

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kIncomeRoot = 999;
constexpr qint32 kExpenseRoot = 998;
constexpr qint32 kSavingsRoot = 997;
constexpr qint32 kTransfersRoot = 995;
constexpr qint32 kNeverBuiltIn = 11;

bool Between(qint32 id, qint32 low, qint32 high)
{
    return id >= low && id <= high;
}

// Income 1, expense 2, the other roots 255, every other category 0.
quint8 DefaultCategorySign(qint32 categoryId)
{
    if (categoryId == kIncomeRoot) {
        return 1;
    }
    if (categoryId == kExpenseRoot) {
        return 2;
    }
    if (Between(categoryId, 995, 997)) {
        return 255;
    }
    return 0;
}

}  // namespace

qint32 DefaultCategoryFather(qint32 id)
{
    // The rules are tested in this order; an ID can match more than one.
    if (id < 6 || id == 29) {
        return kIncomeRoot;
    }
    if (id == 6 || id == 17) {
        return 15;
    }
    if (id == 25 || id == 27) {
        return kTransfersRoot;
    }
    // Catches what the tests above left over up to 33, so it must stay behind them: 17 has already
    // gone to 15, while 15 itself ends up here. Category 50 therefore climbs through 17 and 15 to
    // 998, whose own father is 0.
    if (id <= 33) {
        return kExpenseRoot;
    }
    if (Between(id, 34, 36)) {
        return 7;
    }
    if (Between(id, 37, 39)) {
        return 12;
    }
    if (Between(id, 40, 45)) {
        return 28;
    }
    if (Between(id, 46, 49)) {
        return 15;
    }
    if (id == 50) {
        return 17;
    }
    if (Between(id, 51, 55)) {
        return 7;
    }
    if (Between(id, 56, 61)) {
        return kSavingsRoot;
    }
    if (id == 62 || id == 63) {
        return 12;
    }
    if (Between(id, 64, 68)) {
        return 28;
    }
    if (id == 69) {
        return kExpenseRoot;
    }
    return 0;
}

void SetCategoryRecord(qint32 firstId, qint32 lastId)
{
    const db::Handle h = DataStore().CategoriesHandle;
    for (qint32 id = firstId; id <= lastId; ++id) {
        // The range 3 to 21 therefore yields 18 records, not 19.
        if (id == kNeverBuiltIn) {
            continue;
        }
        CategoryRecord record;
        record.CategoryID = id;
        record.CategoryFatherID = DefaultCategoryFather(id);
        // Roots count down from 1000: 999 gets 1, 998 gets 2 and 995 gets 5. Other categories
        // start at 0.
        record.Order = record.CategoryFatherID == 0 ? qint16(1000 - id) : qint16(0);
        record.CategorySign = DefaultCategorySign(id);
        record.DefQ = 1.0f;
        record.BudgetType = 1;
        if (!(db::AddNew(h) && WriteRecordFrom(h, record) && db::UpdateRecord(h))) {
            // Read before CancelUpdate, which could replace it. Records written earlier in the
            // range stay in the table.
            const qint32 code = db::LastError(h);
            db::CancelUpdate(h);
            ErrorReport(QStringLiteral("SetCategoryRecord"), 100,
                        QStringLiteral("Block 1, Error ") + QString::number(code), ReportRequest());
            return;
        }
    }
}

void CreateDefaultCategories62To69()
{
    SetCategoryRecord(62, 69);
}

// Parents are stored as IDs, so the roots can be written last, after the children that name them.
void CreateDefaultCategories()
{
    SetCategoryRecord(3, 21);
    SetCategoryRecord(25, 61);
    CreateDefaultCategories62To69();
    SetCategoryRecord(995, 999);
}
