// The drawn keyboard in the running program: a new action's description
// typed with the mouse on the keyboard beside its text box, the keypad of
// an amount cell, dragging, and a Hebrew letter in a right-to-left window.
#include "detail_window_presses.h"
#include "save_fixture.h"

#include "detail/detail_child_cells.h"
#include "detail/detail_layout.h"

#include "foundation/color_values.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/widgets/soft_keyboard.h"
#include "lists/toolbar.h"
#include "shell/canvas_accessors.h"
#include "shell/language_change.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"

#include "datastore/table_access.h"

#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using namespace save_test;

class SoftKeyboardLiveTest : public DetailPresses<SaveTest> {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        // Started again on the folder, so the program knows its accounts.
        Restart();
        ASSERT_TRUE(StartAndSettle());
        Settings().ShowKeyboardForText = true;
    }

    OVCanvas& Keys() { return *Window().AboutCanvas; }
    const SoftKeyboardGeometryState& Geometry() { return Fonts().SoftKeyboardGeometry; }

    // The middle of a key: row from 1; column from 1 counted from the
    // row's offset on the keyboard, from 0 on the keypad.
    QPoint Key(int row, int column)
    {
        const auto& g = Geometry();
        const bool keypad = MessagePanel().PendingMsgAction == QLatin1String("NKB");
        const int offset = keypad ? 0 : g.RowOffsets[std::size_t(row - 1)];
        return {offset + (column - 1) * g.KeyWidth + g.KeyWidth / 2, (row - 1) * g.KeyHeight + g.KeyHeight / 2};
    }

    void PressKey(int row, int column)
    {
        ASSERT_TRUE(IsSoftKeyboardShown());
        QTest::mouseClick(&Keys(), Qt::LeftButton, {}, Key(row, column));
        Settle();
    }

    // A letter of the letter set shown, pressed where it stands.
    void PressLetter(QChar letter)
    {
        for (int row = 2; row <= 4; ++row) {
            int first = 1;
            switch (SoftKeyboard().KeyboardLetterMode) {
            case KeyboardLetters::SmallLatin: first = 4; break;
            case KeyboardLetters::CapitalLatin: first = 7; break;
            default: break;
            }
            const qsizetype at = Language().SoftKeyboardLayout[std::size_t(first + row - 2)].indexOf(letter);
            if (at >= 0) {
                PressKey(row, int(at) + 1);
                return;
            }
        }
        ADD_FAILURE() << "no key for " << QString(letter).toStdString();
    }

    // The box and the keyboard do not overlap, and the keyboard lies inside
    // the window.
    void ExpectBesideTheBox(const QWidget& box)
    {
        EXPECT_FALSE(Keys().geometry().intersects(box.geometry()))
            << "keyboard " << Keys().geometry().y() << ".." << Keys().geometry().bottom() << ", box "
            << box.geometry().y() << ".." << box.geometry().bottom();
        EXPECT_TRUE(Window().Inner->rect().contains(Keys().geometry()));
    }

    // The box emptied with the keypad's backspace from its end, then the
    // keys (row, column) pressed.
    void TypeOnKeypad(QPlainTextEdit& box, std::initializer_list<std::pair<int, int>> keys)
    {
        QTextCursor cursor = box.textCursor();
        cursor.movePosition(QTextCursor::End);
        box.setTextCursor(cursor);
        while (!box.toPlainText().isEmpty()) {
            const QString before = box.toPlainText();
            PressKey(1, 5);
            ASSERT_NE(box.toPlainText(), before) << "backspace did nothing";
        }
        for (const auto& [row, column] : keys) {
            PressKey(row, column);
        }
    }

    // The first visible cell of the lines' page of a kind.
    static int LineCell(int kind)
    {
        for (int i = kFirstChildCell; i <= kLastChildCell; ++i) {
            if (Fld(i).Visible != 0 && Fld(i).Kind == kind) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(SoftKeyboardLiveTest, ADescriptionAndAnAmountTypedWithTheMouse)
{
    OpenNewAction();
    // The description of the new action: the keyboard opens beside it.
    ScrollTo(47);
    PressField(47);
    QPlainTextEdit& box = *Window().AFTextBoxDetailedM;
    ASSERT_FALSE(box.isHidden()) << "no box for the description";
    ASSERT_TRUE(IsSoftKeyboardShown());
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("KB"));
    const auto& g = Geometry();
    ASSERT_GT(g.KeyWidth, 0);
    EXPECT_EQ(Keys().geometry(), QRect(2, Keys().y(), g.KeyboardWidth + 1, 5 * g.KeyHeight + 1));
    ExpectBesideTheBox(box);
    // White key lines (colour 9) on the plain navy of colour 7, as no
    // picture file stands behind the keys.
    const qint32 lines = Shell().ChartColors[9];
    EXPECT_EQ(Keys().Pixel(g.RowOffsets[1] + g.KeyWidth, g.KeyHeight + 3), lines);
    EXPECT_EQ(Keys().Pixel(0, 3 * g.KeyHeight + 3), lines);
    EXPECT_EQ(Keys().Pixel(g.KeyboardWidth, 3 * g.KeyHeight + 3), lines);
    // Behind the keys the keyboard picture, tiled from the corner.
    const QImage& picture = DetailState().ImgKeyboardBack;
    ASSERT_FALSE(picture.isNull()) << "no keyboard picture";
    for (const QPoint p : {QPoint(6 * g.KeyWidth, 4 * g.KeyHeight + 3), QPoint(g.KeyWidth + 3, 3)}) {
        const QRgb under = picture.pixel(p.x() % picture.width(), p.y() % picture.height());
        EXPECT_EQ(Keys().Pixel(p.x(), p.y()), RgbToColor(under));
    }
    // The small Latin set's key has the grey face.
    EXPECT_EQ(Keys().Pixel(3, 4 * g.KeyHeight + 3), 0x808080);
    SaveWindowPicture(QStringLiteral("soft_keyboard_description.png"));

    // Letters at the caret, then capitals after "ABC" (its key greyed).
    for (const QChar c : QStringLiteral("rent")) {
        PressLetter(c);
    }
    EXPECT_EQ(box.toPlainText(), QStringLiteral("rent"));
    PressKey(5, 3);
    EXPECT_EQ(SoftKeyboard().KeyboardLetterMode, KeyboardLetters::CapitalLatin);
    EXPECT_EQ(Keys().Pixel(2 * g.KeyWidth + 3, 4 * g.KeyHeight + 3), 0x808080);
    EXPECT_NE(Keys().Pixel(3, 4 * g.KeyHeight + 3), 0x808080);
    PressKey(5, 6);  // the space bar
    PressLetter(QLatin1Char('X'));
    PressLetter(QLatin1Char('Q'));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("rent XQ"));
    PressKey(1, 13);  // backspace
    EXPECT_EQ(box.toPlainText(), QStringLiteral("rent X"));
    EXPECT_EQ(box.textCursor().position(), 6);
    // A key typed in the middle goes in at the caret.
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(4);
    box.setTextCursor(cursor);
    PressKey(1, 2);  // "1"
    EXPECT_EQ(box.toPlainText(), QStringLiteral("rent1 X"));
    EXPECT_EQ(box.textCursor().position(), 5);
    // The field follows the box as it does typing.
    EXPECT_EQ(Fld(47).Text, QStringLiteral("rent1 X"));
    SaveWindowPicture(QStringLiteral("soft_keyboard_typed.png"));
    // Enter closes the keyboard.
    PressKey(3, 12);
    EXPECT_FALSE(IsAboutCanvasVisible());

    // A line: its category, then its amount cell, which takes the keypad;
    // the lines stand on the first screenful, with the account.
    ScrollTo(3);
    const int category = LineCell(2);
    ASSERT_GT(category, 0);
    PressField(category, 1);
    // A category with sub-categories opens their list in turn.
    for (int level = 0; level < 4 && OpenPopup() >= 0; ++level) {
        ChooseFirst();
    }
    ASSERT_GT(Fld(category).Code, 0) << "no category chosen";
    const int amount = category + 1;
    PressField(amount, 1);
    QPlainTextEdit& amountBox = *Window().AFTextboxDetailed;
    ASSERT_FALSE(amountBox.isHidden());
    ASSERT_TRUE(IsSoftKeyboardShown());
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("NKB"));
    EXPECT_EQ(Keys().size(), QSize(g.KeypadWidth + 1, 4 * g.KeyHeight + 1));
    const int fieldLeft = Fld(amount).Left + DetailedCanvasLeft();
    EXPECT_EQ(Keys().x(), std::clamp(fieldLeft, 0, Window().Inner->width() - g.KeypadWidth - 1));
    ExpectBesideTheBox(amountBox);
    SaveWindowPicture(QStringLiteral("soft_keypad_amount.png"));
    // Typed after what the cell holds, which backspace clears first.
    TypeOnKeypad(amountBox, {{1, 1}, {2, 2}, {1, 3}});  // 1 5 3
    EXPECT_EQ(amountBox.toPlainText(), QStringLiteral("153"));
    EXPECT_EQ(Fld(amount).Text, QStringLiteral("153"));
    PressKey(2, 5);  // Enter
    EXPECT_FALSE(IsAboutCanvasVisible());
    // The line's quantity too (this folder's lines have one; a new line's
    // is 0): the line's total and the action's amount follow.
    int quantity = -1;
    for (int i = amount + 1; i <= kLastChildCell && quantity < 0; ++i) {
        if (Fld(i).LinkID == Fld(amount).LinkID && Fld(i).Kind == 100 && Fld(i).ValueType == 2) {
            quantity = i;
        }
    }
    ASSERT_GT(quantity, 0);
    PressField(quantity, 1);
    TypeOnKeypad(*Window().AFTextboxDetailed, {{1, 1}});
    PressKey(3, 4);  // Enter, on row 3
    EXPECT_FALSE(IsAboutCanvasVisible());
    EXPECT_EQ(std::abs(SafeCDbl(Fld(17).Text)), 153);

    // Saved: the description and the amount are the record's.
    const DetailEditorState& s = DetailState();
    QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                      QPoint(s.OkButtonLeft + Fonts().DetailButtonWidth / 2, s.DetailButtonsTop + 4));
    Settle();
    ASSERT_FALSE(Window().DetailedCanvas->isVisible()) << messages_.Texts().join('|').toStdString();
    const auto actions = Actions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].Description, QStringLiteral("rent1 X"));
    EXPECT_DOUBLE_EQ(std::abs(actions[0].Amount), 153);
}

TEST_F(SoftKeyboardLiveTest, OnlyTheShiftEndsDragTheKeyboard)
{
    Settings().KeyboardBackgroundMode = 1;  // the plain colour, no picture
    OpenNewAction();
    ScrollTo(47);
    PressField(47);
    ASSERT_TRUE(IsSoftKeyboardShown());
    QPlainTextEdit& box = *Window().AFTextBoxDetailedM;
    const auto& g = Geometry();
    EXPECT_EQ(Keys().Pixel(6 * g.KeyWidth, 4 * g.KeyHeight + 3), Shell().ChartColors[7]);
    SaveWindowPicture(QStringLiteral("soft_keyboard_plain.png"));
    const QPoint start = Keys().pos();
    const QString before = box.toPlainText();

    // From the left shift end: the keyboard follows the mouse, types nothing.
    const QPoint grip(g.RowOffsets[3] / 2, 3 * g.KeyHeight + g.KeyHeight / 2);
    QTest::mousePress(&Keys(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(&Keys(), grip + QPoint(30, -20));
    QTest::mouseRelease(&Keys(), Qt::LeftButton, {}, grip);
    Settle();
    EXPECT_EQ(Keys().pos(), start + QPoint(30, -20));
    EXPECT_EQ(box.toPlainText(), before);

    // From a letter: typed, not moved.
    const QPoint letter(g.RowOffsets[1] + g.KeyWidth / 2, g.KeyHeight + g.KeyHeight / 2);  // "q"
    SoftKeyboard().KeyboardLetterMode = KeyboardLetters::SmallLatin;
    QTest::mousePress(&Keys(), Qt::LeftButton, {}, letter);
    QTest::mouseMove(&Keys(), letter + QPoint(30, 20));
    QTest::mouseRelease(&Keys(), Qt::LeftButton, {}, letter);
    Settle();
    EXPECT_EQ(Keys().pos(), start + QPoint(30, -20));
    EXPECT_EQ(box.toPlainText(), before + QStringLiteral("q"));

    // "123" and back: the keypad and the keyboard keep the dragged place.
    PressKey(5, 12);
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("NKB"));
    EXPECT_EQ(Keys().pos(), start + QPoint(30, -20));
    // The keypad never drags.
    const QPoint digit = Key(1, 1);
    QTest::mousePress(&Keys(), Qt::LeftButton, {}, digit);
    QTest::mouseMove(&Keys(), digit + QPoint(25, 25));
    QTest::mouseRelease(&Keys(), Qt::LeftButton, {}, digit);
    Settle();
    EXPECT_EQ(Keys().pos(), start + QPoint(30, -20));
    EXPECT_EQ(box.toPlainText(), before + QStringLiteral("q1"));
    PressKey(4, 4);  // "abc"
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("KB"));
    EXPECT_EQ(Keys().pos(), start + QPoint(30, -20));
}

TEST_F(SoftKeyboardLiveTest, AHebrewLetterInARightToLeftWindow)
{
    const QString name = QStringLiteral("RscHebrew");
    const QString target = TablePath(name, true) + QStringLiteral(".pdb");
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QStringLiteral(COINHARBOR_FIXTURE_DIR "/") + name + QStringLiteral(".pdb"), target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    Settings().LanguageName = QStringLiteral("Hebrew");
    ApplyLanguageChange();
    Settle();
    if (IsAboutCanvasVisible()) {
        CloseMessagePanel();  // the category order question a new language asks
    }
    ASSERT_TRUE(FoundationUi().RightToLeftLayout);
    OpenNewAction();
    ScrollTo(47);
    PressField(47);
    ASSERT_TRUE(IsSoftKeyboardShown());
    QPlainTextEdit& box = *Window().AFTextBoxDetailedM;
    ExpectBesideTheBox(box);
    // The native letters, from the Hebrew key.
    PressKey(5, 10);
    EXPECT_EQ(SoftKeyboard().KeyboardLetterMode, KeyboardLetters::Native);
    EXPECT_EQ(Keys().Pixel(9 * Geometry().KeyWidth + 3, 4 * Geometry().KeyHeight + 3), 0x808080);
    SaveWindowPicture(QStringLiteral("soft_keyboard_hebrew.png"));
    const QString row = Language().SoftKeyboardLayout[1];
    ASSERT_FALSE(row.isEmpty());
    const int caret = box.textCursor().position();
    PressKey(2, 1);
    EXPECT_EQ(box.toPlainText(), row.left(1));
    // Typed right to left, the caret stays where it was.
    EXPECT_EQ(box.textCursor().position(), caret);
    EXPECT_EQ(Fld(47).Text, row.left(1));
    PressKey(3, 12);  // Enter
    EXPECT_FALSE(IsAboutCanvasVisible());

    // The number of payments takes the keypad, beside its field inside the
    // right-to-left window.
    ScrollTo(7);
    PressField(7);
    ASSERT_TRUE(IsSoftKeyboardShown());
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("NKB"));
    QPlainTextEdit& number = *Window().AFTextboxDetailed;
    ExpectBesideTheBox(number);
    const int fieldLeft = Fld(7).Left + DetailedCanvasLeft();
    EXPECT_EQ(Keys().x(), std::clamp(fieldLeft, 0, Window().Inner->width() - Geometry().KeypadWidth - 1));
    SaveWindowPicture(QStringLiteral("soft_keypad_hebrew.png"));
    // (The first number of payments typed brings its usage tip, which
    // takes the keypad's place.)
    TypeOnKeypad(number, {{1, 3}});  // 3
    EXPECT_EQ(Fld(7).Text, QStringLiteral("3"));
}

}  // namespace
