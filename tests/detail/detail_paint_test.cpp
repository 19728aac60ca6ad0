// The painter on the real DetailedCanvas: pixel probes at the coordinates
// of each kind, the visible bottom, the page break, the bottom buttons, the
// frame and its tiled background; pictures of whole windows for a reviewer.
#include "detail_fixture.h"

#include "detail/detail_defaults.h"
#include "detail/detail_fields.h"
#include "detail/detail_layout.h"
#include "detail/detail_mapping.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_window.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/color_values.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/help_panels.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

DetailField& F(int i)
{
    return DetailState().DetailFieldTable[std::size_t(i)];
}

class DetailPaintTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        Window().PopupList(2).clear();
        Window().PopupList(2).addItem(QStringLiteral("Bank"), 21);
        Settings().DetailBackgroundMode = 1;
        Settings().DetailBackColor = RGB(153, 153, 255);
    }

    OVCanvas& Canvas() { return *Window().DetailedCanvas; }
    qint32 Pixel(int x, int y) { return Canvas().Pixel(x, y); }
    qint32 Back() const { return Settings().DetailBackColor; }
    qint32 TextColour() const { return PaletteColour(Settings().DetailTextColorIndex); }
    int PageTop() const { return DetailState().DetailPageTable[0].Top; }

    // The window of a new record of the screen, as the opening lays it out
    // and paints it.
    void OpenNew(qint32 screen, quint8 actionKind = 1)
    {
        SetScreen(screen);
        DetailState().RememberedScreenType = -1;
        DetailState().DetailMode = 2;
        DetailState().ActionEntryKind = actionKind;
        SetDetailWindowSize();
        SetDetailFieldRange();
        EnsureDetailLayout();
        InitDetailPage0();
        DWin_SetDefaltsNewRecord();
        FillFieldDisplayTexts(999);
        if (screen == 3) {
            ShowActionFieldGroup(1, false);
        }
        Paint();
    }
    void Paint()
    {
        DrawDetailFrame(GetDetailWindowTitle());
        PaintDetailFields(0, Page(0).FirstField, Page(0).LastField);
        PlaceDetailButtons();
        DrawDetailButtons();
        if (Shell().CurrentScreenType == 3 && DetailState().ActionEntryKind == 1) {
            DrawActionSign();
        }
    }
};

TEST_F(DetailPaintTest, EachKindPaintsAtItsCoordinates)
{
    OpenNew(1);
    const int top = PageTop();
    // Text box 128 (kind 100): white inside, the dotted underline every
    // third pixel at bottom - 5.
    const DetailField& name = F(128);
    const int bottom = name.Bottom + top;
    EXPECT_EQ(Pixel(name.Right - 4, name.Top + top + 2), RGB(255, 255, 255));
    const qint32 underline = PaletteColour(Settings().DetailUnderlineColorIndex);
    EXPECT_EQ(Pixel(name.Left, bottom - 5), underline);
    EXPECT_EQ(Pixel(name.Left + 3, bottom - 5), underline);
    EXPECT_NE(Pixel(name.Left + 1, bottom - 5), underline);
    // Label 127: filled in the label colour.
    const DetailField& label = F(127);
    EXPECT_EQ(Pixel(label.Left + 2, label.Top + top + 5), PaletteColour(Settings().DetailLabelColorIndex));
    // Outside every box the background stays.
    EXPECT_EQ(Pixel(5, name.Top + top + 8), Back());
    // The short line 143 is a page mark, never drawn.
    EXPECT_EQ(Pixel(200, F(143).Top + top), Back());
    // A coded field (132, kind 1): the triangle's widest row at Left.
    const DetailField& currency = F(132);
    const int arrowY = currency.Top + top + Fonts().FieldTextOffset + 2;
    EXPECT_EQ(Pixel(currency.Left, arrowY), TextColour());
    EXPECT_EQ(Pixel(currency.Left + 4, arrowY), TextColour());
    EXPECT_EQ(Pixel(currency.Left + 2, arrowY + 4), TextColour());
    EXPECT_NE(Pixel(currency.Left, arrowY + 4), TextColour());
}

TEST_F(DetailPaintTest, CheckBoxesSeparatorsAndThePasswordMask)
{
    OpenNew(9);
    const int top = PageTop();
    // 194 and 196 start ticked (Code 1): frame and the tick's first point.
    for (int i : {194, 196}) {
        const DetailField& box = F(i);
        if (box.Visible == 0) {
            continue;
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(Pixel(box.Left, box.Top + top), TextColour());
        EXPECT_EQ(Pixel(box.Left + 3, box.Top + top + 3), TextColour());
    }
    F(196).Code = 0;
    EraseDetailField(196, false);
    PaintDetailField(196);
    EXPECT_NE(Pixel(F(196).Left + 3, F(196).Top + top + 3), TextColour());

    // A separator across the canvas in the text colour.
    AddSeparatorLine(179, 9);
    F(179).Visible = -1;
    Page(0).VisibleBottom = 400;
    PaintDetailField(179);
    EXPECT_EQ(Pixel(150, F(179).Top + top), TextColour());

    // The login password shows one "*" per character, or the text itself.
    SetScreen(1);
    SetDetailFieldRange();
    AddFieldAt(100, 169, 10, 5, 200, 30, QStringLiteral("iiiiii"), 0);
    Page(0).VisibleBottom = 400;
    Settings().MaskLoginPassword = true;
    PaintDetailField(169);
    const QImage masked = Canvas().grab().toImage().copy(10, top + 5, 190, 25);
    Settings().MaskLoginPassword = false;
    EraseDetailField(169, false);
    PaintDetailField(169);
    const QImage plain = Canvas().grab().toImage().copy(10, top + 5, 190, 25);
    EXPECT_NE(masked, plain);
}

TEST_F(DetailPaintTest, FieldsBelowTheVisibleBottomAreLeftOutWhole)
{
    OpenNew(2);
    const int top = PageTop();
    EraseDetailRect(0, top, Canvas().MyWidth(), Canvas().MyHeight());
    // 228 ends one pixel below the limit: not clipped, not drawn at all.
    Page(0).VisibleBottom = qint16(F(228).Bottom - 1);
    PaintDetailFields(0, 226, 228);
    EXPECT_EQ(Pixel(F(228).Right - 4, F(228).Top + top + 2), Back());
    EXPECT_EQ(Pixel(F(226).Right - 4, F(226).Top + top + 2), RGB(255, 255, 255));
    Page(0).VisibleBottom = F(228).Bottom;
    PaintDetailFields(0, 228, 228);
    EXPECT_EQ(Pixel(F(228).Right - 4, F(228).Top + top + 2), RGB(255, 255, 255));
}

TEST_F(DetailPaintTest, AShortLineEndsTheScreenfulUnlessItIsAtTheTop)
{
    OpenNew(2);
    const int top = PageTop();
    EraseDetailRect(0, top, Canvas().MyWidth(), Canvas().MyHeight());
    // 231 stands between 230 and the area 233: the area is not painted and
    // the page's visible bottom becomes the line's top.
    Page(0).VisibleBottom = 400;
    F(233).Visible = -1;
    PaintDetailFields(0, 225, 233);
    EXPECT_EQ(Page(0).VisibleBottom, F(231).Top);
    EXPECT_EQ(Pixel(F(228).Right - 4, F(228).Top + top + 2), RGB(255, 255, 255));

    // A line 11 pixels from the page top is no break.
    F(231).Top = F(231).Bottom = qint16(11 - top);
    Page(0).VisibleBottom = 400;
    PaintDetailFields(0, 231, 231);
    EXPECT_EQ(Page(0).VisibleBottom, 400);
}

TEST_F(DetailPaintTest, TwoOrThreeBottomButtonsFromTheReadingStart)
{
    Fonts().DetailButtonWidth = 60;
    const int width = 60;
    struct ButtonCase {
        qint32 accountType;
        int buttons;
        int firstLeft;
    };
    // (350 - 3 x 65 + 5) / 2 = 80; (350 - 2 x 65 + 5) / 2 = 112.5, to even 112.
    for (const bool rtl : {false, true}) {
        for (const ButtonCase& c : {ButtonCase{2, 3, 80}, ButtonCase{3, 2, 112}}) {
            SCOPED_TRACE(testing::Message() << c.buttons << (rtl ? " right to left" : ""));
            FoundationUi().RightToLeftLayout = rtl;
            OpenNew(1);
            F(134).Code = c.accountType;
            DetailState().ThirdButtonShown = false;
            Paint();
            const DetailEditorState& s = DetailState();
            ASSERT_EQ(Canvas().MyWidth(), 350);
            // OK, Cancel and the third in reading order: from the left, or
            // right to left from the right.
            const int last = c.firstLeft + (c.buttons - 1) * (width + 5);
            EXPECT_EQ(s.OkButtonLeft, rtl ? last : c.firstLeft);
            EXPECT_EQ(s.CancelButtonLeft, s.OkButtonLeft + (rtl ? -1 : 1) * (width + 5));
            if (c.buttons == 3) {
                EXPECT_EQ(s.ThirdButtonLeft, rtl ? c.firstLeft : last);
            }
            EXPECT_EQ(s.DetailButtonsTop, Canvas().MyHeight() - LayoutMetrics().DetailLineHeight - 14);
            EXPECT_EQ(s.ThirdButtonShown, c.buttons == 3);
            const int y = s.DetailButtonsTop + LayoutMetrics().DetailLineHeight / 2;
            EXPECT_NE(Pixel(s.OkButtonLeft + 2, y), Back());
            EXPECT_NE(Pixel(s.CancelButtonLeft + 2, y), Back());
            EXPECT_EQ(Pixel(s.ThirdButtonLeft + 2, y) != Back(), c.buttons == 3);
        }
    }
    FoundationUi().RightToLeftLayout = false;
}

TEST_F(DetailPaintTest, TheTiledBackgroundStaysInsideTheFrame)
{
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(QColor(255, 0, 0));
    ASSERT_TRUE(tile.save(QDir(DataStore().ProgramFolder).filePath(QStringLiteral("RedTile.png"))));
    Settings().DetailBackgroundImage = QStringLiteral("RedTile.png");
    LoadDetailWindowBackground();
    Settings().DetailBackgroundMode = 2;
    SetScreen(2);
    DrawDetailFrame(QStringLiteral("Title"));
    const int w = Canvas().MyWidth();
    const int h = Canvas().MyHeight();
    const int titleBottom = FoundationUi().EditRowHeight;
    const qint32 red = RGB(255, 0, 0);
    EXPECT_EQ(Pixel(1, titleBottom + 1), red);
    EXPECT_NE(Pixel(1, titleBottom), red);
    EXPECT_NE(Pixel(0, titleBottom + 1), red);
    EXPECT_EQ(Pixel(w - 3, h - 3), red);
    EXPECT_NE(Pixel(w - 2, h - 3), red);
    EXPECT_NE(Pixel(w - 3, h - 2), red);

    // A missing picture changes nothing.
    Settings().DetailBackgroundImage = QStringLiteral("Missing");
    LoadDetailWindowBackground();
    EXPECT_EQ(DetailState().IMGDetailWin.pixel(0, 0), QColor(255, 0, 0).rgb());
    // Names outside the program folder are refused.
    for (const char* name : {"../RedTile.png", "sub/RedTile.png", "..", ""}) {
        QImage image;
        EXPECT_FALSE(LoadPictureFile(image, QString::fromLatin1(name))) << name;
    }
}

TEST_F(DetailPaintTest, TileImageCutsTheFirstRowAndColumnByTheMargins)
{
    QImage tile(10, 10, QImage::Format_RGB32);
    tile.fill(QColor(0, 200, 0));
    SetDetailBackBrush();
    Canvas().DrawRectangle(0, 0, Canvas().MyWidth(), Canvas().MyHeight());
    TileImage(Canvas(), 35, 35, tile, 3, 4, 25, 22);
    const qint32 green = RGB(0, 200, 0);
    EXPECT_EQ(Pixel(3, 4), green);
    EXPECT_EQ(Pixel(24, 21), green);
    EXPECT_NE(Pixel(2, 4), green);
    EXPECT_NE(Pixel(3, 3), green);
    EXPECT_NE(Pixel(25, 10), green);
    EXPECT_NE(Pixel(10, 22), green);
}

TEST_F(DetailPaintTest, WindowSizeTitleAndSign)
{
    SetScreen(3);
    DetailState().RememberedScreenType = -1;
    SetDetailWindowSize();
    EXPECT_EQ(DetailState().DetailRowCount, 10);
    EXPECT_EQ(Canvas().MyHeight(),
              270 + FoundationUi().EditRowHeight + LayoutMetrics().DetailLineHeight + 20);
    // The same screen type again: not sized again.
    Canvas().resize(100, 100);
    SetDetailWindowSize();
    EXPECT_EQ(Canvas().MyWidth(), 100);
    SetScreen(1);
    SetDetailWindowSize();
    EXPECT_EQ(Canvas().MyHeight(), 9 * 27 + FoundationUi().EditRowHeight + LayoutMetrics().DetailLineHeight + 4);
    EXPECT_EQ(Canvas().MyWidth(), std::min(350, Window().centralWidget()->width()));

    // Tall rows give fewer Actions rows.
    SetRows(41, 40);
    SetScreen(3);
    SetDetailWindowSize();
    EXPECT_EQ(DetailState().DetailRowCount, 8);

    // The sign: happy for an amount of exactly 0, sad below.
    SetRows(27, 24);
    F(17).Text = QStringLiteral("0");
    DrawActionSign();
    const int y = int(std::lround((FoundationUi().EditRowHeight - 8) / 2.0 - 0.001));
    const QColor happy = QColor::fromRgb(DetailState().ActionSignHappy.pixel(4, 4));
    EXPECT_EQ(Pixel(2 + 4, y + 4), RGB(happy.red(), happy.green(), happy.blue()));
    F(17).Text = QStringLiteral("-1");
    DrawActionSign();
    const QColor sad = QColor::fromRgb(DetailState().ActionSignSad.pixel(4, 4));
    EXPECT_EQ(Pixel(2 + 4, y + 4), RGB(sad.red(), sad.green(), sad.blue()));
}

TEST_F(DetailPaintTest, ShapesBoxesButtonsAndPictures)
{
    SetScreen(8);
    SetDetailFieldRange();
    DetailPage& page = Page(0);
    page.ScrollOffset = 0;
    page.VisibleBottom = 300;
    const int top = page.Top;
    EraseDetailRect(0, top, Canvas().MyWidth(), Canvas().MyHeight());
    struct KindCase {
        const char* name;
        int kind;
        int valueType;
        Box box;                          // in page coordinates
        std::vector<std::pair<int, int>> inked;  // canvas offsets from (Left, top) in the text colour
        std::vector<std::pair<int, int>> clear;  // offsets left in the background
    };
    const KindCase cases[] = {
        // A box shape: all four edges.
        {"shape 1", 54, 1, {20, 10, 60, 30}, {{0, 0}, {40, 0}, {0, 20}, {40, 20}}, {{20, 10}}},
        // Corner lines: top edge and sides (lines stop short of their last
        // point), no bottom edge.
        {"shape 2", 54, 2, {20, 10, 60, 30}, {{0, 0}, {20, 0}, {0, 19}, {40, 19}}, {{20, 20}}},
        // Bottom edge and sides, no top edge.
        {"shape 3", 54, 3, {20, 10, 60, 30}, {{0, 20}, {20, 20}, {0, 0}}, {{20, 0}}},
        // Another shape draws nothing.
        {"shape 0", 54, 0, {20, 10, 60, 30}, {}, {{0, 0}, {40, 20}}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EraseDetailRect(0, top, Canvas().MyWidth(), Canvas().MyHeight());
        AddFieldAt(c.kind, 236, c.box.left, c.box.top, c.box.right, c.box.bottom, QString(), 0);
        F(236).ValueType = c.valueType;
        PaintDetailField(236);
        for (const auto& [dx, dy] : c.inked) {
            EXPECT_EQ(Pixel(c.box.left + dx, c.box.top + top + dy), TextColour()) << dx << "," << dy;
        }
        for (const auto& [dx, dy] : c.clear) {
            EXPECT_EQ(Pixel(c.box.left + dx, c.box.top + top + dy), Back()) << dx << "," << dy;
        }
    }

    // Kind 57: a white box.
    AddFieldAt(57, 236, 20, 10, 60, 30, QString(), 0);
    PaintDetailField(236);
    EXPECT_EQ(Pixel(40, top + 20), RGB(255, 255, 255));

    // A kind-51 button carries a tick: its vertical stroke at Left + 4.
    EraseDetailRect(0, top, Canvas().MyWidth(), Canvas().MyHeight());
    AddFieldAt(51, 236, 100, 40, 160, 64, QString(), 0);
    PaintDetailField(236);
    EXPECT_EQ(Pixel(104, top + 40 + 5), TextColour());
    EXPECT_EQ(Pixel(102, top + 40 + 4), TextColour());

    // The picture buttons of a person: yellow triangles pointing left (241)
    // and right (240), 10 pixels high, centred.
    for (int index : {240, 241}) {
        SCOPED_TRACE(index);
        EraseDetailRect(0, top, Canvas().MyWidth(), Canvas().MyHeight());
        AddFieldAt(50, index, 100, 40, 130, 70, QString(), 0);
        PaintDetailField(index);
        // cx = round((100 + 130 - 10) / 2) = 110; cy from the canvas box.
        const int cx = 110;
        const int cy = int(std::lround((2 * top + 110 - 10) / 2.0));
        // The flat side holds its whole height, the point only the middle row.
        const int flat = index == 240 ? cx : cx + 10;
        const int point = index == 240 ? cx + 9 : cx + 1;
        EXPECT_EQ(Pixel(flat, cy + 1), RGB(255, 255, 0));
        EXPECT_EQ(Pixel(flat, cy + 9), RGB(255, 255, 0));
        EXPECT_EQ(Pixel(point, cy + 5), RGB(255, 255, 0));
        EXPECT_NE(Pixel(point, cy + 1), RGB(255, 255, 0));
    }

    // The person's picture from the program folder, 19 x 19; a missing one,
    // or a number that is not all digits, draws nothing and tells nothing.
    QImage picture(19, 19, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 0));
    ASSERT_TRUE(picture.save(QDir(DataStore().ProgramFolder).filePath(QStringLiteral("pr3.gif")), "PNG"));
    EraseDetailRect(0, top, Canvas().MyWidth(), Canvas().MyHeight());
    AddFieldAt(151, 239, 200, 40, 203, 66, QStringLiteral("3"), 0);
    PaintDetailField(239);
    EXPECT_EQ(Pixel(200, top + 40), RGB(0, 128, 0));
    EXPECT_EQ(Pixel(218, top + 58), RGB(0, 128, 0));
    EXPECT_NE(Pixel(219, top + 40), RGB(0, 128, 0));
    const int shown = messages_.Texts().size();
    for (const char* text : {"99", "../3", "3/"}) {
        EraseDetailRect(0, top, Canvas().MyWidth(), Canvas().MyHeight());
        F(239).Text = QString::fromLatin1(text);
        PaintDetailField(239);
        EXPECT_EQ(Pixel(200, top + 40), Back()) << text;
    }
    EXPECT_EQ(messages_.Texts().size(), shown);
}

TEST_F(DetailPaintTest, ChildPageScrollBarOnlyWhenTheLinesDoNotFit)
{
    DetailPage& child = Page(1);
    child.Top = 100;
    child.Bottom = 199;
    child.Left = 4;
    child.Right = 346;
    child.ScrollOffset = 54;  // two rows of 27
    child.ContentRows = 5;
    DetailState().DetailFocus[1] = 1;
    EraseDetailRect(0, 0, Canvas().MyWidth(), Canvas().MyHeight());
    child.NeedsScroll = 0;
    DrawChildPageScrollBar();
    const int x = 346 - 4 - 5;
    EXPECT_EQ(Pixel(x + 3, 150), Back());
    child.NeedsScroll = -1;
    DrawChildPageScrollBar();
    // Track at x + 2 .. x + 4, thumb = round(54 / 27 / 4 x 85) = round(42.5) = 42.
    EXPECT_EQ(Pixel(x + 3, 120), PaletteColour(10));
    EXPECT_EQ(Pixel(x + 3, 100 + 42 + 5 + 2), PaletteColour(11));
    EXPECT_EQ(Pixel(x + 3, 100 + 1), RGB(0, 0, 0));
    DetailState().DetailFocus[1] = 0;
}

TEST_F(DetailPaintTest, HelpModeWritesTheLabelsWithATipIntoTheHelpPanel)
{
    OpenNew(2);
    ASSERT_EQ(F(225).Code, 150);
    HelpPanel().HelpWriteY = 0;
    ShellServices().PaintDetailHelp();
    const int withTips = HelpPanel().HelpWriteY;
    EXPECT_GT(withTips, 0);
    // Three labels with tips (225, 227, 229): each writes its text, its tip
    // and one empty line; without a tip number a label writes nothing.
    F(227).Code = 0;
    F(229).Code = 0;
    HelpPanel().HelpWriteY = 0;
    ShellServices().PaintDetailHelp();
    const int oneTip = HelpPanel().HelpWriteY;
    EXPECT_GT(oneTip, 0);
    EXPECT_LT(oneTip, withTips);
    F(225).Code = 0;
    HelpPanel().HelpWriteY = 0;
    ShellServices().PaintDetailHelp();
    EXPECT_EQ(HelpPanel().HelpWriteY, 0);
}

TEST_F(DetailPaintTest, AChildAreaBuildsItsPageInItsOwnFrame)
{
    std::vector<std::array<qint32, 3>> built;
    DetailServices().BuildDetailCells = [&built](int page, qint32 recordId, int mode) {
        built.push_back({page, recordId, mode});
        // The page paints inside the area while it is current.
        EXPECT_EQ(DetailState().DetailFocus[1], page);
    };
    Lookups().ScreenRecordBuffer.Vendor.VendorID = 31;
    OpenNew(2);
    // The short line above the area ends the first screenful.
    EXPECT_TRUE(built.empty());
    Page(0).VisibleBottom = 400;
    PaintDetailFields(0, 233, 233);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0], (std::array<qint32, 3>{4, 31, 0}));
    const DetailPage& child = Page(4);
    EXPECT_EQ(child.Top, F(233).Top + PageTop());
    EXPECT_EQ(child.Bottom, F(233).Bottom + PageTop());
    EXPECT_EQ(child.Left, 4);
    EXPECT_EQ(child.Right, 346);
    EXPECT_EQ(DetailState().DetailFocus[1], 0);

    // The Balances window has no child lines.
    built.clear();
    SetScreen(6);
    AddFieldAt(200, 196, 4, 10, 346, 40, QString(), 0);
    F(196).ValueType = 4;
    PaintDetailField(196);
    EXPECT_TRUE(built.empty());
}

TEST_F(DetailPaintTest, CodedValuesCarryTheirTriangleOnTheReadingSide)
{
    SetScreen(2);
    SetDetailFieldRange();
    Page(0).VisibleBottom = 300;
    const int top = PageTop();
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        SetRightToLeft(rtl);
        EraseDetailRect(0, top, Canvas().MyWidth(), Canvas().MyHeight());
        AddFieldAt(15, 230, 100, 20, 250, 45, QStringLiteral("A long vendor name that will not fit"), 0);
        DrawCodedFieldValue(230, top + 20, top + 45, F(230).Text, RGB(0, 0, 0));
        // The text was cut to 150 - 8 pixels; its drawn width is kept.
        EXPECT_LE(F(230).BoxWidth, 142);
        EXPECT_GT(F(230).BoxWidth, 100);
        const int y = top + 20 + Fonts().FieldTextOffset + 2;
        const int x = rtl ? 250 - 6 : 100;
        EXPECT_EQ(Pixel(x, y), RGB(0, 0, 0));
        EXPECT_EQ(Pixel(x + 4, y), RGB(0, 0, 0));
        EXPECT_EQ(Pixel(x + 2, y + 4), RGB(0, 0, 0));
        EXPECT_EQ(Pixel(x + 1, y + 4), Back());
    }
    // A negative index draws nothing.
    DrawCodedFieldValue(-1, top, top + 10, QStringLiteral("x"), RGB(0, 0, 0));
    EXPECT_EQ(RangeErrors(), 0);
}

TEST_F(DetailPaintTest, ChoosingAGroupRepaintsTheWindowWithItsFields)
{
    OpenNew(3);
    EraseDetailRect(0, 0, Canvas().MyWidth(), Canvas().MyHeight());
    // Group 12's fields stand below the first screenful; the date (field 1)
    // is painted again with the frame and the sign.
    ShowActionFieldGroup(12, true);
    EXPECT_EQ(F(117).Visible, -1);
    EXPECT_EQ(F(43).Visible, 0);
    EXPECT_EQ(Pixel(F(1).Right - 4, F(1).Top + PageTop() + 2), RGB(255, 255, 255));
    const int y = int(std::lround((FoundationUi().EditRowHeight - 8) / 2.0 - 0.001));
    EXPECT_EQ(Pixel(2 + 4, y + 4), RgbToColor(DetailState().ActionSignHappy.pixel(4, 4)));
}

TEST_F(DetailPaintTest, TheShippedBackgroundsLoadFromTheProgramFolder)
{
    LoadPictures();
    EXPECT_EQ(DetailState().IMGDetailWin.size(), QSize(320, 320));
    EXPECT_EQ(DetailState().ImgKeyboardBack.size(), QSize(256, 128));
    // The person pictures, drawn on white.
    for (int n : {1, 12}) {
        QImage person;
        ASSERT_TRUE(LoadPictureFile(person, QStringLiteral("pr%1.gif").arg(n))) << n;
        EXPECT_EQ(person.size(), QSize(19, 19));
        EXPECT_EQ(person.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NE(person.pixel(9, 16) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST_F(DetailPaintTest, PicturesOfWholeWindows)
{
    struct Shot {
        const char* name;
        qint32 screen;
        quint8 kind;
        bool rtl;
    };
    for (const Shot& shot : {Shot{"detail_accounts_ltr.png", 1, 1, false}, Shot{"detail_accounts_rtl.png", 1, 1, true},
                             Shot{"detail_action_ltr.png", 3, 1, false}, Shot{"detail_action_rtl.png", 3, 1, true},
                             Shot{"detail_transfer_ltr.png", 3, 2, false},
                             Shot{"detail_transfer_rtl.png", 3, 2, true},
                             Shot{"detail_persons_ltr.png", 8, 1, false}}) {
        SetRightToLeft(shot.rtl);
        // A right-to-left language whose texts the canvas orders itself.
        Language().EffectiveReverseTextMode = shot.rtl ? 1 : 2;
        Window().DetailLayoutBuilt.fill(0);
        OpenNew(shot.screen, shot.kind);
        const QString path = SaveCanvasPicture(QString::fromLatin1(shot.name));
        QImage saved(path);
        ASSERT_FALSE(saved.isNull()) << shot.name;
        EXPECT_EQ(saved.width(), Canvas().width());
    }
}

}  // namespace

namespace {

// Captions are turned round only where the canvas does not order them
// itself: a left-to-right language in logical order, a right-to-left one in
// visual order; the window's layout plays no part.
TEST_F(DetailPaintTest, CaptionsAreReversedByTheLanguagesDirectionAndTextOrder)
{
    struct Case {
        bool leftToRightLanguage;
        quint8 mode;
        bool rightToLeftLayout;
        bool reversed;
    };
    const Case cases[] = {
        {true, 2, false, false}, {true, 1, false, true},  {false, 1, true, false},
        {false, 2, true, true},  {false, 2, false, true}, {true, 2, true, false},
    };
    LanguageState& l = Language();
    const LanguageState saved = l;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leftToRightLanguage << "/" << int(c.mode) << "/" << c.rightToLeftLayout);
        l.DisplayNeedsVisualOrder = c.leftToRightLanguage;
        l.EffectiveReverseTextMode = c.mode;
        FoundationUi().RightToLeftLayout = c.rightToLeftLayout;
        EXPECT_EQ(IsCaptionReversalNeeded(), c.reversed);
    }
    l.DisplayNeedsVisualOrder = saved.DisplayNeedsVisualOrder;
    l.EffectiveReverseTextMode = saved.EffectiveReverseTextMode;
    FoundationUi().RightToLeftLayout = false;
}

}  // namespace
