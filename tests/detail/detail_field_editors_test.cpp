// The editor a field press opens: the popup list's rows, item data,
// selection and place (left to right and right to left), the text box's box,
// caret and password mode, the drawn buttons, the help texts and the colour
// option.
#include "detail_fixture.h"

#include "detail/detail_field_editors.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/site_address.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Presses fields through DWin_FieldClick and checks the editor or action that follows: a popup
// list, the text box, a stepped or switched value, a command or the colour dialog. Put lays an
// artificial field into the live field table, and the test then reads the widgets, the field's
// Code or Text, the focus or the recorded calls. SetUp fixes the canvas and page positions so that
// expected rectangles can be worked out by hand. TextBoxTest builds on the same geometry for typed
// fields. Settings and detail state are shared, so they must be set before the press that uses
// them.
class FieldEditorTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        SetScreen(1);
        DetailState().DetailMode = 1;
        DetailState().DetailFocus[1] = 0;
        // With the canvas at (7, 50) and the page top at 30, a field at left 40 and top 20 lies at
        // 47 and 100 in window coordinates, before the small offset each editor adds.
        SetDetailedCanvasLeft(7);
        SetDetailedCanvasTop(50);
        Page(0).Top = 30;
        Page(0).ScrollOffset = 0;
        Page(0).VisibleBottom = 300;
        // Cleared last, so that calls recorded during the setup do not count as results of a
        // press.
        RecordedDetailCalls().clear();
    }

    // Resets the whole entry first, so no Code, Text or ValueType of an earlier case carries over.
    // The reference returned is to the live entry, which lets a caller set the remaining members
    // before the press. Coordinates are relative to the page, not the canvas.
    static DetailField& Put(int i, quint8 kind, int left, int top, int right, int bottom)
    {
        DetailField& f = Fld(i);
        f = DetailField{};
        f.Kind = kind;
        f.Left = qint16(left);
        f.Top = qint16(top);
        f.Right = qint16(right);
        f.Bottom = qint16(bottom);
        f.Active = kTrue16;
        f.Visible = kTrue16;
        return f;
    }

    platform::ListControl& List(int n) { return Window().PopupList(n); }
    QRect Shown(int n) { return Window().LS[std::size_t(n)]->geometry(); }
    bool Visible(int n) { return !Window().LS[std::size_t(n)]->isHidden(); }

    // Compares rows by item data instead of by text, which keeps the expectations independent of
    // the language.
    QList<qint32> Data(int n)
    {
        QList<qint32> data;
        for (int i = 0; i < List(n).count(); ++i) {
            data << List(n).itemData(i);
        }
        return data;
    }
    // Collects every selected row, so an empty result means no selection and a second selected row
    // would fail the comparison.
    QList<qint32> SelectedData(int n)
    {
        QList<qint32> data;
        for (int i = 0; i < List(n).count(); ++i) {
            if (List(n).isSelected(i)) {
                data << List(n).itemData(i);
            }
        }
        return data;
    }
};

TEST_F(FieldEditorTest, SmallListsTheirRowsAndTheirSelection)
{
    struct Case {
        quint8 kind;
        qint32 code;
        QList<qint32> rows;
        QList<qint32> selected;
    };
    // Kind 31 takes its selection from this setting: its case has Code 0, a row that exists, and
    // yet 40 must be selected.
    Settings().TextMatchLimit = 40;
    const Case cases[] = {
        {7, 255, {1, 255, 254, 2, 3, 4, 7, 13}, {255}},
        {9, 2, {0, 1, 2, 3}, {2}},
        {18, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {12}},
        {30, 0, {1, 2}, {}},
        {31, 0, {0, 20, 40, 60, 80, 100}, {40}},
    };
    for (const Case& c : cases) {
        Put(40, c.kind, 40, 20, 200, 44).Code = c.code;
        // The press is in canvas coordinates: the page top of 30 puts the field's 20..44 at
        // 50..74, so y 60 falls inside it.
        DWin_FieldClick(40, 50, 60);
        QList<qint32> rows = Data(0);
        // The order of the rows is left open for kind 7, so both sides are sorted; the other kinds
        // must match row by row.
        if (c.kind == 7) {
            std::sort(rows.begin(), rows.end());
            QList<qint32> want = c.rows;
            std::sort(want.begin(), want.end());
            EXPECT_EQ(want, rows) << "kind " << int(c.kind);
        } else {
            EXPECT_EQ(c.rows, rows) << "kind " << int(c.kind);
        }
        EXPECT_EQ(c.selected, SelectedData(0)) << "kind " << int(c.kind);
        EXPECT_TRUE(Visible(0)) << "kind " << int(c.kind);
        EXPECT_EQ(40, DetailState().DetailFocus[0]);
        EXPECT_EQ(40, Window().PopupListCode);
    }
}

TEST_F(FieldEditorTest, TheActionsGroupListOffersTheGroupsThatApply)
{
    SetScreen(3);
    struct Case {
        quint8 accountType;
        quint8 cardKind;
        qint32 recurrence;
        QList<qint32> groups;
    };
    // Field 3 names no account: its currency (0) equals field 18's Code 0.
    const Case cases[] = {
        {1, 1, 0, {1, 2, 4, 5, 7, 8, 9, 10, 12, 13}},
        {1, 0, 1, {1, 4, 5, 6, 7, 8, 9, 10, 12, 13}},
        {2, 0, 0, {1, 3, 4, 5, 7, 8, 9, 10, 12, 13}},
    };
    for (const Case& c : cases) {
        DetailState().AccountTypeByte = c.accountType;
        DetailState().CardKindFlag = c.cardKind;
        Fld(61).Code = c.recurrence;
        // Group 5 is in all three lists, so the selection can be checked in each case.
        Put(20, 23, 40, 20, 200, 44).Code = 5;
        DWin_FieldClick(20, 50, 60);
        EXPECT_EQ(c.groups, Data(0));
        EXPECT_EQ(QList<qint32>{5}, SelectedData(0));
    }
}

TEST_F(FieldEditorTest, TheListIsLaidOverTheFieldInBothDirections)
{
    struct Case {
        quint8 kind;
        bool rtl;
        bool german;
        QRect expected;  // left, top, least width (height is the fitted one)
    };
    // Canvas at (7, 50), page top 30, field 40..200 from 20: top 50 + 30 + 20 - 1.
    const Case cases[] = {
        {7, false, false, QRect(7 + 40 + 6, 99, 154, 0)},
        {7, true, false, QRect(7 + 40, 99, 154, 0)},
        {20, false, false, QRect(47, 99, 50, 0)},
        {20, false, true, QRect(47, 99, 70, 0)},
        {20, true, false, QRect(47 - 50, 99, 50, 0)},
        {21, false, false, QRect(47 - 50, 99, 50, 0)},
        {21, true, true, QRect(47, 99, 70, 0)},
    };
    for (const Case& c : cases) {
        SetRightToLeft(c.rtl);
        Settings().LanguageName = c.german ? QStringLiteral("German") : QStringLiteral("English");
        DetailField& f = Put(40, c.kind, 40, 20, 200, 44);
        f.ValueType = 541;
        if (c.kind == 7) {
            f.Code = 1;
        }
        DWin_FieldClick(40, 50, 60);
        ASSERT_TRUE(Visible(0)) << int(c.kind);
        const QRect r = Shown(0);
        EXPECT_EQ(c.expected.left(), r.left()) << int(c.kind) << (c.rtl ? " rtl" : "") << (c.german ? " German" : "");
        EXPECT_EQ(c.expected.top(), r.top()) << int(c.kind);
        // At least the field's room; wider where a row would be cut.
        EXPECT_GE(r.width(), c.expected.width()) << int(c.kind) << (c.rtl ? " rtl" : "");
        // The fitted height depends on the rows and the font, so the control and its widget are
        // compared with each other instead of with a fixed number.
        EXPECT_EQ(List(0).height(), r.height());
    }
}

TEST_F(FieldEditorTest, Field33ListSpansField34)
{
    for (bool rtl : {false, true}) {
        SetRightToLeft(rtl);
        Put(33, 9, 20, 20, 100, 44);
        Put(34, 9, 110, 20, 250, 44);
        if (rtl) {
            // Right to left field 33 stands right of 34.
            Put(33, 9, 200, 20, 300, 44);
            Put(34, 9, 20, 20, 190, 44);
        }
        // The field is named by its index, so x 30 opens field 33 in the right to left layout too,
        // where its box starts at 200.
        DWin_FieldClick(33, 30, 60);
        const QRect r = Shown(0);
        if (rtl) {
            // The list runs from the left edge of field 34 to the right edge of 33, 20 to 300, and
            // is 274 wide. Left to right it runs from 33 to 34, 20 to 250, and is 224 wide.
            EXPECT_EQ(7 + 20, r.left());
            EXPECT_EQ(300 - 20 - 6, r.width());
        } else {
            EXPECT_EQ(7 + 20 + 6, r.left());
            EXPECT_EQ(250 - 20 - 6, r.width());
        }
    }
}

TEST_F(FieldEditorTest, AnEmptyListIsNotShownAndOnlyTheFocusMoves)
{
    Put(40, 19, 40, 20, 200, 44);
    Put(41, 22, 40, 60, 200, 84);
    // This folder name leaves the list of kind 22 without rows. The press must still move the
    // focus to field 41 although nothing opens.
    DataStore().ProgramFolder = TempPath() + QStringLiteral("/nothing");
    DWin_FieldClick(41, 50, 100);
    EXPECT_FALSE(Visible(0));
    EXPECT_EQ(41, DetailState().DetailFocus[0]);
}

class TextBoxTest : public FieldEditorTest {
protected:
    QPlainTextEdit& Box() { return *Window().AFTextboxDetailed; }
    int Caret() { return Box().textCursor().position(); }
    // Text and alignment are set before the press because the box takes them from the field when
    // it opens. The flag belongs to the field and is separate from the screen direction that
    // SetRightToLeft changes.
    void Open(int index, quint8 rtl, const QString& text, int x)
    {
        DetailField& f = Put(index, 100, 40, 20, 200, 44);
        f.RightToLeft = rtl;
        f.Text = text;
        DWin_FieldClick(index, x, 60);
    }
};

TEST_F(TextBoxTest, TheBoxLiesOverTheFieldWithItsText)
{
    Open(128, 0, QStringLiteral("Savings"), 50);
    ASSERT_FALSE(Box().isHidden());
    EXPECT_EQ(QStringLiteral("Savings"), Box().toPlainText());
    // Left 7 + 40 - 3, width 200 - 40 + 2, top 50 + 30 + 20 - 3, box height 24.
    EXPECT_EQ(QRect(44, 97, 162, 24), Box().geometry());
    EXPECT_EQ(128, DetailState().EditFieldIndex);
    EXPECT_TRUE(DetailState().TextChangeArmed);
    EXPECT_EQ(Qt::LeftToRight, Box().layoutDirection());
}

TEST_F(TextBoxTest, TheCaretGoesWhereThePressWas)
{
    const QString text = QStringLiteral("123456");
    // Measured instead of written as a number, so the cases hold for whatever font is in use.
    const int third = GetTextWidth(QStringLiteral("123"));
    struct Case {
        quint8 rtl;
        int clickOffset;
        int caret;
    };
    // With a press at third - 4 the limit is exactly the width of "123", which is not narrower
    // than itself, so the caret stops at 2. One pixel further right "123" fits and the caret goes
    // to 3. A press at 190 lies beyond the 160 wide field and still gives the end, 6.
    const Case cases[] = {
        {0, 0, 0},
        {0, 190, 6},
        // Left aligned: the characters whose run is narrower than the press + 4.
        {0, third - 4, 2},
        {0, third - 3, 3},
        // Right aligned: pressed left of the text at 0, right of it at the end.
        {1, 0, 0},
        {1, 159, 6},
    };
    for (const Case& c : cases) {
        Open(128, c.rtl, text, 40 + c.clickOffset);
        EXPECT_EQ(c.caret, Caret()) << "rtl " << int(c.rtl) << " at " << c.clickOffset;
        EXPECT_EQ(QString(), Box().textCursor().selectedText());
    }
}

TEST_F(TextBoxTest, LoginPasswordAndStartupPasswordAreMasked)
{
    struct Case {
        int index;
        bool mask;
        qint32 option;
        const char* passwordChar;
    };
    // Field 169 follows the mask setting, which leaves 167 alone. Field 173 follows the edited
    // option instead: 62 masks it even with the setting off, and 61 does not.
    const Case cases[] = {
        {169, true, 0, "*"},
        {169, false, 0, ""},
        {167, true, 0, ""},
        {173, false, 62, "*"},
        {173, false, 61, ""},
    };
    for (const Case& c : cases) {
        Settings().MaskLoginPassword = c.mask;
        Window().EditedOptionID = c.option;
        Open(c.index, 0, QStringLiteral("x"), 50);
        EXPECT_EQ(QLatin1String(c.passwordChar), Box().property("PasswordChar").toString()) << c.index;
        // A masked field is typed in the masked box over the text box.
        EXPECT_EQ(*c.passwordChar != 0, !Window().AFTextboxDetailedMasked->isHidden()) << c.index;
    }
}

TEST_F(TextBoxTest, AnOrdinaryActionsAmountIsNotTypedATransfersIs)
{
    SetScreen(3);
    // Entry kind 1 answers the press with the about canvas and no text box; kind 2 opens the box
    // on the same field.
    DetailState().ActionEntryKind = 1;
    Open(17, 1, QStringLiteral("10"), 50);
    EXPECT_TRUE(Box().isHidden());
    EXPECT_TRUE(IsAboutCanvasVisible());
    DetailState().ActionEntryKind = 2;
    Open(17, 1, QStringLiteral("10"), 50);
    EXPECT_FALSE(Box().isHidden());
    EXPECT_EQ(QStringLiteral("10"), Box().toPlainText());
}

TEST_F(FieldEditorTest, PictureArrowsWrapBetweenOneAndFive)
{
    SetScreen(8);
    struct Case {
        qint32 arrow;
        const char* before;
        const char* after;
    };
    const Case cases[] = {{10, "5", "1"}, {10, "2", "3"}, {11, "1", "5"}, {11, "4", "3"}};
    for (const Case& c : cases) {
        DetailField& b = Put(240, 50, 40, 20, 80, 44);
        b.ValueType = c.arrow;
        // The arrow's Code names the field it changes, here 239. ValueType 10 steps up and 11
        // steps down, so 5 goes on to 1 and 1 goes back to 5.
        b.Code = 239;
        Fld(239).Text = QLatin1String(c.before);
        DWin_FieldClick(240, 50, 60);
        EXPECT_EQ(QLatin1String(c.after), Fld(239).Text) << c.arrow << " from " << c.before;
    }
}

TEST_F(FieldEditorTest, TheSwitchAndTheCommandButtonsAndTheKeypad)
{
    Put(40, 55, 40, 20, 200, 44).Code = 0;
    DWin_FieldClick(40, 50, 60);
    EXPECT_EQ(1, Fld(40).Code);
    DWin_FieldClick(40, 50, 60);
    EXPECT_EQ(0, Fld(40).Code);

    Put(41, 50, 40, 20, 200, 44).ValueType = 31;
    DWin_FieldClick(41, 50, 60);
    Put(42, 50, 40, 20, 200, 44).ValueType = 20;
    DWin_FieldClick(42, 50, 60);
    // A keypad of 4 columns and 3 rows over 40..200 x 20..80 of the page;
    // only which key the press finds matters here.
    DetailServices().KeypadInput = [](int valueType, int column, int row) {
        RecordedDetailCalls() << QStringLiteral("KeypadInput(%1,%2,%3)").arg(valueType).arg(column).arg(row);
    };
    DetailField& pad = Put(43, 56, 40, 20, 200, 80);
    pad.ValueType = 7;
    // Each key is 160 / 4 = 40 wide and 60 / 3 = 20 high. An offset of 125 lies in column 3 and
    // one of 45 in row 2, both counted from 0.
    DWin_FieldClick(43, 40 + 125, 30 + 20 + 45);
    // The filter keeps just the three kinds of call this test is about, in the order of the
    // presses; other recorded calls do not matter.
    EXPECT_EQ((QStringList{QStringLiteral("CommitCreditCard(2)"), QStringLiteral("CheckInternetAccessSetup()"),
                           QStringLiteral("KeypadInput(7,3,2)")}),
              RecordedDetailCalls().filter(QRegularExpression(QStringLiteral("^(Commit|Check|Keypad)"))));
}

TEST_F(FieldEditorTest, BankSiteHelpNamesTheIssuersHostOrTheMakersSite)
{
    QFile file(QDir(DataStore().ProgramFolder).filePath(QStringLiteral("BankSites.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each line holds account type, issuer and host, separated by tabs. The last one has an empty
    // host, which must lead to the maker's site just as a missing line does.
    file.write("1\t2\tcards-two.example\n2\t14\tbank-14.example\n2\t3\t\n");
    // Closing writes the buffered text out, so the help text finds the complete file.
    file.close();
    const QString maker = QUrl(MakerSiteAddress()).host();
    struct Case {
        qint32 type;
        qint32 issuer;
        QString host;
    };
    const Case cases[] = {
        {1, 2, QStringLiteral("cards-two.example")},
        {2, 14, QStringLiteral("bank-14.example")},
        {2, 3, maker},
        {2, 15, maker},
        {1, 5, maker},
        {3, 1, maker},
    };
    for (const Case& c : cases) {
        Fld(134).Code = c.type;
        Fld(163).Code = c.issuer;
        EXPECT_EQ(GetResourceText(61, 98) + QLatin1Char(' ') + c.host + QLatin1Char('.'), GetBankSiteHelpText())
            << c.type << "/" << c.issuer;
    }
}

TEST_F(FieldEditorTest, HelpNotesArePrefixedForTheirFields)
{
    const QString note = GetResourceText(70, 999) + QLatin1Char(' ');
    // Field 100 is the counterexample and keeps its text. Field 173 gets the note while option 62
    // is edited, and the check with 61 below shows that it depends on that option.
    for (int index : {135, 28, 168, 164, 166, 173, 100}) {
        Window().EditedOptionID = 62;
        QString text = QStringLiteral("help");
        PrefixHelpNote(text, index);
        EXPECT_EQ(index == 100 ? QStringLiteral("help") : note + QStringLiteral("help"), text) << index;
    }
    Window().EditedOptionID = 61;
    QString text = QStringLiteral("help");
    PrefixHelpNote(text, 173);
    EXPECT_EQ(QStringLiteral("help"), text);
}

TEST_F(FieldEditorTest, TheColourOptionPreviewsAndCancelChangesNothing)
{
    SetScreen(10);
    Window().EditedOptionID = 64;
    Settings().DetailBackColor = 0x00FF00;
    DetailField& f = Put(174, 100, 40, 20, 200, 44);
    // 65280 is 0x00FF00 in decimal, the same colour as the stored setting, because the field holds
    // the colour as decimal text.
    f.Text = QStringLiteral("65280");
    qint32 offered = 0;
    int redraws = 0;
    qint32 seenDuringPreview = 0;
    DetailServices().RedrawDetailWindow = [&] {
        ++redraws;
        // The setting holds the chosen colour just while the redraw runs and is put back
        // afterwards, so it has to be read from inside the hook.
        seenDuringPreview = Settings().DetailBackColor;
    };
    // Returning false stands for Cancel: the field text must stay as it was and no redraw may
    // follow.
    SetColourDialog([&](qint32 start, qint32&) {
        offered = start;
        return false;
    });
    DWin_FieldClick(174, 50, 60);
    EXPECT_EQ(0x00FF00, offered);
    EXPECT_EQ(QStringLiteral("65280"), Fld(174).Text);
    EXPECT_EQ(0, redraws);

    SetColourDialog([](qint32, qint32& chosen) {
        chosen = 0x123456;
        return true;
    });
    DWin_FieldClick(174, 50, 60);
    // Takes the test's dialog out again so that later presses do not get its answer.
    SetColourDialog(nullptr);
    EXPECT_EQ(QString::number(0x123456), Fld(174).Text);
    EXPECT_EQ(1, redraws);
    EXPECT_EQ(0x123456, seenDuringPreview);
    EXPECT_EQ(0x00FF00, Settings().DetailBackColor) << "the stored colour waits for OK";
    EXPECT_TRUE(Window().AFTextboxDetailed->isHidden());
}

TEST_F(FieldEditorTest, TheColourPreviewRepaintsTheWholeWindow)
{
    SetScreen(10);
    Window().EditedOptionID = 64;
    Settings().DetailBackgroundMode = 1;
    Settings().DetailBackColor = 0x00FF00;
    DetailField& f = Put(174, 100, 40, 20, 200, 44);
    f.Text = QStringLiteral("65280");
    Page(0).FirstField = 174;
    Page(0).LastField = 174;
    OVCanvas& c = *Window().DetailedCanvas;
    // A white canvas shows whether anything was drawn: a body pixel that is still 0xFFFFFF means
    // no repaint.
    c.SetBackColor(0xFFFFFF);
    c.Cls();
    // Below the field and above the buttons: background only.
    const QPoint body(c.MyWidth() / 2, Page(0).Top + 80);
    const QPoint title(c.MyWidth() / 2, 2);
    const qint32 titleBefore = c.Pixel(title.x(), title.y());
    ASSERT_EQ(0xFFFFFF, c.Pixel(body.x(), body.y()));

    struct Case {
        bool chosen;
        qint32 colour;
        qint32 body;
    };
    // The cancelled case has to come first, while the canvas is still white; after a preview the
    // body would keep that colour. The two chosen colours then show that a second preview replaces
    // the first.
    const Case cases[] = {
        {false, 0x0000FF, 0xFFFFFF},  // cancelled: not drawn again
        {true, 0x0000FF, 0x0000FF},
        {true, 0x336699, 0x336699},
    };
    for (const Case& k : cases) {
        SetColourDialog([&](qint32, qint32& chosen) {
            chosen = k.colour;
            return k.chosen;
        });
        DWin_FieldClick(174, 50, 60);
        EXPECT_EQ(k.body, c.Pixel(body.x(), body.y())) << std::hex << k.colour;
        EXPECT_EQ(0x00FF00, Settings().DetailBackColor);
    }
    SetColourDialog(nullptr);
    // The title bar and the buttons were drawn with it.
    EXPECT_NE(titleBefore, c.Pixel(title.x(), title.y()));
    EXPECT_NE(0x336699, c.Pixel(title.x(), title.y()));
    const DetailEditorState& d = DetailState();
    // A pixel inside the OK button must differ from the last preview colour, or the background
    // would have been painted over the buttons.
    EXPECT_NE(0x336699, c.Pixel(d.OkButtonLeft + 4, d.DetailButtonsTop + 4));
    SaveCanvasPicture(QStringLiteral("detail_colour_preview.png"));
}

}  // namespace
