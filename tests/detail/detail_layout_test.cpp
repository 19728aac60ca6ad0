// The first page of each record type against the placements of its layout
// table (rows, fractions, kinds, labels), both directions, the Actions
// groups and the Payments window with and without the second currency.
#include "detail_fixture.h"

#include "detail/detail_fields.h"
#include "detail/detail_layout.h"
#include "detail/detail_mapping.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "foundation/text_measure.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/language_change.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

DetailField& F(int i)
{
    return DetailState().DetailFieldTable[std::size_t(i)];
}

class DetailLayoutTest : public DetailTest {
protected:
    void Build(qint32 screen, quint8 sub = 0)
    {
        SetScreen(screen, sub);
        SetDetailFieldRange();
        BuildDetailLayout();
    }
    // The visible entries among first..last.
    static std::vector<int> VisibleIn(int first, int last)
    {
        std::vector<int> v;
        for (int i = first; i <= last; ++i) {
            if (F(i).Visible != 0) {
                v.push_back(i);
            }
        }
        return v;
    }
};

struct Placement {
    int index;
    int kind;
    Box box;
};

TEST_F(DetailLayoutTest, AccountsPlacesItsRowsAndCentresTheButton)
{
    Build(1);
    // A full row ends at 10 + 330 - 2 = 338 whatever its label; row 4.5 gives
    // y = round(121.5) = 122, row 12.5 gives 338 (337.5 to even).
    EXPECT_EQ(BoxOf(128).right, 338);
    EXPECT_EQ(BoxOf(128).top, 5);
    EXPECT_EQ(F(128).Kind, 100);
    EXPECT_EQ(F(127).Kind, 150);
    EXPECT_EQ(F(127).Code, 50);
    EXPECT_EQ(F(127).Text, GetScreenText(0));
    EXPECT_EQ(F(130).ValueType, 188);
    EXPECT_EQ(F(145).ValueType, 179);
    EXPECT_EQ(F(163).ValueType, 150);
    EXPECT_EQ(BoxOf(136).top, 122 + 2 + 3);
    EXPECT_EQ(F(136).RightToLeft, 0);
    // The short line at 7.25: round(7.75 x 27) = round(209.25) = 209.
    EXPECT_EQ(BoxOf(143), (Box{0, 209, Shell().ListWidth, 209}));
    EXPECT_EQ(F(143).Kind, 254);
    EXPECT_EQ(F(152).Kind, 150);
    EXPECT_EQ(F(153).Kind, 18);
    EXPECT_EQ(F(154).Kind, 19);
    EXPECT_EQ(BoxOf(153).top, 338 + 2 + 3);
    // Fractions of row 12.5 from the two- and four-digit widths.
    const double p = (Fonts().TemplateWidths[2] + 42) / 342.0;
    const double r = std::max(0.0, 1 - p - (Fonts().TemplateWidths[3] + 42) / 342.0);
    const double a = std::min(r, 0.46);
    EXPECT_EQ(F(153).Left, int(std::lround(330 * a + 10)) + 15);

    const int h = std::max(int(std::lround(GetTextWidth(GetScreenText(15)) / 2.0 + 12)), 46);
    EXPECT_EQ(BoxOf(172), (Box{175 - h, 608, 175 + h, 634}));
    EXPECT_EQ(F(172).Text, GetScreenText(14));
    EXPECT_EQ(F(172).ValueType, 20);
}

TEST_F(DetailLayoutTest, AccountsMirrorInRightToLeftLayout)
{
    SetRightToLeft(true);
    Build(1);
    const int lw = GetTextWidth(GetScreenText(0)) + 10;
    EXPECT_EQ(BoxOf(127), (Box{340 - lw, 2, 340, 22}));
    // The box ends where the label's 5-pixel gap begins: 12 + 330 - lw - 7.
    EXPECT_EQ(BoxOf(128), (Box{12, 5, 335 - lw, 30}));
    EXPECT_EQ(F(128).RightToLeft, 1);
    EXPECT_EQ(F(136).RightToLeft, 0);
}

TEST_F(DetailLayoutTest, AreasOfVendorsCategoriesAndPersons)
{
    Build(2);
    // Rows 3.5 to 9.5: top round(96.5) = 96, six rows, then 3 more pixels.
    EXPECT_EQ(BoxOf(233), (Box{4, 96, 346, 96 + 162 + 3}));
    EXPECT_EQ(F(233).Kind, 200);
    EXPECT_EQ(F(233).ValueType, 4);
    EXPECT_EQ(F(230).Kind, 15);
    EXPECT_EQ(F(231).Kind, 254);

    Build(4);
    EXPECT_EQ(BoxOf(216), (Box{4, 286, 346, 286 + 108 + 4}));
    EXPECT_EQ(F(216).ValueType, 3);
    EXPECT_EQ(BoxOf(218).top, 16 * 27 + 2);
    EXPECT_EQ(F(204).ValueType, 191);
    EXPECT_EQ(F(213).ValueType, 180);
    EXPECT_EQ(F(208).Kind, 1);
    // Row 5.51: round(148.77) = 149.
    EXPECT_EQ(BoxOf(208).top, 149 + 5);

    Build(8);
    // v = round(287 / 2) = 144 (143.5 to even).
    EXPECT_EQ(BoxOf(239), (Box{167, 57, 170, 81}));
    EXPECT_EQ(F(239).Kind, 151);
    EXPECT_EQ(F(239).Code, 0);
    EXPECT_EQ(BoxOf(241), (Box{144, 55, 164, 81}));
    EXPECT_EQ(F(241).ValueType, 11);
    EXPECT_EQ(F(241).Code, 239);
    EXPECT_EQ(BoxOf(240), (Box{187, 55, 207, 81}));
    EXPECT_EQ(F(240).ValueType, 10);
    EXPECT_EQ(F(238).Kind, 150);
    EXPECT_EQ(F(238).Code, 72);
    EXPECT_EQ(BoxOf(243), (Box{4, 164, 346, 164 + 162 + 3}));
}

TEST_F(DetailLayoutTest, FavoritesAndFinanceValuesTakeTheirSubScreen)
{
    ListPage().MyFavoritesSubScreen = 3;
    Build(5);
    EXPECT_EQ(F(219).Code, 123);
    EXPECT_EQ(F(221).Code, 113);
    EXPECT_EQ(F(224).Kind, 16);
    EXPECT_EQ(BoxOf(224).top, 54 + 5);

    Build(7, 2);
    EXPECT_EQ(F(175).Code, 142);
    EXPECT_EQ(F(177).Code, 132);
    EXPECT_EQ(F(177).Text, GetScreenText(12));
    EXPECT_EQ(BoxOf(178).top, 27 + 5);
}

TEST_F(DetailLayoutTest, CategoryField215FollowsTheBudgetType)
{
    SetScreen(4);
    struct Case {
        qint32 budgetType;
        int kind;
        int text;
    };
    for (const Case& c : {Case{3, 100, 13}, Case{5, 2, 12}, Case{6, 2, 12}, Case{1, 100, 7}, Case{2, 100, 7}}) {
        F(213).Code = c.budgetType;
        PlaceCategoryField215();
        EXPECT_EQ(F(215).Kind, c.kind) << c.budgetType;
        EXPECT_EQ(F(214).Text, GetScreenText(c.text)) << c.budgetType;
        EXPECT_EQ(F(214).Code, 105);
    }
}

TEST_F(DetailLayoutTest, ActionsFixedPartAndGroupAreasByRowCount)
{
    DetailState().DetailRowCount = 10;
    Build(3);
    EXPECT_DOUBLE_EQ(DetailState().ActionGroupRow, 10);
    // Group selector on row N = 10: y 270.
    EXPECT_EQ(BoxOf(20).top, 275);
    EXPECT_EQ(F(20).Kind, 23);
    // Separators: round(4.25 x 27) = 115 and round(11.25 x 27) = 304.
    EXPECT_EQ(BoxOf(10), (Box{0, 115, 349, 115}));
    EXPECT_EQ(BoxOf(21).top, 304);
    // Short line on row N + 8: round(499.5) = 500.
    EXPECT_EQ(BoxOf(126).top, 500);
    // Amount on row N - 1.5 = 8.5 (y round(229.5) = 230), x 0.64, w 0.32,
    // no label: left0 221, span 106, box 89 wide.
    EXPECT_EQ(BoxOf(17), (Box{236, 235, 325, 260}));
    EXPECT_EQ(F(17).RightToLeft, 1);
    // The timeline areas stand from row N + 5 when N is 9 or more.
    EXPECT_EQ(BoxOf(71), (Box{10, 407, 340, 488}));
    EXPECT_EQ(F(71).Kind, 58);
    EXPECT_EQ(F(80).Kind, 59);
    EXPECT_EQ(F(85).Kind, 200);
    EXPECT_EQ(F(85).ValueType, 2);
    EXPECT_EQ(F(125).ValueType, 4);
    // Group 7's column titles overwrite the boxes placed first.
    EXPECT_EQ(F(82).Kind, 150);
    EXPECT_EQ(F(83).Kind, 150);
    EXPECT_EQ(F(84).Kind, 150);
    EXPECT_EQ(F(84).Text, QStringLiteral("%"));
    // Field 47: a kind-102 box on row N + 6 grown by 32.
    EXPECT_EQ(F(47).Kind, 102);
    EXPECT_EQ(BoxOf(47).bottom, 16 * 27 + 2 + 3 + 25 + 32);
    EXPECT_EQ(F(124).Kind, 152);
    EXPECT_EQ(F(124).Code, 46);

    // Below 9 rows: from N + 4.5.
    DetailState().DetailRowCount = 8;
    Build(3);
    // round(27 x 12.5 + 2) = round(339.5) = 340.
    EXPECT_EQ(BoxOf(71).top, 340);
}

TEST_F(DetailLayoutTest, CardChargeFieldsMakeRoomForTheCvvInBothDirections)
{
    const int k = GetTextWidth(QStringLiteral("cvv"));
    Build(3);
    // 34 at x 0, w 0.49, no label: box from 25; then moved right by k + 13.
    EXPECT_EQ(F(34).Left, 25 + k + 13);
    EXPECT_EQ(F(33).Right, F(34).Left - 1);
    EXPECT_EQ(F(37).Left, 300);
    EXPECT_EQ(F(38).Right, 340);

    SetRightToLeft(true);
    Build(3);
    // Mirrored: 34 ends at 330 - 5 = 325, less k + 11.
    EXPECT_EQ(F(34).Right, 325 - (k + 11));
    EXPECT_EQ(F(33).Left, F(34).Right + 1);
    EXPECT_EQ(F(37).Left, 10);
    EXPECT_EQ(F(37).Right, 50);
}

// The "Add vendor" button is as wide as its caption: the vendor's box
// beside it starts where it ends, in either direction and either width.
TEST_F(DetailLayoutTest, TheAddVendorButtonStandsBesideTheVendorsBox)
{
    for (const int width : {350, 880}) {
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (rtl ? " rtl" : ""));
            SetCanvas(width, 420);
            SetRightToLeft(rtl);
            Build(3);
            const Box button = BoxOf(45);
            const Box box = BoxOf(44);
            ASSERT_LT(button.top, box.bottom) << "no longer on one row";
            ASSERT_LT(box.top, button.bottom) << "no longer on one row";
            if (rtl) {
                EXPECT_LT(box.right, button.left);
            } else {
                EXPECT_GT(box.left, button.right);
            }
            EXPECT_GT(box.right - box.left, width / 3) << "no room left to type";
        }
    }
}

TEST_F(DetailLayoutTest, NarrowWindowsTakeTheShortStatisticsLabels)
{
    Build(3);
    EXPECT_EQ(F(72).Text, GetScreenText(130));
    EXPECT_EQ(F(78).Text, GetScreenText(132));
    // The rest of a 140-pixel row cannot hold the long label.
    SetCanvas(140, 420);
    Build(3);
    EXPECT_EQ(F(72).Text, GetScreenText(133));
    EXPECT_EQ(F(75).Text, GetScreenText(134));
    EXPECT_EQ(F(78).Text, GetScreenText(135));
}

TEST_F(DetailLayoutTest, OrdinaryActionAndTransferUpperParts)
{
    Build(3);
    DetailState().ActionEntryKind = 1;
    BuildActionTopLayout();
    EXPECT_EQ(F(3).Kind, 5);
    EXPECT_EQ(F(5).Kind, 6);
    EXPECT_EQ(F(15).Kind, 200);
    EXPECT_EQ(F(15).ValueType, 1);
    // Rows 4.25 to N - 1.75: top round(116.75) = 117, four rows, plus 3.
    EXPECT_EQ(BoxOf(15), (Box{4, 117, 346, 228}));
    EXPECT_EQ(F(16).Code, 15);
    for (int i : {11, 12, 13, 14, 16, 17, 18}) {
        EXPECT_EQ(F(i).Visible, 0) << i;
    }

    DetailState().ActionEntryKind = 2;
    BuildActionTopLayout();
    EXPECT_EQ(F(11).Kind, 150);
    EXPECT_EQ(F(12).Kind, 5);
    EXPECT_EQ(BoxOf(12).top, 54 + 5);
    EXPECT_EQ(BoxOf(3).top, 108 + 5);
    EXPECT_EQ(BoxOf(7).top, 135 + 5);
    EXPECT_EQ(F(16).Code, 49);
    for (int i : {10, 15}) {
        EXPECT_EQ(F(i).Visible, 0) << i;
    }
    for (int i : {16, 17, 18}) {
        EXPECT_EQ(F(i).Visible, -1) << i;
    }
}

TEST_F(DetailLayoutTest, GroupsShowTheirFieldsByTheirConditions)
{
    Build(3);
    struct GroupCase {
        int group;
        std::function<void()> set;
        std::vector<int> visible;
    };
    auto range = [](int a, int b) {
        std::vector<int> v;
        for (int i = a; i <= b; ++i) {
            v.push_back(i);
        }
        return v;
    };
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const GroupCase cases[] = {
        {1, [] {}, range(42, 47)},
        {2, [] { F(23).Code = 999; F(33).Code = 1; }, range(22, 38)},
        {2, [] { F(23).Code = 990; F(33).Code = 2; }, join(range(22, 33), range(35, 36))},
        {3, [] {}, range(48, 49)},
        {4, [] {}, range(50, 59)},
        {5, [] { F(61).Code = 1; F(7).Text = QStringLiteral("1"); }, {60, 61, 66, 67, 71}},
        {5, [] { F(61).Code = 1; F(7).Text = QStringLiteral("3"); }, join({60, 61}, join(range(66, 69), {71}))},
        {5, [] { F(61).Code = 4; }, join(range(60, 65), {71})},
        {6, [] {}, range(72, 80)},
        {8, [] {}, range(89, 90)},
        {9, [] { F(92).Code = 0; }, range(91, 92)},
        {9, [] { F(92).Code = 2; }, range(91, 94)},
        {10, [] { F(96).Code = 0; F(103).Code = 0; }, {95, 96, 102, 103}},
        {10, [] { F(96).Code = 3; F(103).Code = 2; }, range(95, 110)},
        {11, [] { F(112).Code = 1; }, {111, 112, 114, 115}},
        {11, [] { F(112).Code = 3; }, range(111, 113)},
        {12, [] {}, range(116, 124)},
        // No persons in a fresh folder and no personal fields defined: nothing.
        {7, [] {}, {}},
        {13, [] { Settings().ActionsFields.clear(); }, {}},
        {13, [] { Settings().ActionsFields = QStringLiteral("1,2"); }, {125}},
        {14, [] {}, {}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.group);
        SetFieldRangeVisible(22, 125, true);
        c.set();
        ShowActionFieldGroup(c.group, false);
        EXPECT_EQ(VisibleIn(22, 125), c.visible);
    }
    // On the card-commit sub-screen 37 is hidden, and 38 without an operation.
    SetScreen(3, 5);
    F(23).Code = 999;
    F(33).Code = 1;
    ShowActionFieldGroup(2, false);
    EXPECT_EQ(F(37).Visible, 0);
    EXPECT_EQ(F(38).Visible, 0);
    EXPECT_EQ(F(36).Visible, -1);

    ResetActionGroup();
    EXPECT_EQ(F(20).Code, 1);
    EXPECT_EQ(F(20).Text, GetResourceText(201, 1));
    EXPECT_EQ(VisibleIn(22, 125), range(42, 47));
}

TEST_F(DetailLayoutTest, PaymentsWithAndWithoutTheDisplayCurrencyRow)
{
    Lookups().ScreenRecordBuffer.Payment.CurrencyID = 2;
    DetailState().DetailCursor = 0;
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        SetRightToLeft(rtl);
        // The currency line shows another currency: 186 is placed and
        // inactive, the rows below move one down (c = 1, d = 0).
        DetailServices().CurrencyLineCurrencyID = [] { return qint32(5); };
        Build(9);
        EXPECT_EQ(Shell().CurrentScreenType, 9);
        EXPECT_EQ(F(186).Kind, 100);
        EXPECT_EQ(F(186).Active, 0);
        EXPECT_EQ(F(186).Visible, -1);
        // Row 4.49: round(121.23) = 121; row 5.5: round(148.5) = 148.
        EXPECT_EQ(BoxOf(188).top, 121 + 5);
        EXPECT_EQ(BoxOf(190).top, 148 + 5);
        EXPECT_EQ(F(194).Right - F(194).Left, 10);
        EXPECT_EQ(F(194).Kind, 55);

        // The record's own currency: 185 and 186 hidden, rows up (d = 0.01).
        DetailServices().CurrencyLineCurrencyID = [] { return qint32(2); };
        Build(9);
        EXPECT_EQ(F(186).Visible, 0);
        EXPECT_EQ(F(185).Visible, 0);
        // Row 3.49: round(94.23) = 94; row 4.49: 121.
        EXPECT_EQ(BoxOf(188).top, 94 + 5);
        EXPECT_EQ(BoxOf(190).top, 121 + 5);
        const DetailField& box = F(196);
        if (rtl) {
            EXPECT_EQ(box.Right, box.Left + 10);
        } else {
            EXPECT_EQ(box.Left, box.Right - 10);
        }
    }
    // The Balances screen keeps its own type while the texts come from Payments.
    SetRightToLeft(false);
    Build(6);
    EXPECT_EQ(Shell().CurrentScreenType, 6);
}

TEST_F(DetailLayoutTest, SuffixIsShortenedUntilTheLabelFits)
{
    EXPECT_EQ(FitLabelWithSuffix(QStringLiteral("Sum"), QStringLiteral("EUR")), QStringLiteral("Sum (EUR)"));
    // A long suffix loses characters from its end, one at a time, until the
    // whole is at most 100 pixels: one character more would not fit.
    const QString suffix = QStringLiteral("Pound sterling of the realm");
    const QString cut = FitLabelWithSuffix(QStringLiteral("Sum"), suffix);
    ASSERT_TRUE(cut.endsWith(QStringLiteral("..)"))) << cut.toStdString();
    EXPECT_LE(GetTextWidth(cut), 100);
    const QString kept = cut.mid(5, cut.size() - 5 - 3);
    ASSERT_TRUE(suffix.startsWith(kept));
    EXPECT_GT(GetTextWidth(QStringLiteral("Sum (") + suffix.left(kept.size() + 1) + QStringLiteral("..)")), 100);
    // Right to left: the suffix loses its first characters and the label
    // comes last.
    SetRightToLeft(true);
    const QString mirrored = FitLabelWithSuffix(QStringLiteral("Sum"), suffix);
    EXPECT_TRUE(mirrored.startsWith(QStringLiteral("(.."))) << mirrored.toStdString();
    EXPECT_TRUE(mirrored.endsWith(QStringLiteral(") Sum")));
    // A label too wide alone stands alone.
    const QString wide = QStringLiteral("An amount label far too wide for it");
    EXPECT_EQ(FitLabelWithSuffix(wide, QStringLiteral("EUR")), wide);
}

TEST_F(DetailLayoutTest, OptionValueStandsUnderALongLabelOrOnRequest)
{
    // The label is the screen's text of the row (here an Accounts text).
    SetScreen(1);
    const QString label = GetScreenText(0);
    ASSERT_FALSE(label.isEmpty());
    AddOptionValueField(100, 0, 0);
    EXPECT_EQ(BoxOf(174).top, 5);
    EXPECT_EQ(F(173).Text, label);
    // Asked for two rows: the value on row 1 with no label of its own.
    AddOptionValueField(28, 0, 2);
    EXPECT_EQ(BoxOf(174), (Box{25, 32, 338, 57}));
    EXPECT_EQ(F(174).Kind, 28);
    EXPECT_EQ(F(173).Text, label);
    // A label wider than three quarters of the canvas: under it as well.
    SetCanvas(GetTextWidth(label), 420);
    AddOptionValueField(100, 0, 0);
    EXPECT_EQ(BoxOf(174).top, 32);
}

TEST_F(DetailLayoutTest, PaymentLabelCodesForAPaymentOrABalance)
{
    Build(9);
    DetailState().DetailCursor = 0;
    SetPaymentLabelCodes();
    EXPECT_EQ(F(179).Code, 80);
    EXPECT_EQ(F(181).Code, 82);
    EXPECT_EQ(F(187).Code, 85);
    for (int i : {189, 190, 195, 196}) {
        EXPECT_EQ(F(i).Visible, -1) << i;
    }
    EXPECT_EQ(F(190).Active, -1);
    EXPECT_EQ(F(196).Active, -1);

    DetailState().DetailCursor = 1;
    SetPaymentLabelCodes();
    EXPECT_EQ(F(179).Code, 81);
    EXPECT_EQ(F(181).Code, 83);
    EXPECT_EQ(F(187).Code, 90);
    for (int i : {189, 190, 195, 196}) {
        EXPECT_EQ(F(i).Visible, 0) << i;
        EXPECT_EQ(F(i).Active, 0) << i;
    }
    // The Balances screen shows a balance whatever the cursor.
    DetailState().DetailCursor = 0;
    SetScreen(6);
    SetPaymentLabelCodes();
    EXPECT_EQ(F(187).Code, 90);
}

TEST_F(DetailLayoutTest, LayoutsAreBuiltOncePerTypeUntilTheCacheIsReset)
{
    SetScreen(2);
    EnsureDetailLayout();
    EXPECT_EQ(Window().DetailLayoutBuilt[2], 1);
    F(226).Left = 1;  // an opening does not place it again
    EnsureDetailLayout();
    EXPECT_EQ(F(226).Left, 1);
    ResetDetailLayoutCache();
    EnsureDetailLayout();
    EXPECT_NE(F(226).Left, 1);

    // Payments, Balances and Finance values are placed at every opening.
    for (qint32 screen : {6, 7, 9}) {
        SetScreen(screen);
        EnsureDetailLayout();
        EXPECT_EQ(Window().DetailLayoutBuilt[std::size_t(screen)], 0) << screen;
    }
}

}  // namespace

// Each label's help tip and each choice list of a resource section has its
// English texts: an empty tip panel or an empty list of choices (a category
// must choose its sign) leaves a new user stuck.
class DetailTextsTest : public DetailLayoutTest {};

TEST_F(DetailTextsTest, EveryLabelTipAndEveryChoiceHasItsEnglishText)
{
    // The codes each resource list offers.
    const std::map<qint32, std::vector<qint32>> choices = {
        {150, {0}}, {179, {0, 1}}, {180, {1, 2, 3, 4, 5, 6}}, {185, {1, 2}}, {188, {1, 2}},
        {191, {0, 1, 2, 255}}, {197, {0, 1, 2, 3, 4, 5, 6, 7}}, {198, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {199, {1, 2}},
    };
    QStringList missing;
    // Screen and sub-screen: the finance values by their six kinds.
    const std::vector<std::pair<qint32, quint8>> screens = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 1},
                                                            {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {8, 0}, {9, 0}};
    for (const auto& [screen, sub] : screens) {
        DetailState().DetailFieldTable = {};
        Build(screen, sub);
        if (screen == 3) {
            BuildActionTopLayout();
            for (int group = 1; group <= 13; ++group) {
                ShowActionFieldGroup(group, false);
            }
        }
        for (int i = 0; i < kDetailFieldCount; ++i) {
            const DetailField& f = F(i);
            if ((f.Kind == 150 || f.Kind == 152) && f.Code != 0 && f.Code != 60 && f.Code != 61 &&
                GetResourceText(70, f.Code).isEmpty()) {
                missing << QStringLiteral("70/%1").arg(f.Code);
            }
            if (f.Kind != 14 && f.Kind != 25) {
                continue;
            }
            const auto listed = choices.find(f.ValueType);
            if (listed == choices.end()) {
                missing << QStringLiteral("section %1 has no codes here").arg(f.ValueType);
                continue;
            }
            for (const qint32 code : listed->second) {
                if (GetResourceText(f.ValueType, code).isEmpty()) {
                    missing << QStringLiteral("%1/%2").arg(f.ValueType).arg(code);
                }
            }
        }
    }
    missing.removeDuplicates();
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}
