// The placement primitives of the detail field table, with boxes worked out
// by hand from the formulas: y = round(RH x row), left0 = round(U x x + 10),
// span = round(U x width), U = W - 20, halves to even.
#include "detail_fixture.h"

#include "detail/detail_fields.h"
#include "detail/detail_state.h"

#include "foundation/text_measure.h"
#include "shell/shell_state.h"

#include <gtest/gtest.h>

namespace {

DetailField& F(int i)
{
    return DetailState().DetailFieldTable[std::size_t(i)];
}

struct BoxCase {
    const char* name;
    int rh;
    int bh;
    bool rtl;
    double row;
    double x;
    double width;
    Box box;
    int boxWidth;
};

class DetailFieldsTest : public DetailTest {};

// W = 350, U = 330, empty labels (label width 10), margin 3, adjust 1.
TEST_F(DetailFieldsTest, ValueBoxesFollowTheFormulasInBothDirections)
{
    const BoxCase cases[] = {
        // y 0, G 2: top 0 + 2 + 3; bottom top + 24 - 3 + 1 + 3.
        {"full row", 27, 24, false, 0, 0, 1, {25, 5, 338, 30}, 313},
        // row 1.5: 40.5 rounds to 40 (even), not 41.
        {"half row rounds to even", 27, 24, false, 1.5, 0, 1, {25, 45, 338, 70}, 313},
        // x 0.51: left0 = round(178.3) = 178; span round(161.7) = 162; box 162 - 17.
        {"second half of a row", 27, 24, false, 3, 0.51, 0.49, {193, 86, 338, 111}, 145},
        // span round(16.5) = 16 (even) < 17: a zero-width box.
        {"too narrow", 27, 24, false, 0, 0, 0.05, {25, 5, 25, 30}, 0},
        // Tall rows: RH 44, BH 40, G 2; row 2 gives y 88.
        {"tall rows", 44, 40, false, 2, 0, 1, {25, 93, 338, 134}, 313},
        // Right to left: label at W - 10 - 10 = 330, box 313 wide to its left.
        {"mirrored full row", 27, 24, true, 0, 0, 1, {12, 5, 325, 30}, 313},
        // Mirrored second half: label left 350 - 178 - 10 = 162, box 145 wide.
        {"mirrored second half", 27, 24, true, 3, 0.51, 0.49, {12, 86, 157, 111}, 145},
        // Far right in mirror: 33 - 313 - 5 is negative: the box starts at 0.
        {"mirrored never left of 0", 27, 24, true, 0, 0.9, 1, {0, 5, 313, 30}, 313},
        {"mirrored zero width", 27, 24, true, 0, 0, 0.05, {325, 5, 325, 30}, 0},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetRows(c.rh, c.bh);
        SetRightToLeft(c.rtl);
        F(60) = DetailField{};
        F(60).Text = QStringLiteral("kept");
        F(61) = DetailField{};
        AddDetailField(7, 100, 61, c.row, c.x, c.width, QString(), 0);
        EXPECT_EQ(BoxOf(61), c.box);
        EXPECT_EQ(F(61).BoxWidth, c.boxWidth);
        EXPECT_EQ(F(61).Kind, 100);
        EXPECT_EQ(F(61).Code, 61);
        EXPECT_EQ(F(61).Active, -1);
        EXPECT_EQ(F(61).Visible, -1);
        // An empty label writes no label entry.
        EXPECT_EQ(F(60).Kind, 0);
        EXPECT_EQ(F(60).Text, QStringLiteral("kept"));
    }
    EXPECT_EQ(RangeErrors(), 0);
}

TEST_F(DetailFieldsTest, LabelsStandAtIndexMinusOneAndMirror)
{
    const QString label = QStringLiteral("Name");
    const int lw = GetTextWidth(label) + 10;
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        SetRightToLeft(rtl);
        AddDetailField(50, 100, 128, 2, 0, 1, label, 1);
        const int labelLeft = rtl ? 350 - 10 - lw : 10;
        // Label: y + G to y + BH - 2 with y = 54.
        EXPECT_EQ(BoxOf(127), (Box{labelLeft, 56, labelLeft + lw, 76}));
        EXPECT_EQ(F(127).Kind, 150);
        EXPECT_EQ(F(127).Code, 50);
        EXPECT_EQ(F(127).Text, label);
        EXPECT_EQ(F(127).RightToLeft, 1);
        const int boxWidth = 330 - lw - 7;
        const int boxLeft = rtl ? labelLeft - boxWidth - 5 : labelLeft + lw + 5;
        EXPECT_EQ(BoxOf(128), (Box{boxLeft, 59, boxLeft + boxWidth, 84}));
    }
}

TEST_F(DetailFieldsTest, KindOneHundredFiftyWritesOnlyItsOwnEntry)
{
    F(151) = DetailField{};
    F(152) = DetailField{};
    F(152).Text = QStringLiteral("old");
    AddDetailField(58, 150, 152, 12.5, 0, 0.46, QStringLiteral("Valid"), 0);
    EXPECT_EQ(F(152).Kind, 150);
    EXPECT_EQ(F(152).Text, QStringLiteral("Valid"));
    EXPECT_EQ(F(152).Code, 58);
    EXPECT_EQ(F(151).Kind, 0);

    // With an empty text nothing at all is written.
    F(72) = DetailField{};
    F(72).Text = QStringLiteral("untouched");
    AddDetailField(58, 150, 72, 1, 0, 1, QString(), 0);
    EXPECT_EQ(F(72).Kind, 0);
    EXPECT_EQ(F(72).Text, QStringLiteral("untouched"));
}

TEST_F(DetailFieldsTest, OutOfRangeIndexesWriteNothingAndRaiseARangeError)
{
    AddDetailField(0, 100, 283, 0, 0, 1, QString(), 0);
    EXPECT_EQ(RangeErrors(), 1);
    // Index 0 with a label: the label at -1 is refused, the box is placed.
    F(0) = DetailField{};
    AddDetailField(0, 100, 0, 0, 0, 1, QStringLiteral("x"), 0);
    EXPECT_EQ(RangeErrors(), 2);
    EXPECT_EQ(F(0).Kind, 100);
    SetFieldState(300, true, true, false, false);
    EXPECT_EQ(RangeErrors(), 3);
    EXPECT_EQ(Page(7).Top, 0);
    EXPECT_EQ(RangeErrors(), 4);
    EXPECT_EQ(Fld(-5).Text, QString());
    EXPECT_EQ(RangeErrors(), 5);

    // The ignored indexes raise nothing.
    AddFieldAt(100, -1, 1, 2, 3, 4, QString(), 0);
    AddSeparatorLine(0, 3);
    AddSeparatorLine(283, 3);
    AddShortLine(-1, 3);
    AddShortLine(283, 3);
    EXPECT_EQ(RangeErrors(), 5);
}

TEST_F(DetailFieldsTest, SixteenBitOverflowIsDetectedNotWrapped)
{
    F(150) = DetailField{};
    AddFieldAt(100, 150, 40000, 0, 40010, 5, QStringLiteral("x"), 0);
    EXPECT_EQ(OverflowErrors(), 1);
    EXPECT_EQ(F(150).Kind, 0);
    EXPECT_EQ(F(150).Left, 0);
    // Row 1300 of 27 pixels lies beyond 32767.
    AddDetailField(0, 100, 150, 1300, 0, 1, QString(), 0);
    EXPECT_EQ(OverflowErrors(), 2);
    EXPECT_EQ(F(150).Kind, 0);
}

TEST_F(DetailFieldsTest, LinesAreasAndSquares)
{
    // round(4.25 x 27) = round(114.75) = 115, across the canvas.
    AddSeparatorLine(10, 3.75);
    EXPECT_EQ(BoxOf(10), (Box{0, 115, 349, 115}));
    EXPECT_EQ(F(10).Kind, 255);
    // Index 0 is placed by the short line, as wide as the list.
    AddShortLine(0, 1);
    // round(1.5 x 27) = round(40.5) = 40.
    EXPECT_EQ(BoxOf(0), (Box{0, 40, Shell().ListWidth, 40}));
    EXPECT_EQ(F(0).Kind, 254);

    // A six-row area of tall rows keeps its height: 8 bits would wrap 264 to 8.
    SetRows(44, 40);
    AddFieldOnRows(200, 243, 4, 6, 346, 12, QString(), 0);
    EXPECT_EQ(BoxOf(243), (Box{4, 266, 346, 530}));
    EXPECT_EQ(F(243).Code, 0);
    SetRows(27, 24);

    // Between rows, mirrored: b = round(330 x 0.5) = 165, c = round(10 + 0) = 10.
    AddFieldBetweenRows(58, 71, 14.5, 17.5, 0, 0.5, QString(), 0);
    // round(393.5) = 394 and round(474.5) = 474, both to even.
    EXPECT_EQ(BoxOf(71), (Box{10, 394, 175, 474}));
    SetRightToLeft(true);
    AddFieldBetweenRows(58, 71, 14.5, 17.5, 0, 0.5, QString(), 0);
    EXPECT_EQ(BoxOf(71), (Box{350 - 10 - 165 - 1, 394, 350 - 10 - 1, 474}));

    // The delete square: a = round(4.5) = 4, top = round(27 x 2 + 4) = 58.
    AddCellSquare(195, 250, 2, 300);
    EXPECT_EQ(BoxOf(250), (Box{300, 58, 318, 76}));
    EXPECT_EQ(F(250).RightToLeft, 1);
}

TEST_F(DetailFieldsTest, StateChangesTouchTheLabelOnlyWhenAsked)
{
    F(40).Visible = F(40).Active = 0;
    F(41).Visible = F(41).Active = 0;
    SetFieldState(41, true, false, false, false);
    EXPECT_EQ(F(41).Active, -1);
    EXPECT_EQ(F(41).Visible, 0);
    EXPECT_EQ(F(40).Active, 0);
    ShowField(41, false);
    EXPECT_EQ(F(40).Visible, -1);
    EXPECT_EQ(F(41).Visible, -1);
    HideField(41, false);
    EXPECT_EQ(F(40).Active, 0);
    EXPECT_EQ(F(41).Visible, 0);

    F(50).Active = -1;
    SetFieldRangeVisible(48, 52, true);
    for (int i = 48; i <= 52; ++i) {
        EXPECT_EQ(F(i).Visible, -1) << i;
    }
    SetFieldRangeVisible(49, 51, false);
    EXPECT_EQ(F(48).Visible, -1);
    EXPECT_EQ(F(50).Visible, 0);
    EXPECT_EQ(F(50).Active, -1);
    EXPECT_EQ(F(52).Visible, -1);
}

TEST_F(DetailFieldsTest, FieldRangeFollowsTheScreenType)
{
    struct RangeCase {
        qint32 screen;
        quint8 sub;
        int first;
        int last;
    };
    const RangeCase cases[] = {{1, 0, 127, 172}, {2, 0, 225, 233}, {3, 0, 0, 126},  {3, 2, 244, 246},
                               {3, 3, 244, 246}, {3, 4, 0, 126},   {4, 0, 197, 218}, {5, 0, 219, 224},
                               {6, 0, 179, 196}, {9, 0, 179, 196}, {7, 0, 175, 178}, {8, 0, 234, 243},
                               {10, 0, 173, 174}, {11, 0, 173, 174}};
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.screen * 10 + c.sub);
        SetScreen(c.screen, c.sub);
        SetDetailFieldRange();
        EXPECT_EQ(Page(0).FirstField, c.first);
        EXPECT_EQ(Page(0).LastField, c.last);
    }
    // Another screen type leaves the range as it was.
    SetScreen(12);
    SetDetailFieldRange();
    EXPECT_EQ(Page(0).FirstField, 173);
}

TEST_F(DetailFieldsTest, FirstPageVisibleBottomSkipsLinesAndFieldsBelowTheCanvas)
{
    SetScreen(2);
    SetDetailFieldRange();
    Page(0).Top = 40;
    Page(0).ScrollOffset = 12;
    Page(0).ScreenCounter = 3;
    for (int i = 225; i <= 233; ++i) {
        F(i) = DetailField{};
    }
    // Canvas 420: a Bottom up to 420 - 18 - 40 = 362 counts.
    F(226).Bottom = 100;
    F(228).Bottom = 362;
    F(230).Bottom = 363;
    F(231).Kind = 254;
    F(231).Bottom = 300;
    F(233).Kind = 255;
    F(233).Bottom = 361;
    InitDetailPage0();
    EXPECT_EQ(Page(0).VisibleBottom, 362);
    EXPECT_EQ(Page(0).ScrollOffset, 0);
    EXPECT_EQ(Page(0).ScreenCounter, 0);
}

}  // namespace
