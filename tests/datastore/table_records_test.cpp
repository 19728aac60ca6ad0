/*
 * Checks that each record struct agrees with its schema text and that its values survive a trip
 * through a real table. The templated check compares the field count and field types first, then
 * writes a record of distinct values, reads it back both as a struct and as a raw store record,
 * and compares each with what was written. A separate test covers a store record with fewer values
 * than the struct has fields.
 */
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "table_test_support.h"
#include "testenv.h"

#include <QMetaType>

using namespace table_test;

namespace {

// The C++ type every schema type word is held in.
int MetaTypeOfWord(const QString& word)
{
    const QString w = word.toLower();
    // The schema words do not follow the C++ names: Long is held in 32 bits and Integer in 16. A
    // date is held as a double.
    if (w == "long") return QMetaType::Int;
    if (w == "integer") return QMetaType::Short;
    if (w == "byte") return QMetaType::UChar;
    if (w == "single") return QMetaType::Float;
    if (w == "double" || w == "date") return QMetaType::Double;
    if (w == "string") return QMetaType::QString;
    if (w == "boolean") return QMetaType::Bool;
    return QMetaType::UnknownType;
}

// A record whose every field holds a value of its own, different from the
// defaults and from the other fields.
template <typename R>
R Distinct()
{
    R record;
    int index = 0;
    std::apply(
        [&](auto... member) {
            // The comma fold runs from left to right, so index follows the field order. A floating
            // field in second place gets 2.25 and a whole-number field in third place gets 9. The
            // added quarter has an exact binary form, so it comes back unchanged even from a
            // Single.
            auto fill = [&](auto m) {
                using T = std::remove_cvref_t<decltype(record.*m)>;
                ++index;
                if constexpr (std::is_same_v<T, QString>) {
                    record.*m = QStringLiteral("text %1 \u05d0").arg(index);
                } else if constexpr (std::is_same_v<T, bool>) {
                    record.*m = true;
                } else if constexpr (std::is_floating_point_v<T>) {
                    record.*m = T(index) + T(0.25);
                } else {
                    record.*m = T(index * 3);
                }
            };
            (fill(member), ...);
        },
        R::Fields());
    return record;
}

class TableRecordsTest : public DataFolderTest {
protected:
    template <typename R>
    void CheckRecordType(const char* label, const QString& schema)
    {
        SCOPED_TRACE(label);
        const QStringList fields = schema.split(QLatin1Char(','));
        const AFCoreDatabase::Record empty = ToStoreRecord(R{});
        // Both counts must match before the loop, which indexes the store record by schema
        // position. A failed ASSERT leaves only this function, so the record types after it are
        // still checked.
        ASSERT_EQ(RecordFieldCount<R>(), fields.size());
        ASSERT_EQ(empty.size(), fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            // The type is the last word of an entry: "GID Long" gives "Long", which must be held
            // as an Int.
            const QString word = fields.at(i).trimmed().section(QLatin1Char(' '), -1);
            EXPECT_EQ(empty.at(i).metaType().id(), MetaTypeOfWord(word)) << "field " << i;
        }

        // Whole records through a real table, and back.
        const R written = Distinct<R>();
        MakeRecordTable(QStringLiteral("Layout"), schema, QList<R>{written});
        db::Handle h = 0;
        ASSERT_TRUE(OpenPDBFile(QStringLiteral("Layout"), h, OpenModeRead, 0));
        R read;
        ASSERT_TRUE(ReadRecordInto(h, read));
        EXPECT_EQ(ToStoreRecord(read), ToStoreRecord(written));
        // Each field landed in the column of its name.
        AFCoreDatabase::Record stored;
        ASSERT_TRUE(db::ReadRecord(h, stored));
        EXPECT_EQ(stored, ToStoreRecord(written));
        db::CloseDatabase(h);
    }
};

TEST_F(TableRecordsTest, EveryRecordHoldsItsSchemaInOrder)
{
    CheckRecordType<CategoryRecord>("CategoryRecord", CategoriesSchema);
    CheckRecordType<AccountRecord>("AccountRecord", AccountsSchema);
    CheckRecordType<ActionRecord>("ActionRecord", ActionsSchema);
    CheckRecordType<ActionCategoryRecord>("ActionCategoryRecord", ActionCategoriesSchema);
    CheckRecordType<ActionPersonRecord>("ActionPersonRecord", ActionPersonsSchema);
    CheckRecordType<CurrencyRecord>("CurrencyRecord", CurrenciesSchema);
    CheckRecordType<PersonRecord>("PersonRecord", PersonsSchema);
    CheckRecordType<VendorRecord>("VendorRecord", UserVendorsSchema);
    CheckRecordType<CategoryBudgetRecord>("CategoryBudgetRecord", CategoriesBudgetSchema);
    CheckRecordType<MSumRecord>("MSumRecord", CategoriesMSumSchema);
    CheckRecordType<PersonalFieldRecord>("PersonalFieldRecord", PersonalFieldsSchema);
}

TEST(TableRecordConversion, AShortRecordLeavesTheRestEmpty)
{
    CurrencyRecord currency;
    currency.Description = QStringLiteral("stale");
    // Three values reach the first three fields. Description was given a text beforehand to prove
    // that the fields past the end are reset, not merely left alone.
    FromStoreRecord(AFCoreDatabase::Record{qint32(4), quint8(2), QStringLiteral("Gold")}, currency);
    EXPECT_EQ(currency.CurrencyID, 4);
    EXPECT_EQ(currency.CurrencyType, 2);
    EXPECT_EQ(currency.CurrencyName, QStringLiteral("Gold"));
    EXPECT_TRUE(currency.Description.isEmpty());
    EXPECT_EQ(currency.GID, 0);
}

}  // namespace
