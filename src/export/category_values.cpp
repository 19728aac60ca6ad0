/*
 * Works out a category's budget or total at a date, and single month sums in the display currency.
 * The calculation follows BudgetType and calls itself for children, the father or a linked
 * category. Its input is the shared CategoryBuffer, so each step moves the Categories cursor,
 * loads the buffer and recurses, while a guard object brings both back on each way out.
 */
#include "export/category_values.h"

#include "export/field_texts.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/numbers.h"
#include "money/linked_amounts.h"

#include <cmath>

namespace {

namespace db = AFCoreDatabase;

constexpr qint32 kFatherField = 3;

// Puts the table and CategoryBuffer back on the record a calculation
// started from, whatever its look-ups visited.
class BackToCategory {
public:
    explicit BackToCategory(db::Handle h)
        : handle_(h), recordId_(db::CurrentRecordID(h)), saved_(DataStore().CategoryBuffer)
    {
    }
    ~BackToCategory()
    {
        // The record is read again where possible; the saved copy serves when there was no current
        // record or it cannot be reached.
        if (recordId_ != 0 && db::GoToRecordID(handle_, recordId_) && ReadCategoryRecord(DataStore().CategoryBuffer)) {
            return;
        }
        DataStore().CategoryBuffer = saved_;
    }
    BackToCategory(const BackToCategory&) = delete;
    BackToCategory& operator=(const BackToCategory&) = delete;

private:
    db::Handle handle_;
    qint32 recordId_;
    CategoryRecord saved_;
};

// Moves onto the category with the ID and reads it into CategoryBuffer.
bool GoToCategory(db::Handle h, qint32 categoryId)
{
    return db::FindFirst(h, 0, categoryId) && ReadCategoryRecord(DataStore().CategoryBuffer);
}

double MonthSumValue(double date, qint32 id)
{
    const QString text = GetMonthSumText(date, id);
    // A sum that cannot be converted counts as 0 here, so the budget calculation goes on.
    return text == QStringLiteral("?") ? 0 : SafeCDbl(text);
}

}  // namespace

QString GetMonthSumText(double date, qint32 id)
{
    const db::Handle h = DataStore().MonthlySumsHandle;
    if (h == 0) {
        return QStringLiteral("0");
    }
    // The result is not needed, since the loop compares date and ID itself. The walk relies on
    // date order: it stops at the first record past the date.
    db::FindFirst(h, 0, date);
    MSumRecord sum;
    bool match = false;
    for (; !db::IsEOF(h); db::MoveNext(h)) {
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0) {
            continue;
        }
        if (!ReadRecordInto(h, sum) || sum.Date > date) {
            break;
        }
        if (sum.Date == date && sum.ID == id) {
            match = true;
            break;
        }
    }
    if (!match) {
        return QStringLiteral("0");
    }
    double value = 0;
    // True means the conversion failed.
    if (CalcAmountFunction(sum.TotalAmountFunction, sum.Date, Settings().DisplayCurrencyID, value)) {
        return QStringLiteral("?");
    }
    return DecimalText(value);
}

double CalcCategoryFutureValue(int kind, double date, int depth)
{
    const db::Handle h = DataStore().CategoriesHandle;
    // A chain without repeats is no longer than the table, so a greater depth means a loop.
    if (h == 0 || depth > db::RecordCount(h)) {
        return 0;
    }
    // A copy, because the recursive calls overwrite the buffer.
    const CategoryRecord c = DataStore().CategoryBuffer;
    // MonthlyBudget has several meanings: an amount for type 1, a percentage for type 3 and a
    // linked ID for types 4 to 6.
    const qint32 linked = qint32(std::trunc(c.MonthlyBudget));
    switch (c.BudgetType) {
    case 1:
        return kind == 1 ? c.TotalBudget : c.MonthlyBudget;
    case 2: {
        BackToCategory back(h);
        double sum = 0;
        if (!db::FindFirst(h, kFatherField, c.CategoryID)) {
            return 0;
        }
        while (!db::IsEOF(h)) {
            if ((db::RecordAttributes(h) & db::AttrDeleted) == 0) {
                // The children stand together in the father order, so the first record of another
                // father ends the sum.
                if (!ReadCategoryRecord(DataStore().CategoryBuffer) ||
                    DataStore().CategoryBuffer.CategoryFatherID != c.CategoryID) {
                    break;
                }
                // Each child's own look-ups put the table back on the child.
                sum += CalcCategoryFutureValue(kind, date, depth + 1);
            }
            db::MoveNext(h);
        }
        return sum;
    }
    case 3: {
        if (c.CategoryFatherID == 0) {
            return 0;
        }
        BackToCategory back(h);
        if (!GoToCategory(h, c.CategoryFatherID)) {
            return 0;
        }
        // A share of the father's value: 2000 with a MonthlyBudget of 15 gives 300.
        return CalcCategoryFutureValue(kind, date, depth + 1) * c.MonthlyBudget / 100;
    }
    case 4:
        if (kind == 1) {
            return c.TotalAmount;
        }
        return MonthSumValue(date, linked);
    case 5: {
        if (kind != 1) {
            return MonthSumValue(date, linked);
        }
        BackToCategory back(h);
        // The linked category's stored total is taken as it is, without following that category's
        // own BudgetType; type 6 does follow it.
        return GoToCategory(h, linked) ? DataStore().CategoryBuffer.TotalAmount : 0;
    }
    case 6: {
        BackToCategory back(h);
        return GoToCategory(h, linked) ? CalcCategoryFutureValue(kind, date, depth + 1) : 0;
    }
    default:
        return 0;
    }
}

QString GetMonthBudgetText(double date)
{
    const DataStoreState& st = DataStore();
    if (st.CategoriesBudgetHandle == 0 || st.CategoriesHandle == 0) {
        return QStringLiteral("?");
    }
    return DecimalText(CalcCategoryFutureValue(2, date, 0));
}
