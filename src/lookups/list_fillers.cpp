/*
 * Fills list controls with the choices of the pickers, each row carrying the number that
 * identifies it as its ItemData. Most fillers clear the list on request and then append, so
 * several can be stacked in one list if only the first clears. The rows come from fixed tables of
 * text numbers, from the language sections, or from database tables opened through TableUse for
 * the length of the call. Rows that can be preselected go through AddRow, which compares nothing
 * itself but selects when its caller says so. The functions at the end search, trim, size or
 * navigate lists that are already filled.
 */
#include "lookups/list_fillers.h"

#include "datastore/settings_state.h"
#include "datastore/setting_defaults.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_module_support.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "money/rates.h"

#include <algorithm>
#include <vector>

namespace db = AFCoreDatabase;
using platform::ListControl;
using table_modules_detail::TableUse;

namespace {

// Field positions of the tables the fillers read.
constexpr int kAccountIdField = 0;
// These positions must follow the field order of the tables, since the fillers read by number and
// not by name.
constexpr int kAccountTypeField = 1;
constexpr int kAccountNameField = 10;
constexpr int kCurrencyIdField = 0;
constexpr int kCurrencyTypeField = 1;
constexpr int kCurrencyNameField = 2;
constexpr int kVendorIdField = 0;
constexpr int kVendorNameField = 1;

constexpr int kPayTypeTextBase = 52;
constexpr int kCreditCardType = 1;
// The finance-data series of a group are numbered group x 10 + 1 to 9.
constexpr int kSeriesPerGroup = 9;
constexpr int kLastGroup = 100;
constexpr int kCountryType = 9;

// An index outside the loaded texts gives an empty string, so the row is still added, blank but
// with its ItemData.
QString UIText(int index)
{
    const auto& texts = Language().UITexts;
    return index >= 0 && index < int(texts.size()) ? texts[std::size_t(index)] : QString();
}

void AddRow(ListControl& list, const QString& text, qint32 itemData, bool selected)
{
    // The row number comes from addItem, so the right row is selected even when the list already
    // held others.
    const int row = list.addItem(text, itemData);
    if (selected) {
        list.setSelected(row, true);
    }
}

void ClearWhenAsked(ListControl& list, bool clearFirst)
{
    if (clearFirst) {
        list.clear();
    }
}

// The series of one group of a finance kind, from number first on, until
// the first number without a name.
void AddFinanceGroup(ListControl& list, int kind, int group, int first, qint32 current)
{
    // Group 98 runs from 981 to 989. The first gap ends the group, so a named series behind a gap
    // is not listed.
    for (int i = first; i <= kSeriesPerGroup; ++i) {
        const qint32 number = group * 10 + i;
        QString name = FinanceDataName(quint8(kind), number);
        if (name.isEmpty()) {
            return;
        }
        // FinanceDataName decides whether a series exists, and the translation only replaces the
        // text shown. For kind 3 and number 12 the text number is 40000 + 3000 + 12 = 43012.
        const QString translated = GetResourceTextByID(40000 + kind * 1000 + number);
        if (!translated.isEmpty()) {
            name = translated;
        }
        AddRow(list, name, number, number == current);
    }
}

}  // namespace

void AddTextItemSelected(ListControl& list, int baseIndex, int offset, qint32 itemData, qint32 current)
{
    AddRow(list, UIText(baseIndex + offset), itemData, itemData == current);
}

// Pay type 7 shows text 52 + 7 = 59.
void AddPayTypeItem(ListControl& list, int payType, qint32 current)
{
    AddRow(list, UIText(kPayTypeTextBase + payType), payType, payType == current);
}

void AddTextItem(ListControl& list, int index, qint32 itemData)
{
    list.addItem(UIText(index), itemData);
}

void InsertTextItemAtTop(ListControl& list, int index, qint32 itemData)
{
    list.insertItem(0, UIText(index), itemData);
}

void AddOtherItem(ListControl& list)
{
    list.addItem(GetResourceText(61, 123), OtherItemData);
}

void FillPayTypeList(ListControl& list, int accountTypeId, bool clearFirst, qint32 current)
{
    ClearWhenAsked(list, clearFirst);
    static const std::vector<int> kCard = {7, 8, 5, 6};
    static const std::vector<int> kBank = {2, 3, 4, 5, 6};
    static const std::vector<int> kCash = {1};
    static const std::vector<int> kNone;
    // Each vector is in the order of display. An account type other than 1 to 3 adds no rows,
    // though the list has still been cleared when asked.
    const std::vector<int>& payTypes = accountTypeId == 1   ? kCard
                                       : accountTypeId == 2 ? kBank
                                       : accountTypeId == 3 ? kCash
                                                            : kNone;
    for (const int payType : payTypes) {
        AddPayTypeItem(list, payType, current);
    }
}

void FillRepeatPeriodList(ListControl& list, bool clearFirst, qint32 current)
{
    ClearWhenAsked(list, clearFirst);
    // Each pair is the text index and then the ItemData, in display order, which is why 255 and
    // 254 stand between 1 and 2.
    static constexpr std::pair<int, qint32> kPeriods[] = {{44, 1}, {50, 255}, {51, 254}, {45, 2},
                                                          {46, 3}, {47, 4},   {48, 7},   {49, 13}};
    for (const auto& [index, specialId] : kPeriods) {
        AddTextItemSelected(list, index, 0, specialId, current);
    }
}

void FillFourTextChoices(ListControl& list, bool clearFirst)
{
    ClearWhenAsked(list, clearFirst);
    for (int i = 1; i <= 4; ++i) {
        AddTextItem(list, 61 + i, i);
    }
}

// The ItemData counts from 0, so a current of 0 selects the first row, and a negative one selects
// none.
void FillListFromScreenTexts(ListControl& list, bool clearFirst, int baseIndex, int count, qint32 current)
{
    ClearWhenAsked(list, clearFirst);
    for (int i = 0; i < count; ++i) {
        AddTextItemSelected(list, baseIndex, i, i, current);
    }
}

void FillMonthNumbersList(ListControl& list, qint32 current, bool clearFirst)
{
    ClearWhenAsked(list, clearFirst);
    for (int month = 1; month <= 12; ++month) {
        AddRow(list, QString::number(month), month, month == current);
    }
}

void FillYearsList(ListControl& list, qint32 current, bool clearFirst)
{
    ClearWhenAsked(list, clearFirst);
    // Read once, so all seven rows are based on the same year. In 2024 they run from 2023 to 2029,
    // and a current year outside them leaves nothing selected.
    const int thisYear = Today().year();
    for (int year = thisYear - 1; year <= thisYear + 5; ++year) {
        AddRow(list, QString::number(year), year, year == current);
    }
}

void FillAccountsPicker(ListControl& list, bool skipCreditCards, bool clearFirst, qint32 excludedAccountId)
{
    ClearWhenAsked(list, clearFirst);
    TableUse accounts(TableNumber::Accounts, 0, false);
    const db::Handle h = accounts.handle();
    // Without the table the list keeps what it held after the optional clearing.
    if (h == 0) {
        return;
    }
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        const qint32 id = db::GetField(h, kAccountIdField).toInt();
        // An ID that no account has excludes nothing. The account type is read only when credit
        // cards are to be skipped.
        if (id == excludedAccountId ||
            (skipCreditCards && db::GetField(h, kAccountTypeField).toInt() == kCreditCardType)) {
            continue;
        }
        list.addItem(db::GetField(h, kAccountNameField).toString(), id);
    }
}

void FillVendorsList(ListControl& list, bool clearFirst)
{
    ClearWhenAsked(list, clearFirst);
    TableUse vendors(TableNumber::UserVendors, 0, false);
    const db::Handle h = vendors.handle();
    if (h == 0) {
        return;
    }
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        list.addItem(db::GetField(h, kVendorNameField).toString(), db::GetField(h, kVendorIdField).toInt());
    }
}

void AddCurrencyItemsOfType(ListControl& list, int currencyType, qint32 current)
{
    TableUse currencies(TableNumber::Currencies, 0, false);
    const db::Handle h = currencies.handle();
    if (h == 0) {
        return;
    }
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        const qint32 id = db::GetField(h, kCurrencyIdField).toInt();
        // Rows with an ID of 0 or below are passed over, whatever their type.
        if (id > 0 && db::GetField(h, kCurrencyTypeField).toInt() == currencyType) {
            AddRow(list, db::GetField(h, kCurrencyNameField).toString(), id, id == current);
        }
    }
}

// The position returned counts only the rows added here. If the list already held rows, it is not
// the row index in the control. With texts 0, 3 and 5, skipNonPositive set and 5 selected, the
// result is 1.
int FillListFromResources(ListControl& list, qint32 section, qint32 selectedNumber, bool clearFirst,
                          bool skipNonPositive, qint32 lowest, qint32 highest)
{
    ClearWhenAsked(list, clearFirst);
    int added = 0;
    int selectedPosition = -1;
    ForEachSectionText(section, [&](qint32 number, const QString& text) {
        if ((skipNonPositive && number <= 0) || number < lowest || number > highest) {
            // Returning true goes on with the next text, so a number outside the range is skipped
            // without ending the walk.
            return true;
        }
        const bool selected = number == selectedNumber;
        AddRow(list, text, number, selected);
        if (selected) {
            selectedPosition = added;
        }
        ++added;
        return true;
    });
    return selectedPosition;
}

void FillFinanceItemsList(int currencyType, ListControl& list, bool clearFirst, bool skipNonPositive,
                          qint32 current)
{
    ClearWhenAsked(list, clearFirst);
    AddCurrencyItemsOfType(list, currencyType, current);
    // Passes false for clearing, because the user's items have just been added to the same list.
    // Type 9 reads section 49.
    FillListFromResources(list, 40 + currencyType, current, false, skipNonPositive, 0, 999);
}

void FillCountriesList(ListControl& list)
{
    list.clear();
    // Every item has an ID above 0: current 0 selects none.
    FillFinanceItemsList(kCountryType, list, false, true, 0);
}

void FillFinanceDataList(int currencyType, qint32 group, ListControl& list, bool clearFirst, qint32 current,
                         bool allGroups)
{
    ClearWhenAsked(list, clearFirst);
    AddCurrencyItemsOfType(list, currencyType, current);
    // The interest rates' groups 98 and 99 follow groups 0 and 1; listing
    // every group, they come once, as those follow-ups.
    const auto addGroupWithFollowUps = [&](int g) {
        // For types 2 and 3, group 4 is listed as group 0, with type 3 starting at its second
        // series. As g itself is changed, the tests below see 0: type 3 with group 4 lists numbers
        // 2 to 9 and then group 98, while type 2 lists 1 to 9 and nothing after.
        int first = 1;
        if (g == 4 && (currencyType == 3 || currencyType == 2)) {
            first = currencyType == 3 ? 2 : 1;
            g = 0;
        }
        AddFinanceGroup(list, currencyType, g, first, current);
        if (currencyType == 3 && (g == 0 || g == 1)) {
            // Type 8 adds group 0 behind the chosen group only when a single group is listed,
            // since the loop over every group visits group 0 itself.
            AddFinanceGroup(list, currencyType, g == 0 ? 98 : 99, 1, current);
        } else if (currencyType == 8 && !allGroups && g != 0) {
            AddFinanceGroup(list, currencyType, 0, 1, current);
        }
    };
    if (!allGroups) {
        addGroupWithFollowUps(group);
        return;
    }
    // Only type 8 starts at 0. For types 2 and 3 group 0 appears in the place of group 4, so
    // starting there would list it twice.
    for (int g = currencyType == 8 ? 0 : 1; g <= kLastGroup; ++g) {
        if (currencyType == 3 && (g == 98 || g == 99)) {
            continue;
        }
        addGroupWithFollowUps(g);
    }
}

// Rows that do not match are left as they are; nothing is deselected here.
bool SelectListItemByData(ListControl& list, qint32 value)
{
    bool any = false;
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemData(i) == value) {
            list.setSelected(i, true);
            any = true;
        }
    }
    return any;
}

// The index is written only on a match, so the caller's value survives when the text is not found.
bool FindListIndexByText(const ListControl& list, const QString& text, int& index)
{
    bool found = false;
    for (int i = 0; i < list.count(); ++i) {
        if (list.text(i) == text) {
            index = i;
            found = true;
        }
    }
    return found;
}

void RemoveNegativeItems(ListControl& list)
{
    // Runs from the end, because removing a row moves the later ones up and a forward loop would
    // skip the row after each removal.
    for (int i = list.count() - 1; i >= 0; --i) {
        if (list.itemData(i) < 0) {
            list.removeItem(i);
        }
    }
}

void FitListHeight(ListControl& list)
{
    const LayoutMetricsState& m = LayoutMetrics();
    const int bottom = CurrentLayoutWindowSize().screenHeight;
    int height = int(m.ListTextHeight) * list.count() + int(m.ListMargin);
    // Ten rows of 20 with a margin of 4 need 204. With the top at 300 and the bottom at 450, the
    // list is cut to 150.
    if (list.top() + height > bottom) {
        height = bottom - list.top();
    }
    list.setHeight(height);
}

void NavigateCategoryList(const ListControl& list, int clickedRow, qint32& clickedItemData, qint32& currentId,
                          QString& currentName, bool& staysOpen, qint32& parentToList, qint32& level)
{
    // Kept apart because clickedItemData is overwritten in the first case. A negative value is the
    // final choice of category -a and ends the picking, while a positive one opens that category's
    // own level. The arrow texts are tested before the positive case, so an arrow row counts as an
    // arrow even with a positive ItemData.
    const qint32 a = clickedItemData;
    const QString rowText = list.text(clickedRow);
    if (a < 0) {
        clickedItemData = -a;
        currentId = -a;
        currentName = GetCategoryName(currentId);
        staysOpen = false;
    } else if (rowText == QLatin1String("<--") || rowText == QLatin1String("-->")) {
        staysOpen = true;
        // If row 1 carries -currentId, that category is the level to step out of; otherwise it is
        // the father of currentId. With currentId 12 and -12 in row 1, level becomes 12 and
        // parentToList the father of 12. currentId may change only after this, as both look-ups
        // start from its old value.
        level = list.count() > 1 && list.itemData(1) == -currentId ? currentId : FindCategoryFather(currentId);
        parentToList = FindCategoryFather(level);
        currentId = level;
        currentName = GetCategoryName(level);
    } else if (a > 0) {
        staysOpen = true;
        level = a;
        parentToList = a;
        currentId = a;
        currentName = rowText;
    } else {
        // ItemData 0 stands for no category: the row's text becomes the name, the picker closes,
        // and parentToList and level keep their values.
        currentId = 0;
        currentName = rowText;
        staysOpen = false;
    }
}
