// The built-in setting values, the decimal separator detection and the layout
// metrics.
#include "datastore/setting_catalogue.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "settings_test_support.h"
#include "testenv.h"

#include <QFont>

#include <gtest/gtest.h>

namespace {

// A colour display on 2024-06-15, a runtime that knows the locale, a system
// that reads "12.34".
SystemFacts Facts(int colorLevel = 24)
{
    // The version text and the two version numbers are separate facts, so a test can change the
    // numbers and leave the text as it is.
    SystemFacts facts;
    facts.displayColorLevel = colorLevel;
    facts.runtimeVersionText = QStringLiteral("6.4.2");
    facts.runtimeMajorVersion = 6;
    facts.runtimeMinorVersion = 4;
    facts.toNumber = [](const QString& text, double& number) {
        // The comparison is exact: "12,34" or any other text is refused, and on refusal number
        // keeps what the caller had in it.
        if (text == QLatin1String("12.34")) {
            number = 12.34;
            return true;
        }
        return false;
    };
    facts.localeDecimalSeparator = QStringLiteral(".");
    // The fixed day makes the year-based settings predictable: with 2024-06-15, IDs 5 and 7 are
    // expected at 1 January 2024 and IDs 6 and 8 at 31 December 2024.
    facts.today = DateSerial(2024, 6, 15);
    return facts;
}

// The prefix carries the type into the comparison: the number 1 is "n:1" and a set flag is "b:1",
// so a setting bound to a variable of the wrong type fails even when the value looks equal.
QString N(qint64 v)
{
    return QStringLiteral("n:%1").arg(v);
}
QString F(double v)
{
    // 17 significant digits are enough to tell any two doubles apart, while whole numbers stay
    // short: 300.0 becomes "f:300". The format has to stay equal to the one TargetText uses.
    return QStringLiteral("f:") + QString::number(v, 'g', 17);
}
QString S(const QString& v)
{
    return QStringLiteral("s:") + v;
}
const QString kTrue = QStringLiteral("b:1");
const QString kFalse = QStringLiteral("b:0");

// DefID (first or second variable) and the built-in value, as TargetText
// writes it; the same on every display.
struct BuiltIn {
    qint32 defId;
    QString value;
    // An entry can fill two variables. ID 221 is listed twice for this reason, once for each of
    // them.
    bool second = false;
};

// IDs 48, 49, 64 and 69 are left out here because their values depend on the colour level; the
// test checks them once per display kind.
QList<BuiltIn> CommonBuiltIns()
{
    const QString empty = S(QString());
    return {
        {1, N(999)}, {16, N(999)}, {31, N(999)}, {32, N(999)}, {4, N(100)},
        {5, F(DateSerial(2024, 1, 1))}, {7, F(DateSerial(2024, 1, 1))},
        {6, F(DateSerial(2024, 12, 31))}, {8, F(DateSerial(2024, 12, 31))},
        {9, kTrue}, {10, kTrue}, {11, kTrue}, {12, N(10)}, {13, N(1)}, {14, N(1)},
        {17, empty}, {18, N(0)}, {19, N(0)}, {22, N(0)}, {27, N(0)}, {37, N(0)},
        {23, N(3)}, {24, kTrue}, {25, kTrue}, {26, S(QString())},
        {29, F(17899)}, {30, F(17899)}, {54, F(17899)},
        {33, N(2)}, {34, N(7)}, {35, N(1)}, {36, N(1)}, {38, kFalse}, {39, kFalse},
        {40, N(1)}, {41, N(2)}, {42, N(4)}, {43, kTrue}, {45, kTrue}, {47, kTrue},
        {44, N(2)}, {46, N(9)}, {50, N(0)}, {51, N(0)},
        {56, kFalse}, {57, kFalse}, {58, kFalse}, {60, S(QStringLiteral("|"))},
        {61, N(2)}, {77, N(2)}, {62, empty}, {63, N(1)},
        {65, S(QStringLiteral("LightBlue_320x320.jpg"))}, {66, N(12)}, {67, N(2)}, {68, kTrue},
        {70, N(2)}, {71, N(12)}, {72, N(2)}, {73, S(QStringLiteral("Blue6_256x128.jpg"))},
        {78, empty}, {79, N(2)}, {81, N(12)}, {82, N(11)}, {83, S(QStringLiteral("C999,1,1|"))},
        {84, N(2)}, {85, empty}, {86, N(1)}, {87, kFalse}, {88, kFalse}, {89, kFalse}, {90, kTrue},
        {91, N(1)}, {92, N(0)}, {93, kFalse}, {94, kFalse}, {95, kTrue}, {97, N(1)},
        {98, F(18264)}, {99, F(18264)}, {100, kTrue},
        {101, empty}, {104, empty}, {107, empty}, {111, empty},
        {102, N(0)}, {105, N(0)}, {108, N(0)}, {112, N(0)},
        {110, N(0)}, {114, N(1)}, {115, N(9)}, {116, N(1)}, {117, N(3)}, {119, N(1)},
        {120, empty}, {121, N(40)}, {122, S(QStringLiteral("80"))}, {123, N(1)},
        {125, N(1)}, {126, N(1)}, {127, N(0)}, {128, kFalse},
        {131, F(18264)}, {132, F(51135)}, {133, F(10000.0)}, {135, F(36161)}, {137, F(300.0)},
        {138, N(15)}, {139, F(4.0)}, {140, N(1)}, {200, S(QStringLiteral("1"))},
        {202, S(QStringLiteral("2001"))}, {203, S(QStringLiteral("8001"))},
        {204, S(QStringLiteral("3001|3010"))}, {205, S(QStringLiteral("1002"))}, {206, empty},
        {207, S(QStringLiteral("3035"))}, {208, S(QStringLiteral("3035"))},
        {220, kTrue}, {221, kFalse}, {221, kFalse, true}, {225, N(-1)}, {227, N(-1)},
        {500, kTrue}, {501, kTrue}, {502, kTrue}, {505, kTrue},
        {503, N(1)}, {504, N(1)}, {507, N(1)}, {509, N(1)}, {511, N(1)}, {513, N(1)},
        {506, N(2)}, {508, empty}, {510, empty},
    };
}

QString ValueOf(const BuiltIn& b)
{
    // An ID that the catalogue doesn't know gives "none". No expected value can equal that, since
    // those start with "n:", "f:", "s:" or "b:", so the result is a readable mismatch and not a
    // null dereference.
    const SettingEntry* entry = FindSetting(b.defId);
    return entry ? TargetText(b.second ? entry->secondTarget : entry->target) : QStringLiteral("none");
}

class SetDefaultsTest : public DataFolderTest {};

TEST_F(SetDefaultsTest, GivesEveryBuiltInValue)
{
    // Start from values that differ from every built-in one.
    for (const SettingEntry& e : SettingCatalogue()) {
        // The type asked for has to match the variable, and a null pointer skips the line. That is
        // why the same entry is offered to each type in turn, with a marker that fits the type:
        // 1234 for 16 bits, 123 for 8 bits.
        if (auto* v = SettingVariable<qint32>(e.target)) *v = 123456;
        if (auto* v = SettingVariable<qint16>(e.target)) *v = 1234;
        if (auto* v = SettingVariable<quint8>(e.target)) *v = 123;
        // A flag has no spare third value to plant, so it is turned over instead.
        if (auto* v = SettingVariable<bool>(e.target)) *v = !*v;
        if (auto* v = SettingVariable<double>(e.target)) *v = 1234.5;
        if (auto* v = SettingVariable<float>(e.target)) *v = 12.5f;
        if (auto* v = SettingVariable<QString>(e.target)) *v = QStringLiteral("old");
        // Second variables are preset for flags alone. The one second variable in the expected
        // list, that of ID 221, must come back as false, so true is the telling start value.
        if (auto* v = SettingVariable<bool>(e.secondTarget)) *v = true;
    }
    SetDefaults(Facts(24));
    for (const BuiltIn& b : CommonBuiltIns()) {
        // The ID is added to the message because the two compared texts don't say which setting
        // failed.
        EXPECT_EQ(ValueOf(b), b.value) << b.defId;
    }
    // Colour display.
    for (const BuiltIn& b : QList<BuiltIn>{{48, N(7)}, {49, N(9)}, {64, N(16751001)}, {69, N(7)}}) {
        EXPECT_EQ(ValueOf(b), b.value) << b.defId;
    }
    // The markers are not planted again. The second call has to overwrite the colour values, and
    // since the two sets differ in all four places (7 and 9, 9 and 12, 16751001 and 0xFFFFFF, 7
    // and 11), a value left over from the colour display would show.
    SetDefaults(Facts(2));  // monochrome
    for (const BuiltIn& b : QList<BuiltIn>{{48, N(9)}, {49, N(12)}, {64, N(0xFFFFFF)}, {69, N(11)}}) {
        EXPECT_EQ(ValueOf(b), b.value) << b.defId;
    }
}

TEST_F(SetDefaultsTest, LeavesTheUnsetSettingsAlone)
{
    // None of these IDs appears among the expected built-in values. A setting that gains a
    // built-in value has to move from this list to the other one.
    const QList<qint32> unset = {2,   55,  59,  103, 106, 109, 113, 129, 130, 134, 136, 141, 142, 143,
                                 144, 145, 146, 155, 165, 201, 222, 224, 226, 300, 301, 302, 303, 512};
    QStringList before;
    for (qint32 id : unset) {
        // The result is dereferenced without a check, so an ID may stand in the list only while
        // the catalogue has an entry for it.
        const SettingEntry& e = *FindSetting(id);
        if (auto* v = SettingVariable<qint32>(e.target)) *v = 4242;
        if (auto* v = SettingVariable<double>(e.target)) *v = 4242.5;
        if (auto* v = SettingVariable<QString>(e.target)) *v = QStringLiteral("kept %1").arg(id);
        if (auto* v = SettingVariable<QString>(e.secondTarget)) *v = QStringLiteral("kept");
        // The text is taken after planting and covers both variables. A variable of a type that is
        // not planted above, such as a flag, is still compared, with the value it happens to have.
        before << TargetText(e.target) + TargetText(e.secondTarget);
    }
    // The separator positions are not in the ID list, so one cell of the array stands in for them.
    Settings().ListSeparatorX[3][2] = 88;
    SetDefaults(Facts());
    QStringList after;
    for (qint32 id : unset) {
        const SettingEntry& e = *FindSetting(id);
        after << TargetText(e.target) + TargetText(e.secondTarget);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(Settings().ListSeparatorX[3][2], 88);
}

TEST_F(SetDefaultsTest, TwiceInARowGivesTheSameVariables)
{
    SetDefaults(Facts());
    // The second run starts from the results of the first. Anything that adds to an old value, or
    // depends on one, would show up as a changed key.
    const auto first = SnapshotSettings();
    SetDefaults(Facts());
    EXPECT_EQ(ChangedKeys(first, SnapshotSettings()), QStringList());
}

TEST_F(SetDefaultsTest, ReadsTheRuntimeVersionAndRunsTheWorkingValueResets)
{
    int resets = 0;
    // The callback counts through a reference to the local variable, so it must not be called
    // after this test has returned. The expected count of 1 means that one SetDefaults call runs
    // the registered reset once, not once per group of settings.
    AddWorkingValuesReset([&resets] { ++resets; });
    SetDefaults(Facts());
    EXPECT_EQ(Settings().RuntimeVersionText, QStringLiteral("6.4.2"));
    EXPECT_EQ(Settings().RuntimeMajorVersion, 6);
    EXPECT_EQ(Settings().RuntimeMinorVersion, 4);
    EXPECT_EQ(resets, 1);
}

TEST_F(SetDefaultsTest, RealSystemGivesAPointInTheCLocale)
{
    // Starting with a comma proves that the detection really writes the point and doesn't just
    // leave a matching value in place.
    Foundation().DecimalSeparator = QStringLiteral(",");
    // Without an argument the facts come from the running system, so this test needs the C locale
    // in its environment.
    SetDefaults();
    EXPECT_EQ(Foundation().DecimalSeparator, QStringLiteral("."));
    EXPECT_FALSE(Foundation().SystemNeedsComma);
    EXPECT_TRUE(messages_.Texts().isEmpty());
    // A lower bound, because the real version depends on the machine.
    EXPECT_GT(Settings().RuntimeMajorVersion, 4);
}

// --- decimal separator ---------------------------------------------------------

struct SeparatorCase {
    // Used as the suffix of the test name, so it has to be unique and made of letters, digits or
    // underscores, as GoogleTest demands.
    const char* name;
    bool readsPoint;   // "12.34" converts to 12.34
    bool readsComma;   // "12,34" converts to 12.34
    int major;
    int minor;
    // What the system reports as its separator; the next field is what the program should settle
    // on, and the two may differ.
    const char* locale;
    const char* separator;
    bool needsComma;
    bool message;
};

class DecimalSeparatorTest : public DataFolderTest,
                             public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(DecimalSeparatorTest, FollowsTheSystemConversion)
{
    const SeparatorCase& c = GetParam();
    SystemFacts facts = Facts();
    facts.runtimeMajorVersion = c.major;
    facts.runtimeMinorVersion = c.minor;
    facts.localeDecimalSeparator = QString::fromLatin1(c.locale);
    // The case is captured by copy although c is a reference, so the function stays valid on its
    // own inside facts.
    facts.toNumber = [c](const QString& text, double& number) {
        // The number is filled in even when the conversion is refused. In the "neither" case the
        // detection therefore sees 12.34 together with false, and must go by the return value.
        number = 12.34;
        return (text == QLatin1String("12.34") && c.readsPoint) ||
               (text == QLatin1String("12,34") && c.readsComma);
    };
    // Both variables start with values that have to be replaced: "?" is no case's separator, and
    // true has to be cleared wherever the case expects false.
    Foundation().SystemNeedsComma = true;
    Foundation().DecimalSeparator = QStringLiteral("?");
    DetectDecimalSeparator(facts);
    EXPECT_EQ(Foundation().DecimalSeparator, QString::fromLatin1(c.separator));
    EXPECT_EQ(Foundation().SystemNeedsComma, c.needsComma);
    EXPECT_EQ(messages_.Texts().size(), c.message ? 1 : 0);
}

// How the rows decide: if "12.34" is read, the locale's separator counts from runtime 3.5 on,
// while 3.4 stays with the point although the locale says comma. If "12,34" alone is read,
// runtimes 6.4 and 3.0 switch to the comma silently, but 2.9 keeps the point, sets
// SystemNeedsComma and shows a message. If neither is read, the point stays and a message appears.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalSeparatorTest,
    ::testing::Values(SeparatorCase{"point", true, false, 6, 4, ".", ".", false, false},
                      SeparatorCase{"pointLocaleComma", true, false, 6, 4, ",", ",", false, false},
                      SeparatorCase{"pointLocaleCommaRuntime35", true, false, 3, 5, ",", ",", false, false},
                      SeparatorCase{"pointLocaleCommaRuntime34", true, false, 3, 4, ",", ".", false, false},
                      SeparatorCase{"commaOnly", false, true, 6, 4, ",", ",", false, false},
                      SeparatorCase{"commaOnlyRuntime3", false, true, 3, 0, ",", ",", false, false},
                      SeparatorCase{"commaOnlyOldRuntime", false, true, 2, 9, ",", ".", true, true},
                      SeparatorCase{"neither", false, false, 6, 4, ".", ".", false, true}),
    [](const ::testing::TestParamInfo<SeparatorCase>& info) { return std::string(info.param.name); });

TEST_F(SetDefaultsTest, UnknownNumberFormatSaysSo)
{
    SystemFacts facts = Facts();
    facts.toNumber = [](const QString&, double&) { return false; };
    SetDefaults(facts);
    // ASSERT and not EXPECT, because first() on an empty list is not allowed.
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_EQ(messages_.Texts().first(), QStringLiteral("Unknown numbers format"));
}

TEST_F(SetDefaultsTest, ClearFontChoicesForgetsNamesAndSizesOnly)
{
    Settings().CurrentFontName = QStringLiteral("DejaVu Sans");
    Settings().ListFontSize = 12;
    Settings().ScriptFontSavedName = QStringLiteral("David");
    // A value other than 0 is planted so that a kept code can be told from a cleared one; names
    // become empty and sizes become 0.
    Settings().ScriptFontCode = 177;
    ClearFontChoices();
    EXPECT_TRUE(Settings().CurrentFontName.isEmpty());
    EXPECT_TRUE(Settings().ScriptFontSavedName.isEmpty());
    EXPECT_EQ(Settings().ListFontSize, 0);
    EXPECT_EQ(Settings().ScriptFontCode, 177);
}

// --- layout metrics -------------------------------------------------------------

struct MetricsCase {
    const char* name;
    // h is the height of the general text probe and d that of the digits. They are given directly
    // so that the cases don't depend on an installed font.
    int h;
    int d;
    LayoutWindowSize size;
    // ListTop, RowMetrics[0..3], EditRowHeight, ListBottom, WorkBottom,
    // DetailLineHeight, PieRadius, PieDiameter, PieCenterY, ChartSpan,
    // ChartMiddle, MonthColumnWidth[0], [1], TextHeight
    std::array<int, 17> expected;
};

class LayoutMetricsTest : public DataFolderTest, public ::testing::WithParamInterface<MetricsCase> {};

TEST_P(LayoutMetricsTest, FollowTheTextHeightAndWindow)
{
    const MetricsCase& c = GetParam();
    // Worked for height10: ListBottom is 305 - max(10, 305 / 30 rounded) - 1 = 294. In the tall
    // window the second term wins: 1000 / 30 gives 33, so 1000 - 33 - 1 = 966.
    CalcLayoutMetricsFor(c.h, c.d, c.size);
    const LayoutMetricsState& m = LayoutMetrics();
    // The order has to match the list in MetricsCase position by position; all are plain ints, so
    // two swapped entries would compile and compare the wrong numbers.
    const std::array<int, 17> actual = {m.ListTop,          m.RowMetrics[0],      m.RowMetrics[1],
                                        m.RowMetrics[2],    m.RowMetrics[3],      FoundationUi().EditRowHeight,
                                        m.ListBottom,       m.WorkBottom,         m.DetailLineHeight,
                                        m.PieRadius,        m.PieDiameter,        m.PieCenterY,
                                        m.ChartSpan,        m.ChartMiddle,        m.MonthColumnWidth[0],
                                        m.MonthColumnWidth[1], FoundationUi().TextHeight};
    EXPECT_EQ(actual, c.expected);
    EXPECT_EQ(m.ListTextHeight, c.h);
}

// More worked numbers from height10: the pie takes 294 - 12 - 4 = 278, so the radius is 139 and
// the centre 12 + 139 + 2 = 153. The chart span is 294 - 20 = 274 and its middle (274 + 12) / 2 =
// 143. The month column is (364 - 30) / 12, rounded to 28, and the second width is one less. In
// the tiny window the radius stops at 0, but the span (-11) and the month widths (-2, -3) may go
// below zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutMetricsTest,
    ::testing::Values(
        // Small font: the minimum heights hold.
        MetricsCase{"height10", 10, 10, {364, 305},
                    {12, 11, 27, 24, 11, 27, 294, 304, 24, 139, 278, 153, 274, 143, 28, 27, 10}},
        // Large font, digits taller than the probe.
        MetricsCase{"height30", 30, 33, {364, 305},
                    {32, 34, 30, 30, 31, 30, 274, 304, 32, 119, 238, 153, 254, 143, 28, 27, 30}},
        MetricsCase{"height30digitsShorter", 30, 28, {364, 305},
                    {32, 31, 30, 30, 31, 30, 274, 304, 32, 119, 238, 153, 254, 143, 28, 27, 30}},
        // Halves go to the even neighbour: 315 / 30, 342 / 12, 277 / 2, 285 / 2.
        MetricsCase{"halvesWorkHeight", 10, 10, {372, 315},
                    {12, 11, 27, 24, 11, 27, 304, 314, 24, 144, 288, 158, 284, 148, 28, 27, 10}},
        MetricsCase{"halvesPieAndMiddle", 10, 10, {364, 304},
                    {12, 11, 27, 24, 11, 27, 293, 303, 24, 138, 276, 152, 273, 142, 28, 27, 10}},
        // A window too small for a pie.
        MetricsCase{"tinyWindow", 10, 10, {5, 20},
                    {12, 11, 27, 24, 11, 27, 9, 19, 24, 0, 0, 14, -11, 0, -2, -3, 10}},
        // A tall window: the chart span stops at 300.
        MetricsCase{"tallWindow", 10, 10, {800, 1000},
                    {12, 11, 27, 24, 11, 27, 966, 999, 24, 396, 792, 410, 300, 156, 64, 63, 10}}),
    [](const ::testing::TestParamInfo<MetricsCase>& info) { return std::string(info.param.name); });

TEST_F(SetDefaultsTest, CalcLayoutMetricsMeasuresTheMainWindowFont)
{
    QList<int> heights;
    // One size is meant to fall below the minimum heights and one above, so both sides of each
    // max() below are used.
    for (int pixelSize : {10, 30}) {
        // A fixed family and a size in pixels keep the heights independent of the desktop font and
        // the screen resolution.
        QFont font(PinnedFontFamily());
        font.setPixelSize(pixelSize);
        FoundationUi().MainWindowFont = font;
        const int h = GetCurrentFontTextHeight(QStringLiteral("Ij,p'"));
        const int d = GetCurrentFontTextHeight(QStringLiteral("129"));
        CalcLayoutMetrics();
        const LayoutMetricsState& m = LayoutMetrics();
        EXPECT_EQ(FoundationUi().TextHeight, h);
        EXPECT_EQ(m.ListTop, h + 2);
        EXPECT_EQ(m.RowMetrics[0], std::max(h, d) + 1);
        EXPECT_EQ(FoundationUi().EditRowHeight, std::max(h, 27));
        EXPECT_EQ(m.DetailLineHeight, std::max(h + 2, 24));
        // The 10 is 305 / 30 rounded, for the default work height of 305.
        EXPECT_EQ(m.ListBottom, 305 - std::max(h, 10) - 1);
        heights << h;
    }
    // Guards the test itself: if the small font reached 24 or the large one stayed at 27 or less,
    // the minimums would no longer be tested from both sides.
    EXPECT_LT(heights[0], 24);
    EXPECT_GT(heights[1], 27);
}

TEST_F(SetDefaultsTest, MonthColumnsFollowTheWindowSizeSource)
{
    EXPECT_EQ(CurrentLayoutWindowSize().screenWidth, 364);
    EXPECT_EQ(CurrentLayoutWindowSize().workHeight, 305);
    // Replaces the default size of 364 by 305. The new width gives (390 - 30) / 12 = 30 for the
    // first column and one less for the second.
    SetLayoutWindowSizeSource([] { return LayoutWindowSize{390, 400}; });
    CalcMonthColumnWidth();
    EXPECT_EQ(LayoutMetrics().MonthColumnWidth[0], 30);
    EXPECT_EQ(LayoutMetrics().MonthColumnWidth[1], 29);
}

}  // namespace
