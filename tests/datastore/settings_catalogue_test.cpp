// The setting catalogue: every DefID with its variable, kind and store, and
// every DefID written through SaveDefault / SaveDefaultStr landing in the
// right store and variable with the right conversion.
#include "datastore/setting_catalogue.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/foundation_state.h"
#include "foundation/registry.h"
#include "settings_test_support.h"
#include "testenv.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using K = SettingKind;

// The catalogue as the program's documentation gives it: DefID, kind, and the
// variable's name where it has one of its own.
struct ExpectedSetting {
    qint32 defId;
    SettingKind kind;
    // Null where the setting has no variable name to check. The test then compares only the kind
    // and the applied flag.
    const char* variable;
};

// DefIDs 146 to 165 are left out because the test checks them in a loop of their own, and so are
// the settings that are stored but not applied. A new applied setting with a single DefID needs a
// row here too, or the reverse check at the end of the first test fails.
const ExpectedSetting kExpected[] = {
    {1, K::Long, "NewRecordCurrencyID"}, {2, K::Long, "DefaultAccountID"},
    {4, K::Long, "ViewScalePercent"}, {5, K::Date, "ListPeriodStart"},
    {6, K::Date, "ListPeriodEnd"}, {7, K::Date, "AnalysisPeriodStart"},
    {8, K::Date, "AnalysisPeriodEnd"}, {9, K::Boolean, "ConfirmDelete"},
    {10, K::Boolean, "AskConfirmPaymentMark"}, {11, K::Boolean, "AskConfirmBalanceMark"},
    {12, K::Integer, "AnalysisMarginPercent"}, {13, K::Long, "AnalysisMode"},
    {14, K::Byte, "MonthStartDay"}, {16, K::Long, "HomeCurrencyID"},
    {17, K::Text, "LanguageName"}, {18, K::Byte, "WeeklyDayOff"},
    {19, K::Long, nullptr}, {22, K::Long, "CharacterWidthMode"},
    {23, K::Long, nullptr}, {24, K::Boolean, "AlternateRowColors"},
    {25, K::Boolean, "ColorDisplay"}, {26, K::Text, nullptr},
    {27, K::Long, nullptr}, {29, K::Date, "TermsAcceptedDate"},
    {30, K::Date, "DataVersionDate"}, {31, K::Long, "SecondAmountCurrencyID"},
    {32, K::Long, "DisplayCurrencyID"}, {33, K::Long, nullptr},
    {34, K::Long, "DetailFrameColorIndex"}, {35, K::Long, "BarColorIndex"},
    {36, K::Long, "BarTopColorIndex"}, {37, K::Long, "KeyboardMode"},
    {38, K::Boolean, "ShowKeyboardForText"}, {39, K::Boolean, "PasswordOn"},
    {40, K::Byte, nullptr}, {41, K::Byte, nullptr},
    {42, K::Long, nullptr}, {43, K::Boolean, "ShowHints"},
    {44, K::Long, nullptr}, {45, K::Boolean, nullptr},
    {46, K::Long, nullptr}, {47, K::Boolean, "ShowScreenPictures"},
    {48, K::Long, "KeyboardBackColorIndex"}, {49, K::Long, "KeyboardLineColorIndex"},
    {50, K::Long, "CountryID"}, {51, K::Long, "SiteUserID"},
    {54, K::Date, nullptr}, {55, K::Date, nullptr},
    {56, K::Boolean, "VisualTextOrder"}, {57, K::Boolean, "ReverseExportText"},
    {58, K::Boolean, "ReverseImportText"}, {59, K::Long, "RatesSource"},
    {60, K::Text, "TextFieldSeparator"}, {61, K::Byte, "ActionsMonthMode"},
    {62, K::Text, "StartupPassword"}, {63, K::Byte, "DetailBackgroundMode"},
    {64, K::Long, "DetailBackColor"}, {65, K::Text, "DetailBackgroundImage"},
    {66, K::Long, "DetailTextColorIndex"}, {67, K::Long, "MenuHebrewEncoding"},
    {68, K::Boolean, "ShowButtonBar"}, {69, K::Long, "DetailLabelColorIndex"},
    {70, K::Byte, "DetailCornerSize"}, {71, K::Long, "DetailUnderlineColorIndex"},
    {72, K::Byte, "KeyboardBackgroundMode"}, {73, K::Text, "KeyboardBackgroundImage"},
    {77, K::Byte, "FinanceMonthMode"}, {78, K::Text, "UserEmail"},
    {79, K::Long, "ExportEncoding"}, {81, K::Long, nullptr},
    {82, K::Long, nullptr}, {83, K::Text, "CategoryFilterText"},
    {84, K::Byte, nullptr}, {85, K::Text, "DebugText"},
    {86, K::Byte, nullptr}, {87, K::Boolean, nullptr},
    {88, K::Boolean, nullptr}, {89, K::Boolean, nullptr},
    {90, K::Boolean, nullptr}, {91, K::Byte, "ExportWithTitles"},
    {92, K::Long, "UsageTipMask"}, {93, K::Boolean, nullptr},
    {94, K::Boolean, "KeyClickSound"}, {95, K::Boolean, "WarnEditedPayments"},
    {97, K::Byte, "InternetSyncMode"}, {98, K::Date, "SyncDeclinedTime"},
    {99, K::Date, nullptr}, {100, K::Boolean, nullptr},
    {101, K::Text, "CurrentFontName"}, {102, K::Integer, "CurrentFontSize"},
    {103, K::LongAndText, "CurrentFontCode"}, {104, K::Text, "SecondFontName"},
    {105, K::Integer, "SecondFontSize"}, {106, K::LongAndText, "SecondFontCode"},
    {107, K::Text, "ListFontName"}, {108, K::Integer, "ListFontSize"},
    {109, K::LongAndText, "ListFontCode"}, {110, K::Registry, "TextEncoding"},
    {111, K::Text, "ScriptFontSavedName"}, {112, K::Integer, "ScriptFontSize"},
    {113, K::LongAndText, "ScriptFontCode"}, {114, K::Long, nullptr},
    {115, K::Long, "DetailLabelTextColorIndex"}, {116, K::Long, nullptr},
    {117, K::Long, nullptr}, {119, K::Long, "StartScreen"},
    {120, K::Text, nullptr}, {121, K::Long, nullptr},
    {122, K::Text, nullptr}, {123, K::Byte, "QifExportEncoding"},
    {125, K::Long, nullptr}, {126, K::Long, nullptr},
    {127, K::Registry, "ReverseTextSetting"}, {128, K::Boolean, "ListFilterOn"},
    {129, K::Text, "ImportDatePattern"}, {130, K::Text, "ExportDatePattern"},
    {131, K::Date, "ExportPeriodStart"}, {132, K::Date, "ExportPeriodEnd"},
    {133, K::DoubleText, "SavingsAmounts[0]"}, {134, K::DoubleText, "SavingsAmounts[1]"},
    {135, K::Date, "SavingsStartDate"}, {136, K::DoubleText, "SavingsStartAmount"},
    {137, K::DoubleText, "SavingsMonthlyDeposit"}, {138, K::Long, "SavingsYears"},
    {139, K::SingleText, "SavingsYearlyRate"}, {140, K::Long, "SavingsOption"},
    {141, K::Text, "ActionsFields"}, {142, K::Text, "VendorsFields"},
    {143, K::Text, "CategoriesFields"}, {144, K::Text, "PersonsFields"},
    {145, K::Text, "AccountsFields"}, {200, K::Text, nullptr},
    {201, K::Text, "VendorsAndPersonsColumns[0]"}, {202, K::Text, "VendorsAndPersonsColumns[1]"},
    {203, K::Text, "VendorsAndPersonsColumns[2]"}, {204, K::Text, "ActionsColumns"},
    {205, K::Text, "AccountsColumns"}, {206, K::Text, "CategoriesColumns"},
    {207, K::Text, "CategoryReportColumns"}, {208, K::Text, "BudgetStatusColumns"},
    {220, K::Boolean, "MaskLoginPassword"}, {221, K::Boolean, "SecondSetActive"},
    {222, K::Long, nullptr}, {224, K::Long, "BirthYear"},
    {225, K::Long, nullptr}, {226, K::Long, nullptr},
    {227, K::Long, nullptr}, {300, K::Long, "ImportStartChoice"},
    {301, K::Long, "ExportStartChoice"}, {302, K::Long, "ChosenImportTemplate"},
    {303, K::Long, "ChosenExportTemplate"},
};

// The DefIDs that lie in the registry and the data set's table.
bool InRegistry(qint32 id)
{
    // The sort test calls this with the first DefID of an entry only, so an entry must not reach
    // across the edge of one of these ranges.
    return id == 110 || id == 127 || (id >= 500 && id <= 513) || (id >= 1000 && id <= 1999);
}
bool InDataDef(qint32 id)
{
    return (id >= 141 && id <= 145) || (id >= 10000 && id <= 10999);
}

// The accessor type has to match exactly: a target returning qint16& does not count as qint32. A
// target holding std::monostate gives false for every T.
template <typename T>
bool TargetIs(const SettingTarget& target)
{
    return std::holds_alternative<T& (*)(SettingsState&)>(target);
}

// Goes both ways: each expected DefID must be found with the right kind, and each single applied
// entry of the catalogue must be expected. Gaps are probed as well, so a range entry that is too
// wide shows up.
TEST(SettingCatalogue, HoldsEveryDefIdWithItsKindAndName)
{
    QSet<qint32> expectedIds;
    for (const ExpectedSetting& e : kExpected) {
        SCOPED_TRACE(e.defId);
        expectedIds.insert(e.defId);
        const SettingEntry* entry = FindSetting(e.defId);
        // ASSERT rather than EXPECT, since the next lines dereference the entry.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, e.kind);
        EXPECT_TRUE(entry->applied);
        if (e.variable) {
            EXPECT_STREQ(entry->variable, e.variable);
        }
    }
    // These twenty DefIDs map to array elements counted from 1: 146 is CategorySets[1] and 165 is
    // CategorySets[20].
    for (qint32 id = 146; id <= 165; ++id) {
        const SettingEntry* entry = FindSetting(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->kind, K::Text);
        EXPECT_EQ(QString::fromLatin1(entry->variable), QStringLiteral("CategorySets[%1]").arg(id - 145));
        expectedIds.insert(id);
    }
    // Stored but not applied, and the registry ranges.
    for (qint32 id : {250, 269, 270, 289, 10000, 10999}) {
        ASSERT_NE(FindSetting(id), nullptr) << id;
        EXPECT_FALSE(FindSetting(id)->applied) << id;
    }
    for (qint32 id = 500; id <= 513; ++id) {
        ASSERT_NE(FindSetting(id), nullptr) << id;
        EXPECT_FALSE(FindSetting(id)->applied) << id;
        // For these registry settings the variable's name and the name of the registry value are
        // one and the same text.
        EXPECT_STREQ(FindSetting(id)->variable, FindSetting(id)->registryValue);
    }
    // Both ends of the separator range are looked up, so an entry that stops short of 1999 fails
    // here.
    EXPECT_EQ(FindSetting(1000)->kind, K::ListSeparator);
    EXPECT_EQ(FindSetting(1999)->kind, K::ListSeparator);

    // Command numbers of the Options screen and gaps are not settings.
    for (qint32 id : {0, 3, 15, 20, 21, 28, 52, 53, 74, 75, 76, 80, 96, 118, 124, 166, 199, 209, 219,
                      223, 228, 249, 290, 299, 304, 499, 514, 999, 2000, 9999, 11000, -1}) {
        // Many of these sit right beside a range, such as 499 and 514 around 500 to 513, or 9999
        // and 11000 around 10000 to 10999, to catch a bound that is off by one.
        EXPECT_EQ(FindSetting(id), nullptr) << id;
    }
    // Nothing catalogued beyond the list above.
    for (const SettingEntry& entry : SettingCatalogue()) {
        // Ranges, unapplied entries and separators are passed over because expectedIds never
        // received them; only their lookups above cover them.
        if (entry.firstDefId == entry.lastDefId && entry.applied && entry.kind != K::ListSeparator) {
            EXPECT_TRUE(expectedIds.contains(entry.firstDefId)) << entry.firstDefId;
        }
    }
}

TEST(SettingCatalogue, IsSortedAndEveryTargetFitsItsKind)
{
    const auto catalogue = SettingCatalogue();
    // Addresses of the variables met so far, across first and second targets alike, to find two
    // settings that write to the same place.
    QSet<const void*> variables;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const SettingEntry& e = catalogue[i];
        SCOPED_TRACE(e.firstDefId);
        EXPECT_LE(e.firstDefId, e.lastDefId);
        // The last DefID of one entry must lie strictly below the first of the next, which rules
        // out overlaps and duplicates as well as a wrong order. The first entry has no
        // predecessor, and i - 1 would wrap round there.
        if (i > 0) {
            EXPECT_LT(catalogue[i - 1].lastDefId, e.firstDefId);
        }
        // Starts as false, so a kind without a case below fails the check instead of passing
        // unnoticed.
        bool fits = false;
        switch (e.kind) {
        case K::Long:
        // A registry setting takes its number from the registry, but its variable is a qint32 like
        // that of a Long.
        case K::Registry:
            fits = TargetIs<qint32>(e.target);
            break;
        case K::Integer:
            fits = TargetIs<qint16>(e.target);
            break;
        case K::Byte:
            fits = TargetIs<quint8>(e.target);
            break;
        case K::Boolean:
            fits = TargetIs<bool>(e.target);
            break;
        case K::Date:
        // Both end up in a double; they differ in the source, a Date coming from the record's
        // number and a DoubleText from its text.
        case K::DoubleText:
            fits = TargetIs<double>(e.target);
            break;
        case K::SingleText:
            fits = TargetIs<float>(e.target);
            break;
        case K::Text:
            // An unapplied text is only stored, so it may go without a variable.
            fits = TargetIs<QString>(e.target) || !e.applied;
            break;
        case K::LongAndText:
            // The number and the text of one record go to two variables, so both targets are
            // needed once the setting is applied.
            fits = (TargetIs<qint32>(e.target) && TargetIs<QString>(e.secondTarget)) || !e.applied;
            break;
        case K::ListSeparator:
            // One entry covers many DefIDs and cannot name a single variable. The array element is
            // worked out from the DefID instead, as 1021 gives list 1, column 1.
            fits = std::holds_alternative<std::monostate>(e.target);
            break;
        }
        EXPECT_TRUE(fits);
        // Comparing the two truth values checks both directions: a DefID in the ranges must use
        // the registry, and one outside them must not.
        EXPECT_EQ(e.store == SettingStore::Registry, InRegistry(e.firstDefId));
        EXPECT_EQ(e.store == SettingStore::DataDef, InDataDef(e.firstDefId));
        if (e.kind == K::Registry || e.store == SettingStore::Registry) {
            // Separators are exempt because their value name is built from the DefID, such as
            // RegSep1021.
            EXPECT_TRUE(e.registryValue != nullptr || e.kind == K::ListSeparator);
        }
        // No two settings share a variable.
        for (const SettingTarget* target : {&e.target, &e.secondTarget}) {
            const void* address = std::visit(
                [](auto accessor) -> const void* {
                    // std::monostate cannot be called, so this branch has to be settled at compile
                    // time. Its null address is skipped below; otherwise all the empty targets
                    // would count as one shared variable.
                    if constexpr (std::is_same_v<decltype(accessor), std::monostate>) {
                        return nullptr;
                    } else {
                        return &accessor(Settings());
                    }
                },
                *target);
            if (address) {
                EXPECT_FALSE(variables.contains(address)) << e.variable;
                variables.insert(address);
            }
        }
    }
}

// --- every DefID through SaveDefault -----------------------------------------

class SettingsSaveTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ReadDefaults();  // creates both tables
    }
};

// The value and text a DefID is saved with, and what its variable must then
// hold (as TargetText gives it).
struct SaveCase {
    qint32 value = 0;
    QString text;
    bool asText = false;  // through SaveDefaultStr
    // Left empty when the save must not change the first target. The test then also expects no key
    // for it among the changes.
    QString expected;
    QString expectedSecond;
};

// Most values are built from the DefID, so that a record or variable mixed up with another
// setting's shows. The prefixes of the expected texts follow TargetText: n for whole numbers, b
// for flags, f for floating point and s for strings.
SaveCase CaseFor(const SettingEntry& e, qint32 id)
{
    SaveCase c;
    switch (e.kind) {
    case K::Long:
        // The negative numbers lie below the 16-bit range, so a cut to a shorter type would show:
        // DefID 4 is saved as -70004. Registry settings get small positive numbers, 500 giving
        // 505. These expect their variable to change on saving, although ApplyDefault leaves
        // unapplied ones alone.
        c.value = e.store == SettingStore::Registry ? 5 + id : -70000 - id;
        c.expected = QStringLiteral("n:%1").arg(c.value);
        break;
    case K::Integer:
        // Too big for a byte yet within 16 bits: DefID 102 gives 1102.
        c.value = 1000 + id;
        c.expected = QStringLiteral("n:%1").arg(c.value);
        break;
    case K::Byte:
        // A setting with a narrower limit, such as the month's start day, gets 17. The others get
        // 200 to 249, above what a signed byte could hold: DefID 18 gives 218.
        c.value = e.acceptMax < 255 ? 17 : 200 + id % 50;
        c.expected = QStringLiteral("n:%1").arg(c.value);
        break;
    case K::Boolean:
        // The registry case saves 2 to show that a number other than 1 reads as false; the others
        // save 1 and expect true.
        c.value = e.store == SettingStore::Registry ? 2 : 1;
        c.expected = e.store == SettingStore::Registry ? QStringLiteral("b:0") : QStringLiteral("b:1");
        // A flag with a second variable must set both to the same value.
        c.expectedSecond = e.secondTarget.index() != 0 ? c.expected : QString();
        break;
    case K::Date:
        c.value = 40000 + id;
        c.expected = QStringLiteral("f:%1").arg(c.value);
        break;
    case K::Text:
        c.asText = true;
        c.value = id;
        // The umlaut, the bar and the comma check that the text passes through the store
        // unchanged, without being split or losing its encoding.
        c.text = QStringLiteral("text %1 \u00FC|,").arg(id);
        // An unapplied text outside the registry is stored only, so no variable may change.
        c.expected = e.applied || e.store == SettingStore::Registry ? QStringLiteral("s:") + c.text : QString();
        break;
    case K::DoubleText:
        c.asText = true;
        // A quarter is exact in binary, so 17 digits still print DefID 133 as plain 133.25. The
        // dot in the text needs a dot as the decimal separator in force.
        c.text = QStringLiteral("%1.25").arg(id);
        c.expected = QStringLiteral("f:%1").arg(id + 0.25, 0, 'g', 17);
        break;
    case K::SingleText:
        c.asText = true;
        c.text = QStringLiteral("4.5");
        c.expected = QStringLiteral("f:4.5");
        break;
    case K::Registry:
        c.value = 3;
        c.expected = QStringLiteral("n:3");
        break;
    case K::LongAndText:
        c.asText = true;
        c.value = 300 + id;
        c.text = QStringLiteral("coverage %1").arg(id);
        // Without this flag the record is still written, with number and text, but neither
        // variable may move.
        if (e.applied) {
            c.expected = QStringLiteral("n:%1").arg(c.value);
            c.expectedSecond = QStringLiteral("s:") + c.text;
        }
        break;
    case K::ListSeparator:
        // The expected text stays empty because the element lies in an array without a target; the
        // test compares it by list and column. DefID 1021 gives 101 and 1323 gives 116.
        c.value = 100 + (id - 1000) / 20;
        break;
    }
    return c;
}

// Puts the opposite value into the variable first, so the save must change it.
void PrimeVariable(const SettingEntry& e, const SaveCase& c)
{
    // Flags have just two values, so one might hold the expected value already and the change
    // would go unseen. SettingVariable gives null for a target of another type, which leaves other
    // kinds untouched.
    if (bool* flag = SettingVariable<bool>(e.target)) {
        *flag = c.expected != QLatin1String("b:1");
    }
    if (bool* flag = SettingVariable<bool>(e.secondTarget)) {
        *flag = c.expected != QLatin1String("b:1");
    }
}

// Saves DefID after DefID without clearing the stores between them, then reads everything back at
// the end. The final comparison therefore covers all the records together.
TEST_F(SettingsSaveTest, EveryDefIdLandsInItsStoreAndVariable)
{
    QList<qint32> ids;
    for (const SettingEntry& e : SettingCatalogue()) {
        if (e.firstDefId == e.lastDefId) {
            ids << e.firstDefId;
        } else {
            ids << e.firstDefId << e.lastDefId;
        }
    }
    // The ends of the separator range, 1000 and 1999, fall outside the array (list 0 and list 49),
    // so two DefIDs inside it are added.
    ids << 1021 << 1323;  // list 1 column 1, list 16 column 3

    for (qint32 id : ids) {
        SCOPED_TRACE(id);
        const SettingEntry& e = *FindSetting(id);
        const SaveCase c = CaseFor(e, id);
        PrimeVariable(e, c);
        // Taken after the priming, which would otherwise count as a change made by the save.
        const auto before = SnapshotSettings();
        const bool saved = c.asText ? SaveDefaultStr(id, c.text, c.value) : SaveDefault(id, c.value);
        EXPECT_TRUE(saved || e.kind == K::ListSeparator);
        const auto after = SnapshotSettings();

        // The variable, and nothing else.
        QStringList expectedChanges;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(TargetText(e.target), c.expected);
            // Snapshot keys are the entry's first DefID with a for the first target and b for the
            // second, so 62a is the variable of DefID 62.
            expectedChanges << QString::number(e.firstDefId) + QStringLiteral("a");
        }
        if (!c.expectedSecond.isEmpty()) {
            EXPECT_EQ(TargetText(e.secondTarget), c.expectedSecond);
            expectedChanges << QString::number(e.firstDefId) + QStringLiteral("b");
        }
        // Twenty DefIDs belong to each list: 1323 - 1000 = 323 gives list 16, column 3. For other
        // kinds the result is meaningless, and the check of the kind below keeps it from being
        // used.
        const int list = (id - 1000) / 20;
        const int column = (id - 1000) % 20;
        if (e.kind == K::ListSeparator && list >= 1 && list <= 16 && column >= 1 && column <= 3) {
            EXPECT_EQ(Settings().ListSeparatorX[list][column], c.value);
            expectedChanges << QStringLiteral("sep%1.%2").arg(list).arg(column);
        }
        // The whole list must match, so a save that touches one more variable fails even when its
        // own variable is right.
        EXPECT_EQ(ChangedKeys(before, after), expectedChanges);

        // The store.
        const StoredSetting stored{c.value, c.asText ? c.text : QString()};
        switch (e.store) {
        case SettingStore::Def:
            EXPECT_EQ(StoredRecord(id, kUseDef), stored);
            // The same DefID must be missing from the other table, since a record in both would
            // leave two values for one setting.
            EXPECT_FALSE(StoredRecord(id, kUseDataDef).has_value());
            break;
        case SettingStore::DataDef:
            EXPECT_EQ(StoredRecord(id, kUseDataDef), stored);
            EXPECT_FALSE(StoredRecord(id, kUseDef).has_value());
            break;
        case SettingStore::Registry: {
            EXPECT_FALSE(StoredRecord(id, kUseDef).has_value());
            EXPECT_FALSE(StoredRecord(id, kUseDataDef).has_value());
            const QString name = e.kind == K::ListSeparator ? SeparatorRegValueName(id)
                                                             : QString::fromLatin1(e.registryValue);
            // The registry holds text, so a number is compared in its decimal form.
            EXPECT_EQ(GetRegValue(name), c.asText ? c.text : QString::number(c.value));
            break;
        }
        }
    }

    // Everything comes back from the stores into fresh variables, except the
    // start-up password, which is loaded as its hash.
    const auto saved = SnapshotSettings();
    // Emptying the variables first proves that the values come from the stores and are not left
    // over from the saves above.
    ResetSettingsState();
    ReadDefaults();
    auto loaded = SnapshotSettings();
    EXPECT_TRUE(loaded.value(QStringLiteral("62a")).startsWith(QStringLiteral("s:$pbkdf2-sha256$")));
    // Only the prefix of the hash is compared above. The saved value is then put in its place, so
    // that the comparison of all the other variables can demand no difference at all.
    loaded[QStringLiteral("62a")] = saved.value(QStringLiteral("62a"));
    EXPECT_EQ(ChangedKeys(saved, loaded), QStringList());
}

// --- ApplyDefault's own rules ------------------------------------------------

class ApplyDefaultTest : public DataFolderTest {};

TEST_F(ApplyDefaultTest, MonthStartDayTakesOnlyDaysOfTheMonth)
{
    Settings().MonthStartDay = 5;
    // A refused value keeps the old day instead of being clamped. Cut to a byte, 256 would become
    // 0 and -1 would become 255, so the range must be checked on the full number.
    for (qint32 value : {0, 32, -1, 256}) {
        ApplyDefault(14, value, QString());
        EXPECT_EQ(Settings().MonthStartDay, 5) << value;
    }
    ApplyDefault(14, 31, QString());
    EXPECT_EQ(Settings().MonthStartDay, 31);
    ApplyDefault(14, 1, QString());
    EXPECT_EQ(Settings().MonthStartDay, 1);
}

TEST_F(ApplyDefaultTest, BooleansAreTrueOnlyForOne)
{
    // 257 has a low byte of 1 and would read as true if it were narrowed before the comparison.
    for (auto [value, expected] : {std::pair{1, true}, {2, false}, {0, false}, {-1, false}, {257, false}}) {
        Settings().ConfirmDelete = !expected;
        ApplyDefault(9, value, QString());
        EXPECT_EQ(Settings().ConfirmDelete, expected) << value;
    }
    Settings().SecondSetActive = {false, false};
    ApplyDefault(221, 1, QString());
    EXPECT_TRUE(Settings().SecondSetActive[0]);
    EXPECT_TRUE(Settings().SecondSetActive[1]);
    ApplyDefault(221, 0, QString());
    EXPECT_FALSE(Settings().SecondSetActive[0]);
    EXPECT_FALSE(Settings().SecondSetActive[1]);
}

TEST_F(ApplyDefaultTest, NumbersThatDoNotFitTheirTypeAreIgnored)
{
    Settings().CurrentFontSize = 9;
    // 40000 is above the 16-bit limit of 32767 and leaves the 9 in place, while -32768, the lowest
    // value that fits, is taken.
    ApplyDefault(102, 40000, QString());
    EXPECT_EQ(Settings().CurrentFontSize, 9);
    ApplyDefault(102, -32768, QString());
    EXPECT_EQ(Settings().CurrentFontSize, -32768);

    Settings().WeeklyDayOff = 3;
    ApplyDefault(18, 256, QString());
    EXPECT_EQ(Settings().WeeklyDayOff, 3);
    ApplyDefault(18, -1, QString());
    EXPECT_EQ(Settings().WeeklyDayOff, 3);
    ApplyDefault(18, 255, QString());
    EXPECT_EQ(Settings().WeeklyDayOff, 255);
}

// The number and text passed in are ignored. Unlike the numbers above, a value out of range is not
// refused but brought to the nearest limit, 0 or 32767, and a missing or unreadable one becomes 0.
TEST_F(ApplyDefaultTest, ListSeparatorsComeFromTheRegistry)
{
    struct Case {
        const char* stored;  // nullptr: no value
        qint16 expected;
    };
    const Case cases[] = {{"150", 150}, {"40000", 32767}, {"32767", 32767}, {"-5", 0},
                          {"0", 0},     {"abc", 0},       {nullptr, 0},     {"12.5", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        DeleteRegValue(QStringLiteral("RegSep1021"));
        if (c.stored) {
            SetRegValue(QStringLiteral("RegSep1021"), QString::fromLatin1(c.stored));
        }
        // Neither 0 nor any expected value, so a case expecting 0 proves that the element was
        // really written.
        Settings().ListSeparatorX[1][1] = 77;
        ApplyDefault(1021, 999, QStringLiteral("ignored"));
        EXPECT_EQ(Settings().ListSeparatorX[1][1], c.expected);
    }
    // Column 4, list 0 and list 17 are outside the array and change nothing.
    for (qint32 id : {1024, 1000, 1003, 1340, 1341, 1999}) {
        // A usable value is put in the registry first, so a write outside the array's bounds would
        // have something to store. DefID 1024 is list 1, column 4; 1340 is list 17, column 0.
        SetRegValue(SeparatorRegValueName(id), QStringLiteral("150"));
        const auto before = SnapshotSettings();
        ApplyDefault(id, 0, QString());
        EXPECT_EQ(ChangedKeys(before, SnapshotSettings()), QStringList()) << id;
    }
    SetRegValue(QStringLiteral("RegSep1323"), QStringLiteral("321"));
    ApplyDefault(1323, 0, QString());
    EXPECT_EQ(Settings().ListSeparatorX[16][3], 321);
}

TEST_F(ApplyDefaultTest, RegistrySettingsIgnoreTheRecord)
{
    SetRegValue(QStringLiteral("RegEncoding"), QStringLiteral("2"));
    // The record says 7 in both number and text, yet the registry's 2 must win.
    ApplyDefault(110, 7, QStringLiteral("7"));
    EXPECT_EQ(Settings().TextEncoding, 2);
    SetRegValue(QStringLiteral("RegReverseText"), QStringLiteral("x1"));
    Settings().ReverseTextSetting = 4;
    ApplyDefault(127, 1, QString());
    // Text that is no number gives 0 and replaces the 4 set before; the old value is not kept.
    EXPECT_EQ(Settings().ReverseTextSetting, 0);
}

TEST_F(ApplyDefaultTest, NumberTextsFollowTheDecimalSeparator)
{
    Foundation().DecimalSeparator = QStringLiteral(",");
    ApplyDefault(139, 0, QStringLiteral("4,5"));
    EXPECT_FLOAT_EQ(Settings().SavingsYearlyRate, 4.5f);
    // With a comma as decimal separator the dot only groups thousands and is dropped, giving
    // 1234.75.
    ApplyDefault(136, 0, QStringLiteral("1.234,75"));
    EXPECT_DOUBLE_EQ(Settings().SavingsStartAmount, 1234.75);
    // Text that is no number overwrites the 4.5 from above with 0, whereas a whole number out of
    // range leaves its variable alone.
    ApplyDefault(139, 0, QStringLiteral("four"));
    EXPECT_FLOAT_EQ(Settings().SavingsYearlyRate, 0.0f);
    ApplyDefault(133, 0, QString());
    EXPECT_DOUBLE_EQ(Settings().SavingsAmounts[0], 0.0);

    Foundation().DecimalSeparator = QStringLiteral(".");
    ApplyDefault(134, 0, QStringLiteral("250.5"));
    EXPECT_DOUBLE_EQ(Settings().SavingsAmounts[1], 250.5);
}

TEST_F(ApplyDefaultTest, CategorySetsCountFromOne)
{
    // The index is the DefID less 145, so 150 fills element 5. Element 0 belongs to no DefID and
    // must stay empty.
    ApplyDefault(150, 0, QStringLiteral("set five"));
    EXPECT_EQ(Settings().CategorySets[5], QStringLiteral("set five"));
    ApplyDefault(146, 0, QStringLiteral("first name"));
    ApplyDefault(165, 0, QStringLiteral("last definition"));
    EXPECT_EQ(Settings().CategorySets[1], QStringLiteral("first name"));
    EXPECT_EQ(Settings().CategorySets[20], QStringLiteral("last definition"));
    EXPECT_TRUE(Settings().CategorySets[0].isEmpty());
}

TEST_F(ApplyDefaultTest, FontCodesKeepNumberAndCoverage)
{
    // One call fills two variables: the number goes to the code and the text to the coverage.
    ApplyDefault(113, 177, QStringLiteral("0590-05FF"));
    EXPECT_EQ(Settings().ScriptFontCode, 177);
    EXPECT_EQ(Settings().ScriptFontCoverage, QStringLiteral("0590-05FF"));
}

TEST_F(ApplyDefaultTest, UncataloguedAndUnappliedDefIdsChangeNothing)
{
    const auto before = SnapshotSettings();
    // Mixes stored but unapplied settings, such as 250 and 10001, with DefIDs that have no entry,
    // such as 80 and -7. ApplyDefault must cope with a lookup that finds nothing.
    for (qint32 id : {250, 289, 500, 502, 508, 513, 10001, 80, 96, 118, 3, 15, 0, -7, 2000, 99999}) {
        ApplyDefault(id, 1, QStringLiteral("1"));
    }
    EXPECT_EQ(ChangedKeys(before, SnapshotSettings()), QStringList());
    EXPECT_TRUE(LngToBool(1));
    EXPECT_FALSE(LngToBool(2));
}

}  // namespace
