/*
 * Maps a numeric DefID to the program variable it controls, and writes stored values into that
 * variable. One sorted table holds an entry for a DefID or a range of them, with the kind that
 * picks the conversion, the store and an accessor into the settings state. FindSetting searches
 * the table, SettingStoreOf answers from the entry it finds, and ApplyDefault converts the record
 * by the entry's kind. A value takes effect only after passing the entry's limits and matching the
 * type of its target; otherwise the variable silently keeps what it held.
 */
#include "datastore/setting_catalogue.h"

#include "foundation/numbers.h"
#include "foundation/registry.h"

#include <algorithm>
#include <limits>

namespace {

using K = SettingKind;
using S = SettingStore;

// A variable of the state struct as a catalogue target: its name and an
// accessor that the variant holds as a plain function pointer.
#define V(member) #member, +[](SettingsState& s) -> decltype(auto) { return (s.member); }

// Makes an entry for a single DefID. V(member) supplies two arguments at once, the name and the
// accessor, which is why the calls in the table look shorter than this parameter list. The fields
// left out keep their defaults: applied is true and the accepted range is the whole of qint32.
constexpr SettingEntry Row(qint32 id, SettingKind kind, const char* name, SettingTarget target,
                           SettingStore store = S::Def)
{
    return SettingEntry{id, id, kind, store, name, target, {}};
}

// Both V() arguments expand to a name and an accessor, so the unnamed parameter swallows the
// coverage's name. The entry carries the name of the code variable only.
constexpr SettingEntry FontCode(qint32 id, const char* name, SettingTarget code, const char*,
                                SettingTarget coverage)
{
    return SettingEntry{id, id, K::LongAndText, S::Def, name, code, coverage};
}

// The registry value's name is given apart from the variable's, since the two differ: DefID 110
// reads "RegEncoding" into TextEncoding.
constexpr SettingEntry RegistryRow(qint32 id, const char* valueName, const char* name,
                                   SettingTarget target)
{
    SettingEntry e{id, id, K::Registry, S::Registry, name, target, {}};
    e.registryValue = valueName;
    return e;
}

// Print settings live only in the registry; the settings store reads and
// writes them, ApplyDefault leaves them alone.
constexpr SettingEntry PrintRow(qint32 id, SettingKind kind, const char* name, SettingTarget target)
{
    SettingEntry e{id, id, kind, S::Registry, name, target, {}};
    // The registry value takes the member's own name as V() spells it, so renaming a print member
    // in SettingsState also changes the registry name recorded here.
    e.registryValue = name;
    e.applied = false;
    return e;
}

// Covers first to last with one entry and no targets. The entry still tells FindSetting and
// SettingStoreOf the kind and store of these DefIDs.
constexpr SettingEntry NotApplied(qint32 first, qint32 last, SettingKind kind, const char* name,
                                  SettingStore store)
{
    SettingEntry e{first, last, kind, store, name, {}, {}};
    e.applied = false;
    return e;
}

// The one entry with limits of its own: 0 or 32 leaves the start day unchanged, though both would
// fit a byte.
constexpr SettingEntry MonthStartDayRow()
{
    SettingEntry e = Row(14, K::Byte, V(MonthStartDay));
    e.acceptMin = 1;
    e.acceptMax = 31;
    return e;
}

// One record drives both flags: a value of 1 sets the pair, any other value clears the pair. This
// is the use of secondTarget by a Boolean entry.
constexpr SettingEntry SecondSetRow()
{
    SettingEntry e{221, 221, K::Boolean, S::Def, "SecondSetActive",
                   +[](SettingsState& s) -> bool& { return s.SecondSetActive[0]; },
                   +[](SettingsState& s) -> bool& { return s.SecondSetActive[1]; }};
    return e;
}

// Keep the rows in ascending DefID order with no overlap, because FindSetting does a binary search
// and a misplaced row can hide itself or others. Gaps are fine: 3 is simply not found. The kind
// must also match the member's C++ type (Long with qint32, Integer with qint16, Byte with quint8,
// Date with double, Text with QString), as a mismatch compiles and then assigns nothing. For the
// CategorySets rows the index is the DefID less 145, so 146 fills element 1 and 165 fills element
// 20.
const SettingEntry kCatalogue[] = {
    Row(1, K::Long, V(NewRecordCurrencyID)),
    Row(2, K::Long, V(DefaultAccountID)),
    Row(4, K::Long, V(ViewScalePercent)),
    Row(5, K::Date, V(ListPeriodStart)),
    Row(6, K::Date, V(ListPeriodEnd)),
    Row(7, K::Date, V(AnalysisPeriodStart)),
    Row(8, K::Date, V(AnalysisPeriodEnd)),
    Row(9, K::Boolean, V(ConfirmDelete)),
    Row(10, K::Boolean, V(AskConfirmPaymentMark)),
    Row(11, K::Boolean, V(AskConfirmBalanceMark)),
    Row(12, K::Integer, V(AnalysisMarginPercent)),
    Row(13, K::Long, V(AnalysisMode)),
    MonthStartDayRow(),
    Row(16, K::Long, V(HomeCurrencyID)),
    Row(17, K::Text, V(LanguageName)),
    Row(18, K::Byte, V(WeeklyDayOff)),
    Row(19, K::Long, V(OptionsCountryID)),
    Row(22, K::Long, V(CharacterWidthMode)),
    Row(23, K::Long, V(ListRowColorIndex1)),
    Row(24, K::Boolean, V(AlternateRowColors)),
    Row(25, K::Boolean, V(ColorDisplay)),
    Row(26, K::Text, V(NewRecordPresetText)),
    Row(27, K::Long, V(RegistrationProfile)),
    Row(29, K::Date, V(TermsAcceptedDate)),
    Row(30, K::Date, V(DataVersionDate)),
    Row(31, K::Long, V(SecondAmountCurrencyID)),
    Row(32, K::Long, V(DisplayCurrencyID)),
    Row(33, K::Long, V(TextInputMode)),
    Row(34, K::Long, V(DetailFrameColorIndex)),
    Row(35, K::Long, V(BarColorIndex)),
    Row(36, K::Long, V(BarTopColorIndex)),
    Row(37, K::Long, V(KeyboardMode)),
    Row(38, K::Boolean, V(ShowKeyboardForText)),
    Row(39, K::Boolean, V(PasswordOn)),
    Row(40, K::Byte, V(CategoryOrderMode)),
    Row(41, K::Byte, V(DateSelectionStyle)),
    Row(42, K::Long, V(ListRowColorIndex2)),
    Row(43, K::Boolean, V(ShowHints)),
    Row(44, K::Long, V(HeaderRowColorIndex)),
    Row(45, K::Boolean, V(ColumnSeparatorLines)),
    Row(46, K::Long, V(ColumnSeparatorColorIndex)),
    Row(47, K::Boolean, V(ShowScreenPictures)),
    Row(48, K::Long, V(KeyboardBackColorIndex)),
    Row(49, K::Long, V(KeyboardLineColorIndex)),
    Row(50, K::Long, V(CountryID)),
    Row(51, K::Long, V(SiteUserID)),
    Row(54, K::Date, V(FirstUseDate)),
    Row(55, K::Date, V(SecondStoredDate)),
    Row(56, K::Boolean, V(VisualTextOrder)),
    Row(57, K::Boolean, V(ReverseExportText)),
    Row(58, K::Boolean, V(ReverseImportText)),
    Row(59, K::Long, V(RatesSource)),
    Row(60, K::Text, V(TextFieldSeparator)),
    Row(61, K::Byte, V(ActionsMonthMode)),
    Row(62, K::Text, V(StartupPassword)),
    Row(63, K::Byte, V(DetailBackgroundMode)),
    Row(64, K::Long, V(DetailBackColor)),
    Row(65, K::Text, V(DetailBackgroundImage)),
    Row(66, K::Long, V(DetailTextColorIndex)),
    Row(67, K::Long, V(MenuHebrewEncoding)),
    Row(68, K::Boolean, V(ShowButtonBar)),
    Row(69, K::Long, V(DetailLabelColorIndex)),
    Row(70, K::Byte, V(DetailCornerSize)),
    Row(71, K::Long, V(DetailUnderlineColorIndex)),
    Row(72, K::Byte, V(KeyboardBackgroundMode)),
    Row(73, K::Text, V(KeyboardBackgroundImage)),
    Row(77, K::Byte, V(FinanceMonthMode)),
    Row(78, K::Text, V(UserEmail)),
    Row(79, K::Long, V(ExportEncoding)),
    Row(81, K::Long, V(OptionsSizeValue)),
    Row(82, K::Long, V(PastPaymentsColorIndex)),
    Row(83, K::Text, V(CategoryFilterText)),
    Row(84, K::Byte, V(OptionsChoice84)),
    Row(85, K::Text, V(DebugText)),
    Row(86, K::Byte, V(CategoryOrderPrompt)),
    Row(87, K::Boolean, V(OptionsFlag87)),
    Row(88, K::Boolean, V(OptionsFlag88)),
    Row(89, K::Boolean, V(OptionsFlag89)),
    Row(90, K::Boolean, V(OptionsFlag90)),
    Row(91, K::Byte, V(ExportWithTitles)),
    Row(92, K::Long, V(UsageTipMask)),
    Row(93, K::Boolean, V(TwoDecimalAmounts)),
    Row(94, K::Boolean, V(KeyClickSound)),
    Row(95, K::Boolean, V(WarnEditedPayments)),
    Row(97, K::Byte, V(InternetSyncMode)),
    Row(98, K::Date, V(SyncDeclinedTime)),
    Row(99, K::Date, V(SyncReferenceDate)),
    Row(100, K::Boolean, V(DateFieldOption)),
    Row(101, K::Text, V(CurrentFontName)),
    Row(102, K::Integer, V(CurrentFontSize)),
    FontCode(103, V(CurrentFontCode), V(CurrentFontCoverage)),
    Row(104, K::Text, V(SecondFontName)),
    Row(105, K::Integer, V(SecondFontSize)),
    FontCode(106, V(SecondFontCode), V(SecondFontCoverage)),
    Row(107, K::Text, V(ListFontName)),
    Row(108, K::Integer, V(ListFontSize)),
    FontCode(109, V(ListFontCode), V(ListFontCoverage)),
    RegistryRow(110, "RegEncoding", V(TextEncoding)),
    Row(111, K::Text, V(ScriptFontSavedName)),
    Row(112, K::Integer, V(ScriptFontSize)),
    FontCode(113, V(ScriptFontCode), V(ScriptFontCoverage)),
    Row(114, K::Long, V(ActionRowDescription)),
    Row(115, K::Long, V(DetailLabelTextColorIndex)),
    Row(116, K::Long, V(PaymentRowDescription)),
    Row(117, K::Long, V(PaymentsDateColumnMode)),
    Row(119, K::Long, V(StartScreen)),
    Row(120, K::Text, V(OptionsText120)),
    Row(121, K::Long, V(TextMatchLimit)),
    Row(122, K::Text, V(OptionsText122)),
    Row(123, K::Byte, V(QifExportEncoding)),
    Row(125, K::Long, V(OptionsChoice125)),
    Row(126, K::Long, V(TopButtonFrameOption)),
    RegistryRow(127, "RegReverseText", V(ReverseTextSetting)),
    Row(128, K::Boolean, V(ListFilterOn)),
    Row(129, K::Text, V(ImportDatePattern)),
    Row(130, K::Text, V(ExportDatePattern)),
    Row(131, K::Date, V(ExportPeriodStart)),
    Row(132, K::Date, V(ExportPeriodEnd)),
    Row(133, K::DoubleText, V(SavingsAmounts[0])),
    Row(134, K::DoubleText, V(SavingsAmounts[1])),
    Row(135, K::Date, V(SavingsStartDate)),
    Row(136, K::DoubleText, V(SavingsStartAmount)),
    Row(137, K::DoubleText, V(SavingsMonthlyDeposit)),
    Row(138, K::Long, V(SavingsYears)),
    Row(139, K::SingleText, V(SavingsYearlyRate)),
    Row(140, K::Long, V(SavingsOption)),
    Row(141, K::Text, V(ActionsFields), S::DataDef),
    Row(142, K::Text, V(VendorsFields), S::DataDef),
    Row(143, K::Text, V(CategoriesFields), S::DataDef),
    Row(144, K::Text, V(PersonsFields), S::DataDef),
    Row(145, K::Text, V(AccountsFields), S::DataDef),
    Row(146, K::Text, V(CategorySets[1])),
    Row(147, K::Text, V(CategorySets[2])),
    Row(148, K::Text, V(CategorySets[3])),
    Row(149, K::Text, V(CategorySets[4])),
    Row(150, K::Text, V(CategorySets[5])),
    Row(151, K::Text, V(CategorySets[6])),
    Row(152, K::Text, V(CategorySets[7])),
    Row(153, K::Text, V(CategorySets[8])),
    Row(154, K::Text, V(CategorySets[9])),
    Row(155, K::Text, V(CategorySets[10])),
    Row(156, K::Text, V(CategorySets[11])),
    Row(157, K::Text, V(CategorySets[12])),
    Row(158, K::Text, V(CategorySets[13])),
    Row(159, K::Text, V(CategorySets[14])),
    Row(160, K::Text, V(CategorySets[15])),
    Row(161, K::Text, V(CategorySets[16])),
    Row(162, K::Text, V(CategorySets[17])),
    Row(163, K::Text, V(CategorySets[18])),
    Row(164, K::Text, V(CategorySets[19])),
    Row(165, K::Text, V(CategorySets[20])),
    Row(200, K::Text, V(OptionsText200)),
    Row(201, K::Text, V(VendorsAndPersonsColumns[0])),
    Row(202, K::Text, V(VendorsAndPersonsColumns[1])),
    Row(203, K::Text, V(VendorsAndPersonsColumns[2])),
    Row(204, K::Text, V(ActionsColumns)),
    Row(205, K::Text, V(AccountsColumns)),
    Row(206, K::Text, V(CategoriesColumns)),
    Row(207, K::Text, V(CategoryReportColumns)),
    Row(208, K::Text, V(BudgetStatusColumns)),
    Row(220, K::Boolean, V(MaskLoginPassword)),
    SecondSetRow(),
    Row(222, K::Long, V(OptionsChoice222)),
    Row(224, K::Long, V(BirthYear)),
    Row(225, K::Long, V(KeyCaptureCode1)),
    Row(226, K::Long, V(OptionsChoice226)),
    Row(227, K::Long, V(KeyCaptureCode2)),
    NotApplied(250, 269, K::Text, "ImportTemplate", S::Def),
    NotApplied(270, 289, K::Text, "ExportTemplate", S::Def),
    Row(300, K::Long, V(ImportStartChoice)),
    Row(301, K::Long, V(ExportStartChoice)),
    Row(302, K::Long, V(ChosenImportTemplate)),
    Row(303, K::Long, V(ChosenExportTemplate)),
    PrintRow(500, K::Boolean, V(PrintHorizonLines)),
    PrintRow(501, K::Boolean, V(PrintVerticalLines)),
    PrintRow(502, K::Boolean, V(PrintFrame)),
    PrintRow(503, K::Long, V(PrintReportTitle)),
    PrintRow(504, K::Long, V(PrintFieldsTitles)),
    PrintRow(505, K::Boolean, V(PrintPageNums)),
    PrintRow(506, K::Long, V(PrintDate)),
    PrintRow(507, K::Long, V(PrintDateAlignment)),
    PrintRow(508, K::Text, V(PrintImageTop)),
    PrintRow(509, K::Long, V(PrintImageTopAlignment)),
    PrintRow(510, K::Text, V(PrintImageBottom)),
    PrintRow(511, K::Long, V(PrintImageBottomAlignment)),
    PrintRow(512, K::Text, V(PrintBackgroundImage)),
    PrintRow(513, K::Long, V(PrintBackgroundImagePosition)),
    SettingEntry{1000, 1999, K::ListSeparator, S::Registry, "ListSeparatorX", {}, {}},
    NotApplied(10000, 10999, K::LongAndText, "PersonalFieldDefinition", S::DataDef),
};

#undef V

// T must be exactly the type the accessor returns. An empty target, or one of another type, gives
// nullptr and the value is dropped without a report, so callers may pass an unused secondTarget.
template <typename T>
void Assign(const SettingTarget& target, T value)
{
    if (T* variable = SettingVariable<T>(target)) {
        *variable = value;
    }
}

// Refuses a value that T cannot hold instead of cutting off its high bits. For a Byte entry 300
// leaves the variable alone, where a plain cast would have stored 44.
template <typename T>
void AssignIfFits(const SettingEntry& entry, qint32 value)
{
    if (value < qint32(std::numeric_limits<T>::min()) || value > qint32(std::numeric_limits<T>::max())) {
        return;
    }
    Assign<T>(entry.target, T(value));
}

// The DefID itself encodes the position as 1000 + 20 * list + column. For 1043 the offset is 43,
// giving list 2 and column 3.
void ApplyListSeparator(qint32 defId)
{
    const qint32 list = (defId - 1000) / 20;
    const qint32 column = (defId - 1000) % 20;
    // The catalogue entry spans 1000 to 1999, but only lists 1 to 16 with columns 1 to 3 have a
    // place. 1020 (column 0) and 1999 (list 49) stop here, before the registry is read or the
    // array indexed.
    if (list < 1 || list > 16 || column < 1 || column > 3) {
        return;
    }
    const qint32 x = CLngOrZero(GetRegValue(SeparatorRegValueName(defId)));
    // Clamped before narrowing to qint16, so 40000 becomes 32767 and a negative position becomes
    // 0. This differs from AssignIfFits, which would keep the old value.
    Settings().ListSeparatorX[list][column] = qint16(std::clamp<qint32>(x, 0, 32767));
}

}  // namespace

// The span points at the static table itself, so no copy is made and pointers to its entries stay
// valid while the program runs.
std::span<const SettingEntry> SettingCatalogue()
{
    return kCatalogue;
}

const SettingEntry* FindSetting(qint32 defId)
{
    // Comparing lastDefId finds the first entry that ends at or after the DefID, which works for
    // ranges and single rows alike. For 255 that is the entry 250 to 269.
    const auto it = std::lower_bound(std::begin(kCatalogue), std::end(kCatalogue), defId,
                                     [](const SettingEntry& e, qint32 id) { return e.lastDefId < id; });
    // The entry found may begin after the DefID, which then lies in a gap: 3 lands on the row for
    // 4 and is rejected. Past the last range there is no entry at all.
    if (it == std::end(kCatalogue) || it->firstDefId > defId) {
        return nullptr;
    }
    return &*it;
}

SettingStore SettingStoreOf(qint32 defId)
{
    const SettingEntry* entry = FindSetting(defId);
    return entry ? entry->store : SettingStore::Def;
}

// Other non-zero numbers, -1 included, count as false, unlike a C++ conversion to bool.
bool LngToBool(qint32 value)
{
    return value == 1;
}

// For 1043 the name is "RegSep1043". The DefID is not checked here; ApplyListSeparator does that
// before it asks for the name.
QString SeparatorRegValueName(qint32 defId)
{
    return QStringLiteral("RegSep") + QString::number(defId);
}

// The kind decides which of value and text is used, and the other is ignored; Registry and
// ListSeparator use neither and read the registry. No result is returned, so a caller cannot tell
// a refused value from an applied one.
void ApplyDefault(qint32 defId, qint32 value, const QString& text)
{
    const SettingEntry* entry = FindSetting(defId);
    if (!entry || !entry->applied) {
        return;
    }
    // The check runs on value for every kind, text kinds included. It does no harm there because
    // the default limits take in every qint32.
    if (value < entry->acceptMin || value > entry->acceptMax) {
        return;
    }
    switch (entry->kind) {
    case K::Long:
        Assign<qint32>(entry->target, value);
        break;
    case K::Integer:
        AssignIfFits<qint16>(*entry, value);
        break;
    case K::Byte:
        AssignIfFits<quint8>(*entry, value);
        break;
    case K::Boolean:
        Assign<bool>(entry->target, LngToBool(value));
        // Does something for DefID 221 only; the other Boolean rows have an empty second target.
        Assign<bool>(entry->secondTarget, LngToBool(value));
        break;
    case K::Date:
        // The record holds whole days, so a date set this way has no time of day.
        Assign<double>(entry->target, double(value));
        break;
    case K::Text:
        Assign<QString>(entry->target, text);
        break;
    case K::DoubleText:
        Assign<double>(entry->target, SafeCDbl(text));
        break;
    case K::SingleText:
        Assign<float>(entry->target, SafeCSng(text));
        break;
    // Needs registryValue to be set, which RegistryRow does; a new entry of this kind built with
    // Row would lack it.
    case K::Registry:
        Assign<qint32>(entry->target, CLngOrZero(GetRegValue(QString::fromLatin1(entry->registryValue))));
        break;
    // Code and coverage come from one record and are set together, so a font code does not end up
    // beside the coverage of an earlier one.
    case K::LongAndText:
        Assign<qint32>(entry->target, value);
        Assign<QString>(entry->secondTarget, text);
        break;
    // The entry has no target, as one row stands for many array elements; the DefID has to be
    // passed on to find the element.
    case K::ListSeparator:
        ApplyListSeparator(defId);
        break;
    }
}
