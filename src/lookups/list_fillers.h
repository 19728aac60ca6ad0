// The list fillers: the common choices of the pickers (pay types, repeat
// periods, months, years, accounts, vendors, currencies, finance items and
// series, countries, interface texts) as rows of a list control, and the
// small list operations around them. Rows carry their ItemData; command
// rows have negative ones (-100 "other").
#pragma once

#include "platform/ui/list_control.h"

#include <QString>

// ItemData of the row that offers another choice.
inline constexpr qint32 OtherItemData = -100;

// --- single rows ------------------------------------------------------------
// UITexts(baseIndex + offset) with the ItemData; selected when it is current.
void AddTextItemSelected(platform::ListControl& list, int baseIndex, int offset, qint32 itemData,
                         qint32 current);
// UITexts(52 + payType) with ItemData payType; selected when it is current.
void AddPayTypeItem(platform::ListControl& list, int payType, qint32 current);
void AddTextItem(platform::ListControl& list, int index, qint32 itemData);
// As AddTextItem, as the first row.
void InsertTextItemAtTop(platform::ListControl& list, int index, qint32 itemData);
// The language text 61/123 with ItemData -100.
void AddOtherItem(platform::ListControl& list);

// --- whole lists ---------------------------------------------------------------
// The pay types of an account type: 1 card 7, 8, 5, 6; 2 bank 2 to 6; 3 cash 1.
void FillPayTypeList(platform::ListControl& list, int accountTypeId, bool clearFirst, qint32 current);
// The repeat periods (SpecialID): monthly, weekly (255), two-weekly (254),
// then the longer ones.
void FillRepeatPeriodList(platform::ListControl& list, bool clearFirst, qint32 current);
// UITexts 62 to 65 as 1 to 4.
void FillFourTextChoices(platform::ListControl& list, bool clearFirst);
// UITexts(baseIndex + i) as i, for i below count.
void FillListFromScreenTexts(platform::ListControl& list, bool clearFirst, int baseIndex, int count,
                             qint32 current);
void FillMonthNumbersList(platform::ListControl& list, qint32 current, bool clearFirst);
// From last year to five years ahead, by the program clock.
void FillYearsList(platform::ListControl& list, qint32 current, bool clearFirst);
// Every account in table order but the excluded one (and, when asked, every
// credit card).
void FillAccountsPicker(platform::ListControl& list, bool skipCreditCards, bool clearFirst,
                        qint32 excludedAccountId);
void FillVendorsList(platform::ListControl& list, bool clearFirst);
// The user's items of a CurrencyType (CurrencyID above 0); never clears.
void AddCurrencyItemsOfType(platform::ListControl& list, int currencyType, qint32 current);
// The texts of a language section with their numbers as ItemData, between
// lowest and highest (and above 0 with skipNonPositive). The position among
// the rows added of the one selected, or -1.
int FillListFromResources(platform::ListControl& list, qint32 section, qint32 selectedNumber,
                          bool clearFirst, bool skipNonPositive, qint32 lowest, qint32 highest);
// The user's items of the type, then the built-in ones of section 40 + type.
void FillFinanceItemsList(int currencyType, platform::ListControl& list, bool clearFirst,
                          bool skipNonPositive, qint32 current);
// Clears the list; the countries (type 9), numbers 1 to 999, none selected.
void FillCountriesList(platform::ListControl& list);
// The user's items of the type, then the built-in finance-data series of
// one group (the user's country) or of every group: 2 indices and prices,
// 3 interest rates, 8 exchange-rate sources.
void FillFinanceDataList(int currencyType, qint32 group, platform::ListControl& list, bool clearFirst,
                         qint32 current, bool allGroups);

// --- operations -----------------------------------------------------------------
// Selects every row with the ItemData; true when one did.
bool SelectListItemByData(platform::ListControl& list, qint32 value);
// The index of the last row whose text equals the text exactly.
bool FindListIndexByText(const platform::ListControl& list, const QString& text, int& index);
// Removes the command rows (negative ItemData).
void RemoveNegativeItems(platform::ListControl& list);
// As tall as its rows, cut at the bottom of the drawing area.
void FitListHeight(platform::ListControl& list);

// A click on a row of the category picker FillCategoriesList filled:
// clickedItemData comes in as the row's ItemData, and currentId as the
// category shown until now. Outputs a case leaves alone keep their values.
void NavigateCategoryList(const platform::ListControl& list, int clickedRow, qint32& clickedItemData,
                          qint32& currentId, QString& currentName, bool& staysOpen,
                          qint32& parentToList, qint32& level);
