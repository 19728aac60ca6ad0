// What a press on the soft keyboards does to the detail text box.
#include "language/widgets/soft_keyboard.h"

#include "datastore/settings_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/foundation_state.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/text_direction.h"
#include "testenv.h"

namespace {

// Keys 20 pixels square; rows 2 and 4 start 30 pixels in.
constexpr int kw = 20;
constexpr int kh = 20;

// The pixel at the middle of a key of the alphabetic keyboard: row from 1,
// column from 1 (0: left of the row's offset).
int KeyX(int row, int column)
{
    // These offsets must agree with the row offsets that SetUp puts into the geometry. Row 2,
    // column 1 gives 30 + 0 + 10 = 40.
    const int offset = (row == 2 || row == 4) ? 30 : 0;
    // Column 0 gives x 5. In rows 2 and 4 that lies before the first key, but in the other rows it
    // falls inside the first key, which covers 0 to 19.
    return column == 0 ? 5 : offset + (column - 1) * kw + kw / 2;
}
int KeyY(int row)
{
    return (row - 1) * kh + kh / 2;
}

// Gives each test a keyboard of known size and letters, so that a row and column can be turned
// into a pixel and the character expected there read off the layout strings.
class SoftKeyboardTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        // The whole keyboard's width and height come first, 13 keys by 5, then the size of one key
        // and the left offset of each of the five rows.
        Fonts().SoftKeyboardGeometry = {13 * kw, 5 * kw, kw, kh, {0, 30, 0, 30, 0}};
        auto& rows = Language().SoftKeyboardLayout;
        // The digit row comes first, then groups of three rows: native letters, small Latin,
        // capital Latin and Russian capitals. Letter modes 3, 1, 2 and 4 select these groups in
        // that order. With mode 2, keyboard row 3 and column 2 reads the second character of
        // "ASDFGHJKL", an S. The space before the 1 fills column 1, so the digits start at column
        // 2.
        rows = {QStringLiteral(" 1234567890-"),
                QStringLiteral("\u05e7\u05e8\u05d0\u05d8\u05d5\u05df\u05dd\u05e4"),
                QStringLiteral("\u05e9\u05d3\u05d2\u05db\u05e2\u05d9\u05d7\u05dc\u05da\u05e3,"),
                QStringLiteral("\u05d6\u05e1\u05d1\u05d4\u05e0\u05de\u05e6\u05ea\u05e5."),
                QStringLiteral("qwertyuiop"),
                QStringLiteral("asdfghjkl;'"),
                QStringLiteral("zxcvbnm,./"),
                QStringLiteral("QWERTYUIOP"),
                QStringLiteral("ASDFGHJKL:\""),
                QStringLiteral("ZXCVBNM<>?"),
                QStringLiteral("\u0419\u0426\u0423"),
                QStringLiteral("\u0424\u042b\u0412"),
                QStringLiteral("\u042f\u0427\u0421")};
        // The first entry is typed by Arabic's first key on the digit row, the third by Persian's
        // key left of row 2, where the other layouts type @.
        Language().SoftKeyboardExtraKeys = {QStringLiteral("\u0630"), QStringLiteral("\u0627\u0628"),
                                            QStringLiteral("\u062f")};
    }
};

TEST_F(SoftKeyboardTest, PressesChangeTheTextCaretAndKeyboard)
{
    // One press: the state before it, the key as row and column, and the state expected after it.
    // The pending action is KB while the alphabetic keyboard shows, NKB for the keypad, and empty
    // once Enter has closed either.
    struct Case {
        const char* name;
        const char* pending;
        const char* language;
        bool rightToLeft;
        int reverseMode;
        quint8 letters;
        int row, column;
        QString text;
        int caret;
        QString wantText;
        int wantCaret;
        const char* wantPending;
        quint8 wantLetters;
    };
    const QString abc = QStringLiteral("abc");
    // Left to right, a typed letter goes in at the caret and moves it on. Right to left, the caret
    // number stays. In reverse mode 2 it is a position from the left, so a letter typed at 1 in
    // "abc" lands after the a, and backspace there takes the b that follows; at 3 nothing follows
    // and nothing is removed. In mode 1 it counts from the end: caret 1 in "abc" is position 3 - 1
    // = 2, so q gives "abqc".
    const Case cases[] = {
        {"small Latin letter", "KB", "English", false, 2, 1, 2, 1, "ab", 2, "abq", 3, "KB", 1},
        {"capital in the middle", "KB", "English", false, 2, 2, 3, 2, abc, 1, "aSbc", 2, "KB", 2},
        {"digit row", "KB", "English", false, 2, 1, 1, 2, abc, 3, "abc1", 4, "KB", 1},
        {"@ left of row 2", "KB", "English", false, 2, 1, 2, 0, abc, 0, "@abc", 1, "KB", 1},
        {"backspace at the start", "KB", "English", false, 2, 1, 1, 13, abc, 0, abc, 0, "KB", 1},
        {"backspace left to right", "KB", "English", false, 2, 1, 1, 13, abc, 2, "ac", 1, "KB", 1},
        {"backspace right to left, visual", "KB", "Hebrew", true, 2, 3, 1, 13, abc, 1, "ac", 1, "KB", 3},
        {"backspace right to left, logical", "KB", "Hebrew", true, 1, 3, 1, 13, abc, 1, "ac", 1, "KB", 3},
        {"backspace right to left at the end", "KB", "Hebrew", true, 2, 3, 1, 13, abc, 3, abc, 3, "KB", 3},
        {"native letter right to left stays", "KB", "Hebrew", true, 2, 3, 2, 1, abc, 1,
         QStringLiteral("a\u05e7bc"), 1, "KB", 3},
        {"logical order counts from the end", "KB", "Hebrew", true, 1, 1, 2, 1, abc, 1, "abqc", 1, "KB", 1},
        {"space bar", "KB", "English", false, 2, 1, 5, 6, abc, 1, "a bc", 2, "KB", 1},
        {"space right to left keeps the caret", "KB", "Hebrew", true, 2, 3, 5, 6, abc, 1, "a bc", 1, "KB", 3},
        {"abc letter set", "KB", "English", false, 2, 2, 5, 1, abc, 1, abc, 1, "KB", 1},
        {"ABC letter set", "KB", "English", false, 2, 1, 5, 4, abc, 1, abc, 1, "KB", 2},
        {"native letter set", "KB", "Hebrew", false, 2, 1, 5, 11, abc, 1, abc, 1, "KB", 3},
        {"Russian capitals", "KB", "Russian", false, 2, 3, 5, 8, abc, 1, abc, 1, "KB", 4},
        {"Russian capital letter", "KB", "Russian", false, 2, 4, 3, 2, "", 0, QStringLiteral("\u042b"), 1, "KB", 4},
        {"no Russian capitals elsewhere: space", "KB", "English", false, 2, 1, 5, 8, abc, 0, " abc", 1, "KB", 1},
        {"123 switches to the keypad", "KB", "English", false, 2, 2, 5, 12, abc, 1, abc, 1, "NKB", 2},
        {"Enter on row 2", "KB", "English", false, 2, 1, 2, 11, abc, 1, abc, 1, "", 1},
        {"Enter on row 3", "KB", "English", false, 2, 1, 3, 12, abc, 1, abc, 1, "", 1},
        {"row 3 before Enter", "KB", "English", false, 2, 1, 3, 11, abc, 3, "abc'", 4, "KB", 1},
        {"Persian extra key on row 2", "KB", "Persian", false, 2, 1, 2, 11, abc, 3, abc, 3, "KB", 1},
        {"Persian @ key", "KB", "Persian", false, 2, 1, 2, 0, "", 0, QStringLiteral("\u062f"), 1, "KB", 1},
        {"Arabic first key", "KB", "Arabic", false, 2, 1, 1, 1, "", 0, QStringLiteral("\u0630"), 1, "KB", 1},
        {"Arabic native Enter a column later", "KB", "Arabic", false, 2, 3, 2, 11, abc, 3, abc, 3, "KB", 3},
        {"Arabic native Enter", "KB", "Arabic", false, 2, 3, 2, 12, abc, 3, abc, 3, "", 3},
        {"shift end left: nothing", "KB", "English", false, 2, 1, 4, 0, abc, 1, abc, 1, "KB", 1},
        {"shift end right: nothing", "KB", "English", false, 2, 1, 4, 11, abc, 1, abc, 1, "KB", 1},
        {"keypad digit", "NKB", "English", false, 2, 1, 2, 2, "1", 1, "15", 2, "NKB", 1},
        {"keypad decimal separator", "NKB", "English", false, 2, 1, 4, 1, "1", 1, "1.", 2, "NKB", 1},
        {"keypad backspace at the start", "NKB", "English", false, 2, 1, 1, 5, "12", 0, "12", 0, "NKB", 1},
        {"keypad backspace", "NKB", "English", false, 2, 1, 1, 5, "12", 2, "1", 1, "NKB", 1},
        {"keypad Enter row 2", "NKB", "English", false, 2, 1, 2, 5, "1", 1, "1", 1, "", 1},
        {"keypad Enter row 3", "NKB", "English", false, 2, 1, 3, 4, "1", 1, "1", 1, "", 1},
        {"keypad abc, same letter set", "NKB", "English", false, 2, 2, 4, 4, "1", 1, "1", 1, "KB", 2},
        {"keypad past the row's keys", "NKB", "English", false, 2, 1, 3, 3, "1", 1, "19", 2, "NKB", 1},
    };
    // A press can change the text, the caret, the pending action and the letter mode, and all of
    // them outlive the round, so each round sets every one again before pressing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().LanguageName = QString::fromUtf8(c.language);
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        Language().EffectiveReverseTextMode = quint8(c.reverseMode);
        SoftKeyboard().KeyboardLetterMode = c.letters;
        SoftKeyboard().PlaceholderPendingAction = QString::fromUtf8(c.pending);
        KeyboardTextBox& box = SoftKeyboard().PlaceholderTextBox;
        box.text = c.text;
        box.selStart = c.caret;
        // The keypad's rows have no offsets.
        const bool keypad = std::string(c.pending) == "NKB";
        // A keypad press at row 2, column 2 is at x 20 + 10 = 30. KeyX would add the row offset
        // and give 60, which is in the fourth column.
        KeyboardKeyPressed(keypad ? (c.column - 1) * kw + kw / 2 : KeyX(c.row, c.column), KeyY(c.row));
        EXPECT_EQ(box.text, c.wantText);
        EXPECT_EQ(box.selStart, c.wantCaret);
        EXPECT_EQ(SoftKeyboard().PlaceholderPendingAction, QString::fromUtf8(c.wantPending));
        // Only the letter set keys of row 5 change the mode. Going to the keypad and back keeps
        // it, so capitals stay capitals.
        EXPECT_EQ(SoftKeyboard().KeyboardLetterMode, c.wantLetters);
    }
}

// The draggable places are what the ten letter keys of row 4 leave free: x 5 is before the offset
// of 30, and column 11 gives 30 + 200 + 10 = 240, past the last key's end at 230.
TEST_F(SoftKeyboardTest, OnlyTheShiftEndsOfTheKeyboardDrag)
{
    SoftKeyboard().PlaceholderPendingAction = QStringLiteral("KB");
    EXPECT_TRUE(KeyboardDragAllowed(KeyX(4, 0), KeyY(4)));
    EXPECT_TRUE(KeyboardDragAllowed(KeyX(4, 11), KeyY(4)));
    EXPECT_FALSE(KeyboardDragAllowed(KeyX(4, 3), KeyY(4)));
    // The same x as the left shift end, but row 3 has no offset, so a letter key is there.
    EXPECT_FALSE(KeyboardDragAllowed(KeyX(3, 0), KeyY(3)));
    SoftKeyboard().PlaceholderPendingAction = QStringLiteral("NKB");
    // On the keypad this point belongs to a key, so the answer depends on which keyboard is
    // showing and not on the position alone.
    EXPECT_FALSE(KeyboardDragAllowed(KeyX(4, 0), KeyY(4)));
}

// The box is emptied only when Hebrew input is in use and the reported state is 0. The calls
// change one of these conditions at a time, and the text must survive until both hold.
TEST_F(SoftKeyboardTest, TheOutsideKeyboardEmptiesARightToLeftField)
{
    KeyboardTextBox& box = SoftKeyboard().PlaceholderTextBox;
    box.text = QStringLiteral("abc");
    box.tag = QStringLiteral("h");
    MyKB_StateChanged(0);
    EXPECT_EQ(box.text, QStringLiteral("abc"));  // not typed right to left
    // From here on the input counts as Hebrew, and state 1 alone must still leave the text as it
    // is.
    SoftKeyboard().Services.UseHebrewInput = [] { return true; };
    MyKB_StateChanged(1);
    EXPECT_EQ(box.text, QStringLiteral("abc"));
    int quietClears = 0;
    // This replaces the service that does the clearing, so the lambda has to empty the box itself.
    // The counter shows that the call came through here, and just once.
    SoftKeyboard().Services.ClearTextBoxQuietly = [&] {
        ++quietClears;
        box.text.clear();
    };
    MyKB_StateChanged(0);
    EXPECT_EQ(box.text, QString());
    EXPECT_EQ(quietClears, 1);  // emptied without the change handling
    EXPECT_TRUE(SetHebrewKeyboardLayout());
    EXPECT_TRUE(SetEnglishKeyboardLayout());
    // The second row needs its additional key in Persian, and in Arabic with the native letters,
    // but not in English.
    Settings().LanguageName = QStringLiteral("English");
    EXPECT_FALSE(ExtraCharacterKBLine2Needed());
}

}  // namespace

namespace {

// Keeps the base fixture's letters but draws on a real canvas with keys of 25 pixels. Tests call
// ShowKeyboard and then read pixels and position back from canvas_.
class SoftKeyboardDrawingTest : public SoftKeyboardTest {
protected:
    void SetUp() override
    {
        // Must come first: the base sets the geometry for 20-pixel keys, which the next line
        // replaces.
        SoftKeyboardTest::SetUp();
        Fonts().SoftKeyboardGeometry = {13 * 25, 5 * 25, 25, 25, {0, 37, 0, 37, 0}};
        FoundationUi().TextHeight = 15;
        Settings().KeyboardBackgroundMode = 1;
        Settings().KeyboardBackColorIndex = 7;
        Settings().KeyboardLineColorIndex = 9;
        canvas_.resize(400, 200);
        canvas_.SetFontName(PinnedFontFamily());
        // The keyboard code gets its canvas through this service and its position through the one
        // below. Both lead to canvas_, so its geometry afterwards is the placement that was worked
        // out.
        SoftKeyboard().Services.PopupCanvas = [this] { return &canvas_; };
        TextDirectionServices().PlacePopupCanvas = [this](int left, int top, int width, int height) {
            canvas_.setGeometry(left, top, width, height);
        };
    }

    // Every color but white counts, grey key faces included. A check for a caption on a grey face
    // therefore has to look for black instead.
    bool Ink(int x, int y) const { return canvas_.Pixel(x, y) != 0xFFFFFF; }

    OVCanvas canvas_;
};

TEST_F(SoftKeyboardDrawingTest, TheAlphabeticKeyboardInEveryLanguage)
{
    // These hide the 20-pixel constants of the same names above. KeyX and KeyY still use the outer
    // ones, so the tests with this fixture work out their pixels directly.
    constexpr int kw = 25;
    constexpr int kh = 25;
    constexpr int width = 13 * kw;
    struct Case {
        const char* language;
        quint8 letters;
    };
    // Modes 1, 3 and 4 are small Latin, native letters and Russian capitals. Each language is
    // drawn with a mode that its keyboard offers.
    for (const Case& c : {Case{"English", 1}, Case{"Hebrew", 3}, Case{"Russian", 4}, Case{"Arabic", 3}, Case{"Persian", 3}}) {
        SCOPED_TRACE(c.language);
        Settings().LanguageName = QString::fromUtf8(c.language);
        SoftKeyboard().KeyboardLetterMode = c.letters;
        // Eleven letters in the first native row, so that Arabic and Persian have a character for
        // the eleventh key looked for below.
        Language().SoftKeyboardLayout[1] = QStringLiteral("\u0634\u0633\u06cc\u0628\u0644\u0627\u062a\u0646\u0645\u06a9\u06af");
        SoftKeyboard().PlaceholderTextBox.top = 40;
        ShowKeyboard(SoftKeyboardKind::Alphabetic, true);
        EXPECT_EQ(SoftKeyboard().PlaceholderPendingAction, QStringLiteral("KB"));
        // The additional pixel holds the closing border line: 13 keys of 25 end at 325, and the
        // line at x 325 makes the canvas 326 wide. The height works the same way.
        EXPECT_EQ(canvas_.width(), width + 1);
        EXPECT_EQ(canvas_.height(), 5 * kh + 1);
        // Key separators on row 2 from its offset, and the outer edges.
        EXPECT_TRUE(Ink(37 + kw, kh + 3));
        // Row 4's letters begin at x 37, so ink at x 0 is the outer edge and not a line between
        // two letter keys.
        EXPECT_TRUE(Ink(0, 3 * kh + 3));
        EXPECT_TRUE(Ink(width, 3 * kh + 3));
        // The line above row 3 stops short of the Enter area.
        const bool extraKey = ExtraCharacterKBLine2Needed();
        // With the eleventh key the line reaches at least x 300 and is gone by 319. Without it, it
        // reaches 275 and is gone by 300, because the Enter area then takes more of row 2.
        EXPECT_TRUE(Ink(width - (extraKey ? kw : 2 * kw), 2 * kh));
        EXPECT_FALSE(Ink(width - (extraKey ? kw / 4 : kw), 2 * kh));
        // The active letter set's key is dark grey.
        const int column = c.letters == 1 ? 0 : c.letters == 4 ? 7 : 9;
        // Columns count from 0 here: small Latin is at 0, Russian capitals at 7 and the native
        // letters at 9. For Russian the pixel is at 7 * 25 + 3 = 178, just inside the key's corner
        // and clear of its border line.
        EXPECT_EQ(canvas_.Pixel(column * kw + 3, 4 * kh + 3), 0x808080);
        // The native letters key has its caption.
        bool caption = false;
        // The native letters key is two columns wide. The search runs from x 229 to 272 and y 102
        // to 123, inside the border lines, so a black pixel found there belongs to the caption.
        for (int x = 9 * kw + 4; x < 11 * kw - 2 && !caption; ++x) {
            for (int y = 4 * kh + 2; y < 5 * kh - 1 && !caption; ++y) {
                caption = canvas_.Pixel(x, y) == 0;
            }
        }
        EXPECT_TRUE(caption);  // black on the grey face when it is the active set
        // Persian's and native Arabic's second row has a key more, in the
        // place where the others have the Enter area.
        if (extraKey) {
            // The eleventh key of row 2 spans x 37 + 250 = 287 to 312. The search keeps off its
            // borders, so ink here means that the key has a caption and is not just an empty
            // frame.
            bool extraCaption = false;
            for (int x = 37 + 10 * kw + 2; x < 37 + 11 * kw - 2 && !extraCaption; ++x) {
                for (int y = kh + 2; y < 2 * kh - 1 && !extraCaption; ++y) {
                    extraCaption = Ink(x, y);
                }
            }
            EXPECT_TRUE(extraCaption);
        }
        // The picture is for looking at; no check reads it.
        canvas_.Surface().save(TempPath() + QStringLiteral("/keyboard_%1.png").arg(QString::fromUtf8(c.language)));
    }
}

TEST_F(SoftKeyboardDrawingTest, TheKeypadIsPlacedInsideTheWindow)
{
    SoftKeyboard().PlaceholderPanelPressed = true;
    SoftKeyboard().PlaceholderDetailPressed = true;
    SoftKeyboard().PlaceholderTextBox.top = 250;  // below half the drawing area: above the box
    SoftKeyboard().Services.CurrentFieldLeft = [] { return std::optional<int>(330); };
    ShowKeyboard(SoftKeyboardKind::Keypad, true);
    EXPECT_EQ(SoftKeyboard().PlaceholderPendingAction, QStringLiteral("NKB"));
    EXPECT_FALSE(SoftKeyboard().PlaceholderPanelPressed);
    // The keypad is 5 * 25 + 1 = 126 pixels wide. Starting at the field's 330 it would end at 456,
    // past the window's width of 364, so it moves left to 238 and ends at the window's edge.
    EXPECT_EQ(canvas_.geometry().x(), 364 - 5 * 25 - 1);
    // Four rows and the closing line take 101 pixels, so a top of 149 puts the keypad's end right
    // at the box's top of 250.
    EXPECT_EQ(canvas_.geometry().y(), 250 - 4 * 25 - 1);
    EXPECT_TRUE(Ink(25, 25 + 3));           // a key separator
    // Enter covers the fifth column of both row 2 and row 3, so no line may cross it at x 115.
    EXPECT_FALSE(Ink(5 * 25 - 10, 2 * 25));  // the line above row 3 stops before the Enter key
    // Narrower than the keypad: fitting the right edge would give 100 - 126 = -26, which has to be
    // raised to 0.
    SoftKeyboard().Services.WindowScaleWidth = [] { return 100; };
    ShowKeyboard(SoftKeyboardKind::Keypad, true);
    EXPECT_EQ(canvas_.geometry().x(), 0);  // never left of the window
    // Back to a width with room for the keypad, so that the field's position alone decides in the
    // cases below.
    SoftKeyboard().Services.WindowScaleWidth = [] { return 364; };
    // A field dragged past the window's left edge: at 0; no field: at 2.
    struct Left {
        std::optional<int> field;
        int want;
    };
    for (const Left& c : {Left{-15, 0}, Left{std::nullopt, 2}, Left{0, 0}}) {
        SoftKeyboard().Services.CurrentFieldLeft = [&c] { return c.field; };
        ShowKeyboard(SoftKeyboardKind::Keypad, true);
        // A 999 in a failure message stands for the case without a field.
        EXPECT_EQ(canvas_.geometry().x(), c.want) << c.field.value_or(999);
    }
    canvas_.Surface().save(TempPath() + QStringLiteral("/keypad.png"));

    // "123", then the keypad's "abc": each at the other's place, in the same
    // letter set; a keyboard dragged past the left edge gives a keypad at 0.
    canvas_.setGeometry(40, 60, canvas_.width(), canvas_.height());
    SoftKeyboard().KeyboardLetterMode = KeyboardLetters::CapitalLatin;
    ShowKeyboard(SoftKeyboardKind::Alphabetic, false);
    // x 305 is in the thirteenth column of row 5. The 123 key covers the twelfth too, where the
    // table of presses above hits it.
    KeyboardKeyPressed(11 * 25 + 30, 4 * 25 + 10);
    EXPECT_FALSE(SoftKeyboard().PlaceholderDetailPressed);
    EXPECT_EQ(SoftKeyboard().PlaceholderPendingAction, QStringLiteral("NKB"));
    EXPECT_EQ(canvas_.geometry().topLeft(), QPoint(40, 60));
    // x 105 is in the fifth column of the keypad's last row, the second half of its abc key.
    KeyboardKeyPressed(3 * 25 + 30, 3 * 25 + 10);
    EXPECT_EQ(SoftKeyboard().PlaceholderPendingAction, QStringLiteral("KB"));
    EXPECT_EQ(canvas_.geometry().topLeft(), QPoint(40, 60));
    EXPECT_EQ(SoftKeyboard().KeyboardLetterMode, KeyboardLetters::CapitalLatin);
    canvas_.setGeometry(-20, 60, canvas_.width(), canvas_.height());
    // The press on abc has brought the alphabetic keyboard back, so the same point is its 123 key
    // again.
    KeyboardKeyPressed(11 * 25 + 30, 4 * 25 + 10);
    EXPECT_EQ(canvas_.geometry().topLeft(), QPoint(0, 60));

    // Not near the text box: where it stands (the user dragged it there).
    canvas_.setGeometry(40, 60, canvas_.width(), canvas_.height());
    ShowKeyboard(SoftKeyboardKind::Alphabetic, false);
    EXPECT_EQ(canvas_.geometry().topLeft(), QPoint(40, 60));

    // Under a box grown below its row (the long-text box): under the growth.
    SoftKeyboard().PlaceholderTextBox.top = 40;
    // With true the keyboard is placed by the text box. The box's top of 40 is in the upper half,
    // so the keyboard goes below it, not above as with 250.
    ShowKeyboard(SoftKeyboardKind::Alphabetic, true);
    // Worked out from the current metrics, because the height of a row depends on the font in use.
    const int underRow = 40 + LayoutMetrics().RowMetrics[1] + Fonts().FontRowFit;
    EXPECT_EQ(canvas_.geometry().y(), underRow);
    SoftKeyboard().PlaceholderTextBox.extraHeight = 32;
    ShowKeyboard(SoftKeyboardKind::Alphabetic, true);
    // The growth is added pixel for pixel to the place under the row.
    EXPECT_EQ(canvas_.geometry().y(), underRow + 32);
}

}  // namespace
