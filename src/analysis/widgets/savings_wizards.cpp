/*
 * Builds three savings calculators as wizards that ask for one value a page and end in a result
 * page. RegisterSavingsWizards hands the engine one module per calculator: its ShowPage callback
 * fills the page numbered in WizardState, and its Next callback checks the typed text, stores it
 * in Settings and turns the page. The result pages work from those stored fields, so a page's
 * answer must be stored before the page is turned. The fund projection also depends on the yields
 * comparison's fund choices, bar count and fund type.
 */
#include "analysis/widgets/savings_wizards.h"

#include "analysis/analysis_state.h"
#include "analysis/fund_yields.h"
#include "analysis/savings_calculator.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "export/field_texts.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lookups/fund_tables.h"
#include "lookups/screen_records.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/flex_grid.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/wizard_controls.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include <QDate>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

namespace db = AFCoreDatabase;

namespace {

// Colours hold blue in the high byte and red in the low one, so 0x0000FF is red here.
constexpr qint32 kBlack = 0x000000;
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kRed = 0x0000FF;
// Both amount limits are inclusive: ReadAmount refuses a value only when it is greater, so exactly
// 1e11 still passes.
constexpr double kLargestStartAmount = 1e11;
constexpr double kLargestDeposit = 1e10;
// At 12 months a year this holds a typed term to 12,000 months, and so bounds the number of lines
// DrawSavingsChart draws for it.
constexpr qint32 kMostYears = 1000;
constexpr int kChartHeight = 110;
// The currency section of the language table and the Hebrew name whose
// sign the texts show.
constexpr qint32 kCurrencySection = 58;
const QString kShekelName = QStringLiteral("שקל חדש");
const QString kShekelSign = QStringLiteral("₪");

QString TypedText()
{
    return WizardTextBox().toPlainText();
}

QString NumberText(double value)
{
    return ReverseIfRTL(FormatGroupedNumber(value));
}

QString AmountText(double value)
{
    return ReverseIfRTL(FormatGroupedAmount(value));
}

// A page that asks one value: the text, the text box on the line after it
// holding the value, emptied when it is "0" unless keepZero.
void ShowInputPage(const QString& prompt, const QString& value, bool keepZero = false)
{
    // The page has to be shown first, because ClearWizardZeroText looks at what the text box holds
    // by then.
    ShowWizardNamePage(prompt, value);
    if (!keepZero) {
        ClearWizardZeroText();
    }
    WizardTextBox().setFocus();
}

// The page text written from the top; the line position after it.
int WriteResultText(const QString& text)
{
    BeginWizardPage();
    // y starts at the top and is handed back after the writing, so that a chart can be placed
    // under however many lines the text took.
    int y = 0;
    WriteWizardText(y, text);
    return y;
}

// --- checks ---------------------------------------------------------------

bool ReadAmount(double limit, double& target)
{
    // The target is written only after the check, so a refused entry shows its message and leaves
    // the stored amount as it was. The caller passes the false result to NextIf, which keeps the
    // page open for another try.
    const double value = SafeCDbl(TypedText());
    if (value > limit) {
        ShowWizardMessage(GetResourceText(61, 288));
        return false;
    }
    target = value;
    return true;
}

bool ReadYears(qint32& target)
{
    // Accepts 0 to 1000 inclusive, with a separate message for each side of the range. The target
    // is a parameter because the savings calculator keeps its years in SavingsYears, while the
    // deposit-period calculator keeps the years of paying in SavingsOption.
    const qint32 value = CLngOrZero(TypedText());
    if (value < 0) {
        ShowWizardMessage(GetResourceText(61, 282));
        return false;
    }
    if (value > kMostYears) {
        ShowWizardMessage(GetResourceText(61, 289));
        return false;
    }
    target = value;
    return true;
}

bool ReadRate()
{
    const QString text = TypedText();
    // CheckSavingsRateLimit answers true for a rate to refuse. The check sees the rate in double
    // precision; what is stored afterwards is a single.
    if (CheckSavingsRateLimit(SafeCDbl(text))) {
        ShowWizardMessage(GetResourceText(61, 286));
        return false;
    }
    Settings().SavingsYearlyRate = SafeCSng(text);
    return true;
}

bool ReadStartDate()
{
    const QString text = TypedText();
    // An empty box has its own message, so it is tested before the conversion, where it could no
    // longer be told from a text that is not a date.
    if (text.isEmpty()) {
        ShowWizardMessage(GetResourceText(61, 284));
        return false;
    }
    const double date = SafeCDate(text);
    if (date == EmptyDate) {
        ShowWizardMessage(GetResourceText(61, 290));
        return false;
    }
    Settings().SavingsStartDate = date;
    return true;
}

// A check's outcome: one page on when it passed, else the page stays.
void NextIf(bool passed)
{
    if (passed) {
        // True moves forward. On a failed check nothing is called here, since the check has
        // already shown its message.
        GoWizardPage(true);
    }
}

// --- fund projection --------------------------------------------------------

void ShowFundProjectionResult()
{
    SettingsState& s = Settings();
    const QString text = FillTextPlaceholders(GetResourceText(61, 276),
                                              {{DatePlaceholder(), DatePlaceholderValue(s.SavingsStartDate)},
                                               {QStringLiteral("2"), NumberText(s.SavingsAmounts[0])},
                                               {QStringLiteral("$"), HomeCurrencyPlaceholderValue()}});
    WriteResultText(text);
    SetupWizardGrid(2);
    platform::FlexGridView& grid = *MainWindow()->WizardFlexGrid;
    // The grid is filled before it is placed and shown, and FillFundProjectionGrid empties it
    // first, so coming back to this page does not add the rows a second time.
    FillFundProjectionGrid(grid.grid());
    PlaceWizardGrid(3);
    if (!FoundationUi().RightToLeftLayout) {
        // The names take what the values leave of the grid's width.
        const double twips = Shell().TwipsPerPixel ? Shell().TwipsPerPixel() : 15.0;
        // Column widths are set in twips, hence the factor. A grid 424 pixels wide leaves 400 to
        // share: 248 pixels for the names and 152 for the values, which at 15 twips a pixel are
        // 3720 and 2280.
        const int width = grid.width() - 24;
        grid.grid().setColWidth(0, RoundHalfEvenToInt(width * 0.62 * twips));
        grid.grid().setColWidth(1, RoundHalfEvenToInt(width * 0.38 * twips));
    }
    grid.show();
    grid.raise();
    SaveDefaultStr(133, GeneralNumberText(s.SavingsAmounts[0]));
    // The date is saved as a whole day number; a fraction of a day would be rounded away.
    SaveDefault(135, RoundHalfEvenToInt(s.SavingsStartDate));
    AnalysisState().CalculatorShown = true;
}

void ShowFundProjectionPage()
{
    const SettingsState& s = Settings();
    switch (WizardState().Page) {
    case 1:
        // keepZero leaves the date text alone, as the emptying of a "0" is meant for the number
        // pages.
        ShowInputPage(GetResourceText(61, 278), FormatDate(s.SavingsStartDate), true);
        break;
    case 2:
        ShowInputPage(FillTextPlaceholders(GetResourceText(61, 273),
                                           {{DatePlaceholder(), DatePlaceholderValue(s.SavingsStartDate)}}),
                      GeneralNumberText(s.SavingsAmounts[0]));
        break;
    default:
        ShowFundProjectionResult();
        break;
    }
}

void FundProjectionNext()
{
    switch (WizardState().Page) {
    case 1:
        NextIf(ReadStartDate());
        return;
    case 2:
        Settings().SavingsAmounts[0] = SafeCDbl(TypedText());
        GoWizardPage(true);
        return;
    default:
        GoWizardPage(true);
        return;
    }
}

// --- savings calculator -----------------------------------------------------

QString YearsText()
{
    return QString::number(Settings().SavingsYears);
}

QString RateText()
{
    return SingleNumberText(Settings().SavingsYearlyRate);
}

// The chart's top: nine pixels under the text's last line.
int ChartTop(int lineY)
{
    return FoundationUi().EditRowHeight + lineY + 9;
}

void ShowSavingsResult()
{
    const SettingsState& s = Settings();
    QString text = s.SavingsMonthlyDeposit != 0 ? GetResourceText(61, 281) : GetResourceText(61, 277);
    // Starts at -1 because no deposit period is asked for in this calculator: the deposits run for
    // the whole term.
    qint32 months = -1;
    const double value = SavingsFutureValue(months);
    text = FillTextPlaceholders(text, {{QStringLiteral("?"), NumberText(s.SavingsMonthlyDeposit)},
                                       {QStringLiteral("2"), NumberText(s.SavingsStartAmount)},
                                       {QStringLiteral("*"), AmountText(value)},
                                       {DatePlaceholder(), DatePlaceholderValue(SavingsEndDate())},
                                       {QStringLiteral("$"), HomeCurrencyPlaceholderValue()}});
    const int y = WriteResultText(text);
    // A variable of its own, because DrawSavingsChart replaces a negative count with the number of
    // months. Passing the final value as the scale makes the last month of a growing curve touch
    // the top of the box.
    qint32 chartMonths = -1;
    DrawSavingsChart(*MainWindow()->DetailedCanvas, kGreen, value, 10, ChartTop(y), DetailedCanvasWidth() - 22,
                     kChartHeight, chartMonths);
    SaveDefaultStr(136, GeneralNumberText(s.SavingsStartAmount));
    SaveDefaultStr(137, GeneralNumberText(s.SavingsMonthlyDeposit));
    SaveDefault(138, s.SavingsYears);
    SaveDefaultStr(139, RateText());
    AnalysisState().CalculatorShown = true;
}

void ShowSavingsPage()
{
    const SettingsState& s = Settings();
    switch (WizardState().Page) {
    case 1: ShowInputPage(GetResourceText(61, 272), GeneralNumberText(s.SavingsStartAmount)); break;
    case 2: ShowInputPage(GetResourceText(61, 274), GeneralNumberText(s.SavingsMonthlyDeposit)); break;
    case 3: ShowInputPage(GetResourceText(61, 279), YearsText()); break;
    case 4: ShowInputPage(GetResourceText(61, 280), RateText()); break;
    default: ShowSavingsResult(); break;
    }
}

void SavingsNext()
{
    SettingsState& s = Settings();
    switch (WizardState().Page) {
    case 1: NextIf(ReadAmount(kLargestStartAmount, s.SavingsStartAmount)); return;
    case 2: NextIf(ReadAmount(kLargestDeposit, s.SavingsMonthlyDeposit)); return;
    case 3: NextIf(ReadYears(s.SavingsYears)); return;
    case 4: NextIf(ReadRate()); return;
    default: GoWizardPage(true); return;
    }
}

// --- deposit-period calculator ----------------------------------------------

qint32 MonthsOfYears(qint32 years)
{
    // The product is formed in 64 bits and clamped, so a huge year count cannot wrap round to a
    // negative one, which DrawSavingsChart would take as the whole term.
    return qint32(std::clamp<qint64>(qint64(years) * 12, INT32_MIN, INT32_MAX));
}

void ShowDepositPeriodResult()
{
    SettingsState& s = Settings();
    // The calculation and the chart take the term and the start amount from Settings, so this page
    // borrows both fields and puts the user's values back at the end. A return added in between
    // would leave the savings calculator with a term of 15 or 6 years and a start amount of 0.
    const qint32 savedYears = s.SavingsYears;
    const double savedStart = s.SavingsStartAmount;
    s.SavingsStartAmount = 0;
    const bool firstType = ListFilterValues().YieldsFundType == 1;
    // The term depends on the fund type alone: 15 years, or 180 months, for type 1 and 6 years, or
    // 72 months, for the others.
    s.SavingsYears = firstType ? 15 : 6;
    qint32 allMonths = -1;
    const double full = SavingsFutureValue(allMonths);
    // The count of months with a deposit: a SavingsOption of 5 gives 60. The same product is
    // formed again for the red chart, because the count is passed by reference.
    qint32 depositMonths = MonthsOfYears(s.SavingsOption);
    const double part = SavingsFutureValue(depositMonths);
    const QString text = FillTextPlaceholders(firstType ? GetResourceText(61, 293) : GetResourceText(61, 294),
                                              {{QStringLiteral("^"), NumberText(s.SavingsYears)},
                                               {QStringLiteral("?"), AmountText(part)},
                                               {QStringLiteral("+"), AmountText(full)},
                                               {QStringLiteral("$"), HomeCurrencyPlaceholderValue()}});
    const int y = ChartTop(WriteResultText(text));
    OVCanvas& canvas = *MainWindow()->DetailedCanvas;
    const int width = DetailedCanvasWidth() - 12;
    qint32 greenMonths = -1;
    // Green is the curve with deposits through the whole term. It must be drawn first, since the
    // red lines fall on the same x positions and cover it from the axis up.
    DrawSavingsChart(canvas, kGreen, full, 5, y, width, kChartHeight, greenMonths);
    qint32 redMonths = MonthsOfYears(s.SavingsOption);
    // Red is the curve whose deposits stop early, on the same scale as the green one. With 60
    // deposit months the two agree up to month 60; after it the green left above the red is what
    // the later deposits add.
    DrawSavingsChart(canvas, kRed, full, 5, y, width, kChartHeight, redMonths);
    s.SavingsYears = savedYears;
    s.SavingsStartAmount = savedStart;
    AnalysisState().CalculatorShown = true;
}

void ShowDepositPeriodPage()
{
    const SettingsState& s = Settings();
    switch (WizardState().Page) {
    case 1: ShowInputPage(GetResourceText(61, 274), GeneralNumberText(s.SavingsMonthlyDeposit)); break;
    case 2: ShowInputPage(GetResourceText(61, 292), QString::number(s.SavingsOption)); break;
    case 3: ShowInputPage(GetResourceText(61, 280), RateText()); break;
    default: ShowDepositPeriodResult(); break;
    }
}

void DepositPeriodNext()
{
    SettingsState& s = Settings();
    switch (WizardState().Page) {
    case 1: NextIf(ReadAmount(kLargestDeposit, s.SavingsMonthlyDeposit)); return;
    case 2: NextIf(ReadYears(s.SavingsOption)); return;
    // The rate's limit reads the savings calculator's Years, as that
    // calculator's own page does.
    case 3: NextIf(ReadRate()); return;
    default: GoWizardPage(true); return;
    }
}

WizardKindModule CalculatorModule(int titleNumber, int pages)
{
    WizardKindModule kind;
    kind.Title.Section = 61;
    kind.Title.Number = titleNumber;
    kind.PageCount = pages;
    kind.Finish.RestoreTextBox = true;
    kind.Finish.TitleLineClicksOn = true;
    kind.PlaceControls = [pages](int page) {
        // The page count includes the result page, so a smaller page number means an input page
        // with a text box. Of the three result pages only the fund projection's has a grid; the
        // wizard kind is read when the page is placed, not when the module is built.
        if (page < pages) {
            PlaceWizardTextBoxAtLine();
        } else if (WizardState().Kind == kFundProjectionWizard) {
            PlaceWizardGrid(3);
        }
    };
    return kind;
}

}  // namespace

void DrawSavingsChart(OVCanvas& c, qint32 colour, double value, int x, int y, int w, int h, qint32& depositMonths)
{
    // Besides skipping a box too small for the axes, this keeps the division by value further down
    // from meeting zero.
    if (w <= 6 || h <= 3 || value <= 0) {
        return;
    }
    const SettingsState& s = Settings();
    const qint64 months = qint64(s.SavingsYears) * 12;
    // The count is written back to the caller. A given count longer than the term needs no
    // trimming, because the loop ends with the term.
    if (depositMonths < 0) {
        depositMonths = qint32(std::min<qint64>(months, INT32_MAX));
    }
    const double f = SavingsMonthlyFactor(s.SavingsYearlyRate);

    c.SetPenColor(kBlack);
    // The time axis runs 13 pixels above the bottom of the box, which leaves the strip under it
    // for the two year labels.
    c.DrawHorizontalLine(y + h - 13, x, x + w);
    c.DrawLine(x + w, y + h - 13, x + w - 3, y + h - 16);
    c.DrawLine(x + w, y + h - 13, x + w - 3, y + h - 10);
    c.DrawVerticalLine(x + 3, y, y + h - 10);
    c.DrawLine(x + 3, y, x, y + 3);
    c.DrawLine(x + 3, y, x + 6, y + 3);

    const int plot = h - 13;
    // Pixels per unit of money. A box 110 high has 97 pixels of plot, so with a value of 200,000 a
    // month standing at 100,000 gets a line of about 48 pixels.
    const double k = plot / value;
    c.SetPenColor(colour);
    double v = s.SavingsStartAmount;
    for (qint64 i = 1; i <= months; ++i) {
        // The deposit goes in before the month's growth, so it earns from the month it is paid.
        // After the deposit period the sum only grows by the factor. The order has to agree with
        // the calculation behind value, or the curve would miss the top.
        if (i <= depositMonths) {
            v += s.SavingsMonthlyDeposit;
        }
        v *= f;
        // Months are spread over w - 6 pixels so that the last one lands at x + w - 3, clear of
        // the axis tip. Long terms put several months on one pixel column, where the tallest line
        // shows.
        const int lineX = RoundHalfEvenToInt(double(i) / double(months) * (w - 6) + x + 3);
        // A month above the scale (a falling curve) is cut at the canvas's
        // reach rather than overflow the pixel count.
        const double top = std::clamp(y + plot - v * k, -32768.0, 32767.0);
        c.DrawVerticalLine(lineX, RoundHalfEvenToInt(top), y + plot);
    }

    const float before = c.FontSize();
    c.SetFontSize(8);
    c.SetPenColor(kBlack);
    const int year = Today().year();
    c.DrawText(x + 4, y + h - 12, QString::number(year), true);
    // Added in 64 bits so that the sum cannot overflow. The label is placed by its own width to
    // end one pixel before the right edge.
    const QString last = QString::number(qint64(year) + s.SavingsYears);
    c.DrawText(x + w - 1 - c.TextWidth(last), y + h - 12, last, true);
    c.SetFontSize(float(RoundHalfEven(before)));
}

void FillFundProjectionGrid(platform::FlexGrid& grid)
{
    // Emptied before the checks, so each early return leaves an empty grid instead of the rows of
    // an earlier fund type.
    grid.setRows(0);
    const qint32 fundType = ListFilterValues().YieldsFundType;
    if (fundType < 1 || fundType > kYieldsFundTypes) {
        return;
    }
    if (!OpenKupotGemelYieldsDatabase(db::ModeReadWrite)) {
        // The close call is made after a failed open as well, so both ways out of the function end
        // with it.
        CloseKupotGemelYieldsDatabase();
        return;
    }
    SortKupotGemelYieldsDatabase();
    const FrmMain* w = MainWindow();
    // The rows follow the bars of the comparison screen, whose count DrawYieldsComparison sets
    // from the screen width. The clamp holds the slot numbers within the table of choices.
    const int count = std::clamp(int(AnalysisState().YieldsBarCount), 0, kYieldsSlots);
    for (int slot = 1; slot <= count && w != nullptr; ++slot) {
        const qint32 fund = ComparedFund(w->YieldsFundChoices, slot, fundType);
        bool error = false;
        const double value = FundValueProjection(fund, error);
        // The tab separates the two grid columns. A projection with an error shows "-" so that it
        // cannot be mistaken for a real amount.
        grid.addItem(GetKupotGemelName(fund) + QLatin1Char('\t') +
                     (error ? QStringLiteral("-") : FormatGroupedNumber(RoundHalfEven(value))));
    }
    CloseKupotGemelYieldsDatabase();
}

void ClearWizardZeroText()
{
    // Compares the exact text, so "0.00" or "0 " stays in the box.
    if (WizardTextBox().toPlainText() == QLatin1String("0")) {
        WizardTextBox().clear();
    }
}

namespace {

bool HebrewDateForm()
{
    // DatePlaceholder and DatePlaceholderValue share this one test, so the mark searched for and
    // the date put in its place switch their ordering together.
    return Settings().LanguageName == QLatin1String("Hebrew") &&
           Language().EffectiveReverseTextMode != ReverseTextModes::Logical;
}

}  // namespace

QString DatePlaceholder()
{
    // The mark has to match the resource text character for character; with the reversed ordering
    // the fields stand there as year, month, day.
    return HebrewDateForm() ? QStringLiteral("00.1.1") : QStringLiteral("1.1.00");
}

QString DatePlaceholderValue(double date)
{
    const QString text = Shell().SystemShortDate(date);
    return HebrewDateForm() ? ReverseIfRTL(text) : text;
}

QString HomeCurrencyPlaceholderValue()
{
    const QString name = ReverseIfRTL(GetItemName(Settings().HomeCurrencyID, kCurrencySection));
    // The name is compared after ReverseIfRTL has been applied, so it is the displayed ordering
    // that must equal the constant. Any other currency keeps its name.
    return name == kShekelName ? kShekelSign : name;
}

void RegisterSavingsWizards()
{
    // The page counts are the input pages plus the result page: 2 + 1 here, 4 + 1 for the savings
    // calculator and 3 + 1 for the deposit period. They must agree with the page switches, whose
    // default branch is the result.
    WizardKindModule projection = CalculatorModule(270, 3);
    projection.ShowPage = [](bool, bool) { ShowFundProjectionPage(); };
    projection.Next = [] { FundProjectionNext(); };
    RegisterWizardKind(kFundProjectionWizard, std::move(projection));

    WizardKindModule savings = CalculatorModule(271, 5);
    savings.ShowPage = [](bool, bool) { ShowSavingsPage(); };
    savings.Next = [] { SavingsNext(); };
    RegisterWizardKind(kSavingsCalculatorWizard, std::move(savings));

    WizardKindModule deposits = CalculatorModule(291, 4);
    // The one calculator with a help mark beside its close box.
    deposits.HelpMark = true;
    deposits.ShowPage = [](bool, bool) { ShowDepositPeriodPage(); };
    deposits.Next = [] { DepositPeriodNext(); };
    RegisterWizardKind(kDepositPeriodWizard, std::move(deposits));
}
