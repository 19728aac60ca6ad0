// Field visibility rules: the states after a quiet opening, and the pixels
// repainted or erased at once after a single change.
#include "detail_fixture.h"

#include "detail/detail_defaults.h"
#include "detail/detail_fields.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_layout.h"
#include "detail/detail_mapping.h"
#include "detail/detail_paint.h"
#include "detail/detail_state.h"
#include "detail/detail_visibility.h"
#include "detail/detail_window.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_modules.h"
#include "foundation/color_values.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_tables.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Each test builds a new record with OpenNew, sets a code and runs DWin_SetFieldsVisibility. Its
// first argument names the changed field or all of them, and its second says whether to paint at
// once. The results are read from the Visible flags and from canvas pixels.
class VisibilityTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        Window().PopupList(2).clear();
        // Account 21 is the one that the transfer test picks as its target.
        Window().PopupList(2).addItem(QStringLiteral("Bank"), 21);
        Settings().DetailBackgroundMode = 1;
        // A plain background in a known colour lets a test recognise an erased box by one pixel.
        Settings().DetailBackColor = RGB(153, 153, 255);
    }

    void OpenNew(qint32 screen)
    {
        SetScreen(screen);
        // No screen opened here has the number -1, so a layout remembered from an earlier case
        // cannot be taken for the current one.
        DetailState().RememberedScreenType = -1;
        DetailState().DetailMode = 2;
        DetailState().ActionEntryKind = 1;
        // The steps follow the order of an opening: size and field range, then the layout, then
        // page 0, then the defaults, and last the display texts, which depend on the values set
        // before them. Visibility is left out, since the tests call it themselves.
        SetDetailWindowSize();
        SetDetailFieldRange();
        EnsureDetailLayout();
        InitDetailPage0();
        DWin_SetDefaltsNewRecord();
        FillFieldDisplayTexts(999);
    }
    void Paint()
    {
        // The frame is drawn before the fields, as drawing it afterwards would cover them.
        DrawDetailFrame(GetDetailWindowTitle());
        PaintDetailFields(0, Page(0).FirstField, Page(0).LastField);
    }
    // The copy has its own pixels, so painting that follows does not alter a picture taken before.
    QImage Picture() { return Window().DetailedCanvas->Surface().copy(); }
    qint32 Pixel(int x, int y) { return Window().DetailedCanvas->Pixel(x, y); }
    // A point inside the value box of the field, on the canvas.
    qint32 InsideBox(int index)
    {
        const DetailField& f = Fld(index);
        // Field positions count from the page, so the page top is added and the scroll offset
        // taken off to reach the canvas. With a field top of 20, a page top of 30 and no
        // scrolling, the point lies at height 52.
        return Pixel(f.Right - 3, f.Top + Page(0).Top - Page(0).ScrollOffset + 2);
    }
    bool Shown(int index) { return Fld(index).Visible != 0; }

    std::map<int, bool> States(const std::vector<int>& fields)
    {
        // One map holds the whole group, so a single comparison checks it and a failure prints the
        // number and state of each field.
        std::map<int, bool> out;
        for (int i : fields) {
            out[i] = Shown(i);
        }
        return out;
    }
};

TEST_F(VisibilityTest, AccountTypesShowTheirFieldsQuietlyAtTheOpening)
{
    const std::vector<int> fields = {136, 138, 140, 147, 149, 153, 154, 163};
    // Fields missing from shown must be hidden, which is how the empty list for cash checks all
    // eight. The -1 for cash skips the checks on the site and the help code.
    const struct {
        const char* name;
        int type;
        std::vector<int> shown;
        qint32 siteSection;
        qint32 numberHelp;
    } cases[] = {
        {"bank", 2, {136, 140, 163}, 150, 53},
        {"card", 1, {136, 140, 147, 149, 153, 154, 163}, 151, 53},
        {"cash", 3, {}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenNew(1);
        Paint();
        Fld(134).Code = c.type;
        Fld(163).Code = 5;
        // Taken after the codes are set and before the rules run, so a difference can only come
        // from DWin_SetFieldsVisibility.
        const QImage before = Picture();
        DWin_SetFieldsVisibility(kAllFieldsChanged, false);
        EXPECT_EQ(Picture(), before) << "the opening paints nothing";
        std::map<int, bool> expected;
        for (int i : fields) {
            expected[i] = std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end();
        }
        EXPECT_EQ(States(fields), expected);
        if (c.siteSection > 0) {
            // The account type decides which list the site is chosen from: 150 for a bank, 151 for
            // a card. Only that list changes here; the code 5 chosen before stays.
            EXPECT_EQ(Fld(163).ValueType, c.siteSection);
            EXPECT_EQ(Fld(163).Code, 5) << "the opening keeps the stored site";
            EXPECT_EQ(Fld(135).Code, c.numberHelp);
        }
    }
}

TEST_F(VisibilityTest, ACardThatChargesCardsAndAChangeOfTypeRepaintAtOnce)
{
    OpenNew(1);
    // The test starts from a painted bank account, whose boxes 136 and 140 are white. Without that
    // starting point the later pixel checks could not show a change.
    Fld(134).Code = 2;
    DWin_SetFieldsVisibility(kAllFieldsChanged, false);
    Paint();
    const qint32 white = RGB(255, 255, 255);
    ASSERT_EQ(InsideBox(136), white);
    ASSERT_EQ(InsideBox(140), white);

    // The card that charges cards: type 1, the terminal number in place of
    // the credit limit, no valid-until date, the site reset by the user's change.
    Fld(163).Code = 5;
    Fld(134).Code = 4;
    // Passing 134 reports the type as the field the user changed, unlike the opening, which
    // reports all fields. That is why the stored site 5 goes back to 0 here.
    DWin_SetFieldsVisibility(134, true);
    // Type 4 is not kept as a code: it is turned into type 1 with the flag set, so later code has
    // to look at both to tell the two cards apart.
    EXPECT_EQ(Fld(134).Code, 1);
    EXPECT_EQ(DetailState().CardKindFlag, 1);
    EXPECT_EQ(States({138, 140, 153, 154}), (std::map<int, bool>{{138, true}, {140, false}, {153, false}, {154, false}}));
    EXPECT_EQ(Fld(135).Code, 66);
    EXPECT_EQ(Fld(163).Code, 0);
    EXPECT_EQ(InsideBox(138), white) << "shown and painted at once";

    Fld(134).Code = 3;
    // Cash clears the card flag again and hides the number box 136. The pixel there then has the
    // background colour, which shows that the box was erased and not just marked as hidden.
    DWin_SetFieldsVisibility(134, true);
    EXPECT_EQ(DetailState().CardKindFlag, 0);
    EXPECT_EQ(InsideBox(136), Settings().DetailBackColor) << "hidden and erased at once";
    EXPECT_FALSE(DetailState().ThirdButtonShown) << "a cash account has no third button";
    SaveCanvasPicture(QStringLiteral("visibility_cash_account.png"));
}

TEST_F(VisibilityTest, InternetAccessCodesChooseTheLoginLabels)
{
    // The table below calls GetScreenText while it is being built, so the screen has to be set
    // before it.
    SetScreen(1);
    const struct {
        int type;
        int site;
        std::vector<QString> labels;  // of 164, 166, 168; empty: not checked
        // Type and site decide together: site 3 hides field 167 for a bank but shows it for a
        // card. Site 999 shows 171 alone, and site 0 shows none of the four.
        std::map<int, bool> shown;
    } cases[] = {
        {2, 50, {"Email", "Password", "Bank"}, {{165, true}, {167, true}, {169, true}, {171, true}}},
        {2, 1, {GetScreenText(101), GetScreenText(107), GetScreenText(102)},
         {{165, true}, {167, true}, {169, true}, {171, true}}},
        {2, 3, {GetScreenText(107), {}, GetScreenText(102)}, {{165, true}, {167, false}, {169, true}, {171, true}}},
        {1, 3, {GetScreenText(101), GetScreenText(104), GetScreenText(102)},
         {{165, true}, {167, true}, {169, true}, {171, true}}},
        {1, 999, {}, {{165, false}, {167, false}, {169, false}, {171, true}}},
        {2, 0, {}, {{165, false}, {167, false}, {169, false}, {171, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.site);
        OpenNew(1);
        Fld(134).Code = c.type;
        Fld(163).Code = c.site;
        DWin_SetFieldsVisibility(kAllFieldsChanged, false);
        EXPECT_EQ(States({165, 167, 169, 171}), c.shown);
        // Field 172 follows the site alone, whatever the type.
        EXPECT_EQ(Fld(172).Visible != 0, c.site != 0);
        if (!c.labels.empty()) {
            // Two empty texts would be equal, so the first label must have content before the
            // comparison means anything.
            ASSERT_FALSE(c.labels[0].isEmpty());
            EXPECT_EQ(Fld(164).Text, c.labels[0]);
            // The middle label is left out where its field 167 is hidden.
            if (!c.labels[1].isEmpty()) {
                EXPECT_EQ(Fld(166).Text, c.labels[1]);
            }
            EXPECT_EQ(Fld(168).Text, c.labels[2]);
        }
        if (c.site == 50) {
            EXPECT_EQ(Fld(164).Code, 801);
            EXPECT_EQ(Fld(168).Code, 803);
        }
    }
}

TEST_F(VisibilityTest, RecurrenceLinkageAndConversionOfAnAction)
{
    const struct {
        const char* name;
        int field;
        qint32 code;
        QString payments;
        std::map<int, bool> shown;
    } cases[] = {
        {"recurring, one payment", 61, 1, "1", {{63, false}, {65, false}, {67, true}, {69, false}}},
        {"recurring, three payments", 61, 1, "3", {{63, false}, {65, false}, {67, true}, {69, true}}},
        {"dated", 61, 0, "1", {{63, true}, {65, true}, {67, false}, {69, false}}},
        {"no index linkage", 96, 0, "1", {{98, false}, {100, false}, {101, false}}},
        {"index linkage", 96, 2, "1", {{98, true}, {100, true}, {101, true}}},
        {"no currency linkage", 103, 0, "1", {{105, false}, {107, false}, {109, false}, {110, false}}},
        {"currency linkage", 103, 1, "1", {{105, true}, {107, true}, {109, true}, {110, true}}},
        {"no interest", 92, 0, "1", {{94, false}}},
        {"interest", 92, 1, "1", {{94, true}}},
        {"conversion 0", 112, 0, "1", {{113, false}, {115, true}}},
        {"conversion by date", 112, 2, "1", {{113, true}, {115, true}}},
        {"conversion by rate", 112, 3, "1", {{113, true}, {115, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenNew(3);
        Fld(c.field).Code = c.code;
        Fld(7).Text = c.payments;
        // Field 113 holds a date by one conversion and a rate by another. A date is put in, so
        // that the change to code 3 has something to replace with 1.
        Fld(113).Text = QStringLiteral("01/02/2026");
        // A single change: the opening's group switch decides the rest.
        DWin_SetFieldsVisibility(c.field, false);
        // Only the fields named by the case are read back, because a case says nothing about the
        // other groups.
        std::vector<int> fields;
        for (const auto& [i, shown] : c.shown) {
            fields.push_back(i);
        }
        EXPECT_EQ(States(fields), c.shown);
        if (c.field == 112 && c.code == 3) {
            EXPECT_EQ(Fld(113).Text, QStringLiteral("1")) << "a date is no rate";
        }
    }
}

TEST_F(VisibilityTest, TheTransferTargetGivesItsPayType)
{
    OpenNew(3);
    // Set after OpenNew, which puts the entry kind back to 1.
    DetailState().ActionEntryKind = 2;
    Fld(12).Code = 21;
    DWin_SetFieldsVisibility(12, false);
    quint8 flag = 0;
    // The expected type is looked up with the program's own function, so the test checks that the
    // target's type reaches the state and field 14, not which type account 21 has. The flag is
    // filled by the call and not used further.
    const quint8 type = FindAccountType(21, flag);
    EXPECT_EQ(DetailState().TransferTargetType, type);
    EXPECT_EQ(Fld(14).Code, AccountTypeToPayType(type));
    EXPECT_EQ(Fld(14).ValueType, type);
    EXPECT_TRUE(Shown(14));
}

TEST_F(VisibilityTest, TheBudgetTypeOfACategory)
{
    const struct {
        qint32 type;
        bool valueShown;
        bool linesShown;
    } cases[] = {{1, true, true}, {2, false, false}, {3, true, false}, {4, false, false}, {5, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        OpenNew(4);
        Fld(213).Code = c.type;
        DWin_SetFieldsVisibility(213, false);
        EXPECT_EQ(Shown(215), c.valueShown);
        EXPECT_EQ(Shown(216), c.linesShown);
        // The value for type 5 is not typed but taken from the stored budget, and without one it
        // becomes 0 with the text 61/10.
        if (c.type == 5) {
            EXPECT_EQ(Fld(215).Code, 0);
            EXPECT_EQ(Fld(215).Text, GetResourceText(61, 10)) << "a new category has no stored budget";
        }
    }
}

TEST_F(VisibilityTest, TheBackgroundOptionPreviewsItsPictureAndCancelRestoresTheStoredOne)
{
    const QDir folder(DataStore().ProgramFolder);
    // Two pictures of a single colour, red for the stored one and green for the chosen one, so one
    // pixel tells which is on the window.
    for (const auto& [name, colour] : {std::pair{"Stored.png", QColor(255, 0, 0)}, {"Chosen.png", QColor(0, 160, 0)}}) {
        QImage tile(16, 16, QImage::Format_RGB32);
        tile.fill(colour);
        ASSERT_TRUE(tile.save(folder.filePath(QString::fromLatin1(name))));
    }
    // The name has to be saved before ReadDefaults brings it into the settings, and only then can
    // the background be loaded from it.
    ASSERT_TRUE(SaveDefaultStr(65, QStringLiteral("Stored.png")));
    ReadDefaults();
    LoadDetailWindowBackground();
    SetScreen(ShellScreen::Options);
    DrawDetailFrame(QStringLiteral("Options"));
    // A point just inside the frame, which itself takes up column 0, on the first line below a
    // strip of one row's height.
    const int inside = FoundationUi().EditRowHeight + 1;
    const qint32 before = Pixel(1, inside);
    const qint32 green = RGB(0, 160, 0);
    ASSERT_NE(before, green);

    const struct {
        qint32 option;
        int changed;
        bool previewed;
    } cases[] = {
        {73, 174, false},                // the keyboard's picture is not this window's
        {65, kAllFieldsChanged, false},  // the opening shows what is stored
        {65, 174, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        SCOPED_TRACE(c.changed);
        Window().EditedOptionID = c.option;
        // Hidden before each case, so a visible canvas afterwards means that this call has drawn
        // and shown it.
        Window().DetailedCanvas->hide();
        Fld(174).Text = QStringLiteral("Chosen.png");
        DWin_SetFieldsVisibility(c.changed, true);
        EXPECT_EQ(Pixel(1, inside) == green, c.previewed);
        EXPECT_EQ(Settings().DetailBackgroundImage == QStringLiteral("Chosen.png"), c.previewed);
        EXPECT_EQ(Pixel(0, inside) == green, false) << "the frame stays";
        EXPECT_EQ(Window().DetailedCanvas->isVisible(), c.previewed) << "the buttons drawn show the window";
    }

    // The preview had already replaced the setting in memory. Cancelling must bring back both the
    // stored name and its picture, which the red pixel proves.
    CancelDetailedWindow();
    EXPECT_EQ(Settings().DetailBackgroundImage, QStringLiteral("Stored.png"));
    EXPECT_EQ(DetailState().IMGDetailWin.pixel(0, 0), QColor(255, 0, 0).rgb());
}

}  // namespace
