/*
 * Gives the settings their starting values and works out the screen measurements that follow from
 * font height and window size. SetDefaults takes its facts about the system as an argument, or
 * collects them with CurrentSystemFacts, then fills the shared settings state, detects the decimal
 * separator and finally runs the registered resets. The layout half works separately:
 * CalcLayoutMetrics measures the current font, asks the registered source for the window size and
 * hands both to CalcLayoutMetricsFor, which writes the shared metrics. At the end, the VAT text
 * for a new action is chosen from the preset or the country.
 */
#include "datastore/home_currency.h"
#include "datastore/setting_defaults.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/foundation_state.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "platform/ui/messagebox.h"

#include <QDate>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QtGlobal>

#include <algorithm>

namespace {

// Colours are 0x00BBGGRR.
constexpr qint32 kWhite = 0xFFFFFF;
// In this byte order the blue part is FF, and green and red are 99 each.
constexpr qint32 kLightBlue = 0xFF9999;

// Clamps, so an oversized height stays at 255 instead of wrapping round to a small number.
quint8 ToByte(int value)
{
    return quint8(std::clamp(value, 0, 255));
}

// Saturates at the 16-bit limits: 40000 becomes 32767.
qint16 ToInteger(qint64 value)
{
    return qint16(std::clamp<qint64>(value, -32768, 32767));
}

}  // namespace

SystemFacts CurrentSystemFacts()
{
    SystemFacts facts;
    // Without an application object, or with a QCoreApplication that has no GUI, the cast gives
    // nullptr and primaryScreen is not called. The depth then falls back to 24, which SetDefaults
    // treats as colour.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    facts.displayColorLevel = screen ? screen->depth() : 24;
    facts.runtimeVersionText = QString::fromLatin1(qVersion());
    // value() returns an empty string for a part that is missing and toInt turns that into 0, so a
    // short version text needs no check.
    const QStringList parts = facts.runtimeVersionText.split(QLatin1Char('.'));
    facts.runtimeMajorVersion = parts.value(0).toInt();
    facts.runtimeMinorVersion = parts.value(1).toInt();
    // Converts by the system's locale, not the program's, and reports a failure through the return
    // value.
    facts.toNumber = [](const QString& text, double& number) {
        bool ok = false;
        number = QLocale::system().toDouble(text, &ok);
        return ok;
    };
    facts.localeDecimalSeparator = QLocale::system().decimalPoint();
    facts.today = TodaySerial();
    return facts;
}

void ClearFontChoices()
{
    SettingsState& s = Settings();
    s.CurrentFontName.clear();
    s.SecondFontName.clear();
    s.ListFontName.clear();
    s.ScriptFontSavedName.clear();
    s.CurrentFontSize = 0;
    s.SecondFontSize = 0;
    s.ListFontSize = 0;
    s.ScriptFontSize = 0;
}

// Finds the separator by trying to convert a number written both ways. The result goes into the
// shared Foundation state, and SystemNeedsComma is cleared first so that a second run does not
// keep an old answer.
void DetectDecimalSeparator(const SystemFacts& facts)
{
    QString& separator = Foundation().DecimalSeparator;
    bool& needsComma = Foundation().SystemNeedsComma;
    needsComma = false;
    const auto convertsExactly = [&facts](const QString& text) {
        double number = 0;
        // The value is compared as well as the success flag, because a locale may accept the other
        // sign as a digit group mark and read 1234. With no converter set both trials fail and the
        // unknown format message appears.
        return facts.toNumber && facts.toNumber(text, number) && number == 12.34;
    };
    if (convertsExactly(QStringLiteral("12.34"))) {
        separator = QStringLiteral(".");
        // A point that converts is not the last word: from runtime 3.5 on, the locale's own
        // separator is consulted and a comma there wins. Version 3.4 fails this test; 3.5 and 4.0
        // pass.
        const bool localeKnown = facts.runtimeMajorVersion >= 4 ||
                                 (facts.runtimeMajorVersion == 3 && facts.runtimeMinorVersion >= 5);
        if (localeKnown && facts.localeDecimalSeparator == QLatin1String(",")) {
            separator = QStringLiteral(",");
        }
        return;
    }
    if (convertsExactly(QStringLiteral("12,34"))) {
        if (facts.runtimeMajorVersion >= 3) {
            separator = QStringLiteral(",");
            return;
        }
        // Only a runtime below 3 gets here. The point is used although the system wants a comma,
        // and this is the one path that sets SystemNeedsComma.
        platform::MsgBox(QStringLiteral("This system writes decimal numbers with a comma, which needs "
                                        "a newer version of the runtime library. Please update it; "
                                        "until then type numbers with a point."),
                         platform::MbOk, kProgramName);
        separator = QStringLiteral(".");
        needsComma = true;
        return;
    }
    separator = QStringLiteral(".");
    platform::MsgBox(QStringLiteral("Unknown numbers format"), platform::MbOk, kProgramName);
}

// Resets run in the order they were added, at each SetDefaults. Nothing here removes one or looks
// for duplicates, so adding the same reset twice runs it twice.
void AddWorkingValuesReset(WorkingValuesReset reset)
{
    SettingsHooks().workingValuesResets.push_back(std::move(reset));
}

void SetDefaults()
{
    SetDefaults(CurrentSystemFacts());
}

// Taking the facts as an argument makes the outcome depend on them and not on the machine. It
// overwrites the current settings, so stored records must be applied after it, not before.
void SetDefaults(const SystemFacts& facts)
{
    SettingsState& s = Settings();
    // A depth of 1 or 2 counts as no colour and selects the other keyboard colours, detail
    // background and label colour below.
    const bool colour = facts.displayColorLevel > 2;
    const int year = YearOf(facts.today);
    // Both the list and the analysis period cover the whole calendar year that holds facts.today.
    const double firstOfYear = DateSerial(year, 1, 1);
    const double lastOfYear = DateSerial(year, 12, 31);

    s.NewRecordCurrencyID = kHomeCurrencyMark;
    s.HomeCurrencyID = kHomeCurrencyMark;
    s.SecondAmountCurrencyID = kHomeCurrencyMark;
    s.DisplayCurrencyID = kHomeCurrencyMark;
    s.ViewScalePercent = 100;
    s.ListPeriodStart = firstOfYear;
    s.AnalysisPeriodStart = firstOfYear;
    s.ListPeriodEnd = lastOfYear;
    s.AnalysisPeriodEnd = lastOfYear;
    s.ConfirmDelete = true;
    s.AskConfirmPaymentMark = true;
    s.AskConfirmBalanceMark = true;
    s.AnalysisMarginPercent = 10;
    s.AnalysisMode = 1;
    s.MonthStartDay = 1;
    s.LanguageName.clear();
    s.WeeklyDayOff = 0;
    s.OptionsCountryID = 0;
    s.CharacterWidthMode = 0;
    s.RegistrationProfile = 0;
    s.KeyboardMode = 0;
    s.ListRowColorIndex1 = 3;
    s.AlternateRowColors = true;
    s.ColorDisplay = true;
    // No rate of its own: a new action takes its country's (NewActionVatText).
    s.NewRecordPresetText.clear();
    s.TermsAcceptedDate = EmptyDate;
    s.DataVersionDate = EmptyDate;
    s.FirstUseDate = EmptyDate;
    s.TextInputMode = 2;
    s.DetailFrameColorIndex = 7;
    s.BarColorIndex = 1;
    s.BarTopColorIndex = 1;
    s.ShowKeyboardForText = false;
    s.PasswordOn = false;
    s.CategoryOrderMode = 1;
    s.DateSelectionStyle = 2;
    s.ListRowColorIndex2 = 4;
    s.ShowHints = true;
    s.ColumnSeparatorLines = true;
    s.ShowScreenPictures = true;
    s.HeaderRowColorIndex = 2;
    s.ColumnSeparatorColorIndex = 9;
    s.KeyboardBackColorIndex = colour ? 7 : 9;
    s.KeyboardLineColorIndex = colour ? 9 : 12;
    s.CountryID = 0;
    s.SiteUserID = 0;
    s.VisualTextOrder = false;
    s.ReverseExportText = false;
    s.ReverseImportText = false;
    s.TextFieldSeparator = QStringLiteral("|");
    s.ActionsMonthMode = 2;
    s.FinanceMonthMode = 2;
    s.StartupPassword.clear();
    s.DetailBackgroundMode = 1;
    s.DetailBackColor = colour ? kLightBlue : kWhite;
    s.DetailBackgroundImage = QStringLiteral("LightBlue_320x320.jpg");
    s.DetailTextColorIndex = 12;
    s.MenuHebrewEncoding = 2;
    s.ShowButtonBar = true;
    s.DetailLabelColorIndex = colour ? 7 : 11;
    s.DetailCornerSize = 2;
    s.DetailUnderlineColorIndex = 12;
    s.KeyboardBackgroundMode = 2;
    s.KeyboardBackgroundImage = QStringLiteral("Blue6_256x128.jpg");
    s.UserEmail.clear();
    s.ExportEncoding = 2;
    s.OptionsSizeValue = 12;
    s.PastPaymentsColorIndex = 11;
    s.CategoryFilterText = QStringLiteral("C999,1,1|");
    s.OptionsChoice84 = 2;
    s.DebugText.clear();
    s.CategoryOrderPrompt = 1;
    s.OptionsFlag87 = false;
    s.OptionsFlag88 = false;
    s.OptionsFlag89 = false;
    s.OptionsFlag90 = true;
    s.ExportWithTitles = 1;
    s.UsageTipMask = 0;
    s.TwoDecimalAmounts = false;
    s.KeyClickSound = false;
    s.WarnEditedPayments = true;
    s.InternetSyncMode = 1;
    s.SyncDeclinedTime = NoBalanceDate;
    s.SyncReferenceDate = NoBalanceDate;
    s.DateFieldOption = true;
    ClearFontChoices();
    s.TextEncoding = 0;
    s.ActionRowDescription = 1;
    s.DetailLabelTextColorIndex = 9;
    s.PaymentRowDescription = 1;
    s.PaymentsDateColumnMode = 3;
    s.StartScreen = 1;
    s.OptionsText120.clear();
    s.TextMatchLimit = 40;
    s.OptionsText122 = QStringLiteral("80");
    s.QifExportEncoding = 1;
    s.OptionsChoice125 = 1;
    s.TopButtonFrameOption = 1;
    s.ReverseTextSetting = 0;
    s.ListFilterOn = false;
    s.ExportPeriodStart = NoBalanceDate;
    s.ExportPeriodEnd = DateSerial(2039, 12, 31);
    s.SavingsAmounts[0] = 10000.0;
    s.SavingsStartDate = DateSerial(1999, 1, 1);
    s.SavingsMonthlyDeposit = 300.0;
    s.SavingsYears = 15;
    s.SavingsYearlyRate = 4.0f;
    s.SavingsOption = 1;
    s.OptionsText200 = QStringLiteral("1");
    s.VendorsAndPersonsColumns[1] = QStringLiteral("2001");
    s.VendorsAndPersonsColumns[2] = QStringLiteral("8001");
    s.ActionsColumns = QStringLiteral("3001|3010");
    s.AccountsColumns = QStringLiteral("1002");
    s.CategoriesColumns.clear();
    s.CategoryReportColumns = QStringLiteral("3035");
    s.BudgetStatusColumns = QStringLiteral("3035");
    s.MaskLoginPassword = true;
    // The same pair that a record with DefID 221 sets or clears together.
    s.SecondSetActive = {false, false};
    s.KeyCaptureCode1 = -1;
    s.KeyCaptureCode2 = -1;
    s.PrintHorizonLines = true;
    s.PrintVerticalLines = true;
    s.PrintFrame = true;
    s.PrintPageNums = true;
    s.PrintReportTitle = 1;
    s.PrintFieldsTitles = 1;
    s.PrintDateAlignment = 1;
    s.PrintImageTopAlignment = 1;
    s.PrintImageBottomAlignment = 1;
    s.PrintBackgroundImagePosition = 1;
    s.PrintDate = 2;
    s.PrintImageTop.clear();
    s.PrintImageBottom.clear();

    // The runtime's version is known before the separator detection asks it.
    s.RuntimeVersionText = facts.runtimeVersionText;
    s.RuntimeMajorVersion = facts.runtimeMajorVersion;
    s.RuntimeMinorVersion = facts.runtimeMinorVersion;
    LayoutMetrics().ListMargin = facts.runtimeMajorVersion >= 3 ? 4 : 1;
    // Works from facts, writes to the Foundation state and may show a message box.
    DetectDecimalSeparator(facts);

    // Run last, so a reset can rely on the defaults and the decimal separator being in place. A
    // reset should not add another one, as growing the list during this loop can invalidate its
    // iterators.
    for (const auto& reset : SettingsHooks().workingValuesResets) {
        reset();
    }
}

// --- layout metrics ----------------------------------------------------------

void SetLayoutWindowSizeSource(LayoutWindowSizeSource source)
{
    SettingsHooks().windowSizeSource = std::move(source);
}

// Before a source is registered this returns a default LayoutWindowSize, so callers need no check
// of their own.
LayoutWindowSize CurrentLayoutWindowSize()
{
    const auto& source = SettingsHooks().windowSizeSource;
    return source ? source() : LayoutWindowSize{};
}

void CalcLayoutMetrics()
{
    // The sample has tall letters, descenders and an apostrophe, so h covers the full height of a
    // text line; d is measured on digits alone.
    const int h = GetCurrentFontTextHeight(QStringLiteral("Ij,p'"));
    const int d = GetCurrentFontTextHeight(QStringLiteral("129"));
    CalcLayoutMetricsFor(h, d, CurrentLayoutWindowSize());
}

// The order matters: the pie needs ListTop, and the chart needs ListTop and ListBottom, read back
// after clamping. The examples below take h = 16 and a window 800 wide with a work height of 600.
void CalcLayoutMetricsFor(int h, int d, const LayoutWindowSize& size)
{
    LayoutMetricsState& m = LayoutMetrics();
    const int workHeight = size.workHeight;
    m.ListTop = ToInteger(h + 2);
    m.RowMetrics[0] = ToByte(std::max(h, d) + 1);
    m.RowMetrics[1] = ToByte(std::max(h, 27));
    m.RowMetrics[2] = ToByte(std::max(h, 24));
    m.RowMetrics[3] = ToByte(h + 1);
    m.ListTextHeight = ToByte(h);
    FoundationUi().TextHeight = ToByte(h);
    FoundationUi().EditRowHeight = ToByte(std::max(h, 27));
    // The strip kept free below the list is a thirtieth of the work height, but at least one text
    // line. Here r is 20, so ListBottom is 579 and WorkBottom 599.
    const int r = std::max<int>(h, RoundHalfEven(workHeight / 30.0));
    m.ListBottom = ToInteger(workHeight - r - 1);
    m.WorkBottom = ToInteger(workHeight - 1);
    m.DetailLineHeight = ToByte(std::max(h + 2, 24));
    // The pie takes the smaller of the free width and height: 793 against 600 - 17 - 18 - 4 = 561,
    // so 561.
    const int pieSpan = std::min(size.screenWidth - 7, workHeight - (h + 1) - m.ListTop - 4);
    // Half of 561 is 280.5, which rounds to the even 280. In a very small window the span is
    // negative and the radius becomes 0.
    m.PieRadius = ToInteger(std::max<qint64>(0, RoundHalfEven(pieSpan / 2.0)));
    // Doubling the rounded radius keeps the two consistent: 560, not the 561 available.
    m.PieDiameter = ToInteger(2 * m.PieRadius);
    m.PieCenterY = ToInteger(m.ListTop + m.PieRadius + 2);
    // Despite its name, ChartSpan receives the chart's bottom coordinate, and ChartMiddleFor uses
    // it as such. Here it is 300 and the middle is (18 + 300) / 2 = 159.
    m.ChartSpan = ToInteger(ChartBottomFor(m.ListBottom));
    m.ChartMiddle = ToInteger(ChartMiddleFor(m.ListTop, m.ChartSpan));
    CalcMonthColumnWidthFor(size);
}

// Stays 20 above the list's bottom and goes no lower than 300: 250 gives 230, while 579 gives 300.
int ChartBottomFor(int listBottom)
{
    return std::min(listBottom - 20, 300);
}

// A half goes to the even number, so 17 and 300 give 158, not 159.
int ChartMiddleFor(int listTop, int chartBottom)
{
    return int(RoundHalfEven((listTop + chartBottom) / 2.0));
}

void CalcMonthColumnWidth()
{
    CalcMonthColumnWidthFor(CurrentLayoutWindowSize());
}

// Twelve columns share the width left after 30: for 800 that is 64.17, rounded to 64, and the
// second width is one less, 63.
void CalcMonthColumnWidthFor(const LayoutWindowSize& size)
{
    LayoutMetricsState& m = LayoutMetrics();
    m.MonthColumnWidth[0] = ToInteger(RoundHalfEven((size.screenWidth - 30) / 12.0));
    m.MonthColumnWidth[1] = ToInteger(m.MonthColumnWidth[0] - 1);
}

QString CountryVatText(qint32 country)
{
    // Only rates we know; any other country leaves the field for the user.
    constexpr qint32 kUnitedKingdom = 17;
    return country == kUnitedKingdom ? QStringLiteral("20") : QString();
}

// A preset typed by the user wins over the country's rate. SetDefaults leaves the preset empty,
// and the country is looked up at each call, so a changed CountryID shows in the next new action.
QString NewActionVatText()
{
    const SettingsState& s = Settings();
    return s.NewRecordPresetText.isEmpty() ? CountryVatText(s.CountryID) : s.NewRecordPresetText;
}
