// Typing into the detail text box: each filter removes the first offending
// character and moves the caret, an Enter leaves no line break, wizard pages
// cap their texts, and on an action the typed value carries into its
// mirrors, the first payment, the dates, the line totals and the shares; a
// line cell writes its row once per keystroke.
#include "detail_fixture.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_field_editors.h"
#include "detail/detail_payment_count.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_typing.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/numbers.h"
#include "platform/tablestore/tablestore.h"
#include "shell/shell_seams.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace db = AFCoreDatabase;

namespace {

// Drives the detail text box with real key events. Open places and presses a field, Type sends the
// keys one by one, and the tests read the outcome from the box, from the field table through Fld,
// or from the child tables through RowCount.
class TypingTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        DetailState().DetailMode = 2;
        // Page 0 has the focus for ordinary fields; OpenCell moves it to page 1 or 2 for the line
        // cells.
        DetailState().DetailFocus[1] = 0;
        DetailState().ActionEntryKind = 2;
        Page(0).Top = 30;
        Page(0).VisibleBottom = 300;
        // Both line tables start empty, so RowCount gives just the rows the test itself caused. If
        // a table does not open, the ASSERT ends the set-up and the test body does not run.
        for (int kind : {1, 2}) {
            db::Handle h = 0;
            ASSERT_TRUE(OpenChildTable(kind, h));
            db::DeleteAllRecords(h);
            db::CloseDatabase(h);
        }
    }

    QPlainTextEdit& Box() { return *Window().AFTextboxDetailed; }

    // The field opened in the text box as a press opens it, its text set.
    void Open(qint32 screen, int index, const QString& text, quint8 kind = 100)
    {
        // The field gets fixed bounds so that the press at 41, 60 falls inside it: 41 lies between
        // Left 40 and Right 200, and with the page top at 30 and no scrolling the field reaches
        // from 50 to 74.
        SetScreen(screen);
        DetailField& f = Fld(index);
        f.Kind = kind;
        f.Left = 40;
        f.Right = 200;
        f.Top = 20;
        f.Bottom = 44;
        f.Active = kTrue16;
        f.Visible = kTrue16;
        f.Text = text;
        DWin_FieldClick(index, 41, 60);
        // An ASSERT in a helper leaves only the helper, so after a failure here the calling test
        // still goes on with its next line.
        ASSERT_FALSE(Box().isHidden());
        // The caret goes to the end, so keys typed after Open are appended to the starting text. A
        // test that needs another place calls CaretAt afterwards.
        QTextCursor end = Box().textCursor();
        end.movePosition(QTextCursor::End);
        Box().setTextCursor(end);
    }

    // keyClicks sends one key event per character, so the box raises a change after each of them,
    // with the partly typed text.
    void Type(const QString& keys) { QTest::keyClicks(&Box(), keys); }
    int Caret() { return Box().textCursor().position(); }
    void CaretAt(int at)
    {
        // textCursor returns a copy. Moving it has no effect on the box until setTextCursor hands
        // it back.
        QTextCursor c = Box().textCursor();
        c.setPosition(at);
        Box().setTextCursor(c);
    }

    static int RowCount(int kind)
    {
        db::Handle h = 0;
        if (!OpenChildTable(kind, h)) {
            // A table that cannot be opened counts as -1, which no expected count can equal, so it
            // is not mistaken for an empty table.
            return -1;
        }
        const int n = db::RecordCount(h);
        db::CloseDatabase(h);
        return n;
    }
};

TEST_F(TypingTest, FiltersDropTheFirstOffendingCharacterAndMoveTheCaret)
{
    struct Case {
        qint32 screen;
        int index;
        const char* start;
        int caret;
        const char* keys;
        const char* text;
        int caretAfter;
    };
    // Each change holds one new character, so removing one offender is enough. In "10" the first
    // of two dots stays and the second goes, leaving "10." with the caret at 3. A minus is kept at
    // the start of field 140 but dropped between 1 and 2, and the caret returns to where the key
    // was pressed.
    const Case cases[] = {
        {1, 140, "12", 2, "a", "12", 2},
        {1, 140, "12", 1, "-", "12", 1},
        {1, 140, "", 0, "-5", "-5", 2},
        {1, 149, "1", 1, "-2", "12", 2},
        {3, 7, "2", 0, "x", "2", 0},
        {6, 184, "10", 2, "..", "10.", 3},
        {7, 176, "1", 1, "a", "1", 1},
        // Card-charge values are packed with "," between them.
        {3, 25, "ab", 1, ",", "ab", 1},
        // A free text takes anything.
        {1, 128, "ab", 2, ",-x", "ab,-x", 5},
    };
    for (const Case& c : cases) {
        Open(c.screen, c.index, QLatin1String(c.start));
        CaretAt(c.caret);
        Type(QLatin1String(c.keys));
        EXPECT_EQ(QLatin1String(c.text), Box().toPlainText()) << c.index << " typing " << c.keys;
        // The field must hold the filtered text too, not the text as it stood before the character
        // was removed.
        EXPECT_EQ(QLatin1String(c.text), Fld(c.index).Text) << c.index;
        EXPECT_EQ(c.caretAfter, Caret()) << c.index << " typing " << c.keys;
    }
}

TEST_F(TypingTest, AnEnterInAOneLineOptionLeavesNoBreakAndTheCaretWhereItWas)
{
    ListPage().SelectedRow = 0;
    for (qint32 row : {26, 6}) {
        // With SelectedRow at 0, a list of one id makes that id the selected option, so each pass
        // tests another row's rule.
        ListPage().RowRecordIds = {row};
        Open(10, 174, QStringLiteral("12"));
        // The break would fall between 1 and 2. After its removal the caret has to be at 1 again,
        // not behind the place the break took.
        CaretAt(1);
        QTest::keyClick(&Box(), Qt::Key_Return);
        EXPECT_EQ(QStringLiteral("12"), Fld(174).Text) << row;
        EXPECT_EQ(1, Caret()) << row;
    }
    // A row without the rule keeps what is typed.
    ListPage().RowRecordIds = {3};
    // Open leaves the caret at the end, so here the break lands behind the 12 and stays in the
    // field.
    Open(10, 174, QStringLiteral("12"));
    QTest::keyClick(&Box(), Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("12\n"), Fld(174).Text);
}

TEST_F(TypingTest, WizardPagesCapTheirTexts)
{
    struct Case {
        int kind;
        int page;
        const char* pasted;
        const char* kept;
    };
    // The wizard's kind and page together choose the rule, and no field is opened for it. Kind 16
    // keeps 5 characters on page 3 and 7 on page 4, and on page 1 it drops the letter from "12a",
    // while kind 15 keeps "abc" whole. Kind 2 loses only the line break.
    const Case cases[] = {
        {16, 3, "1234567", "12345"},
        {16, 4, "123456789", "1234567"},
        {17, 1, "12345678901234567", "123456789012345"},
        {16, 1, "12a", "12"},
        {15, 1, "abc", "abc"},
        {2, 1, "a\nb", "ab"},
    };
    SetScreen(20);
    for (const Case& c : cases) {
        WizardState().Kind = c.kind;
        WizardState().Page = c.page;
        // A paste raises one change with the whole text.
        Box().setPlainText(QLatin1String(c.pasted));
        EXPECT_EQ(QLatin1String(c.kept), Box().toPlainText()) << c.kind << "/" << c.page;
    }
    // The earlier pastes may have recorded calls as well. Clearing the record ties the call found
    // below to this one paste.
    RecordedDetailCalls().clear();
    WizardState().Kind = 3;
    WizardState().Page = 7;
    Box().setPlainText(QStringLiteral("/tmp/out.csv"));
    EXPECT_TRUE(RecordedDetailCalls().contains(QStringLiteral("SetExportFilePath(/tmp/out.csv)")));
}

TEST_F(TypingTest, TheAmountCarriesIntoItsMirrorAndTheFirstPayment)
{
    const QString sep = Foundation().DecimalSeparator;
    struct Case {
        const char* typed;
        const char* payments;
        double firstPayment;  // NAN: unchanged
    };
    // Later payments are cut down to whole cents and the first takes what is left: 100 over 3
    // gives two of 33.33 and a first of 33.34, and 0.05 over 3 gives two of 0.01 and a first of
    // 0.03. A lone minus is no amount yet, and 0 payments cannot be divided by, so both leave the
    // first payment alone.
    const Case cases[] = {
        {"100", "3", 33.34},
        {"-100", "3", -33.34},
        {"8.20", "2", 4.10},
        {"0.05", "3", 0.03},
        {"-", "3", NAN},
        {"100", "0", NAN},
    };
    for (const Case& c : cases) {
        Fld(7).Text = QLatin1String(c.payments);
        // The marker text shows whether field 9 was written at all; an empty or zero field could
        // not tell that apart from a calculated result.
        Fld(9).Text = QStringLiteral("unchanged");
        Open(3, 17, QString());
        // The cases are written with a dot and typed with the separator in use, so they hold for
        // other decimal separators too.
        Type(QString::fromLatin1(c.typed).replace(QLatin1Char('.'), sep));
        EXPECT_EQ(Fld(17).Text, Fld(87).Text) << c.typed;
        // NAN equals nothing, not even itself, so the unchanged cases have to be found with isnan.
        const QString expected = std::isnan(c.firstPayment) ? QStringLiteral("unchanged") : FormatAmount(c.firstPayment);
        EXPECT_EQ(expected, Fld(9).Text) << c.typed << " over " << c.payments;
    }
    // Typing the mirror copies back.
    Open(3, 87, QString());
    Type(QStringLiteral("7"));
    EXPECT_EQ(QStringLiteral("7"), Fld(17).Text);
}

TEST_F(TypingTest, TheActionDateMovesALaterEndDateAndTheStatisticsMonths)
{
    const QString march = FormatDate(DateSerial(2027, 3, 10));
    const QString may = FormatDate(DateSerial(2027, 5, 1));
    struct Case {
        QString end;
        QString typed;
        QString endAfter;
    };
    // The end date in field 65 only moves forward. With the end on 10 March, typing 1 May pulls it
    // to 1 May; with the end on 1 May, typing 10 March leaves it there.
    const Case cases[] = {{march, may, may}, {may, march, may}};
    for (const Case& c : cases) {
        Fld(65).Text = c.end;
        Fld(7).Text = QStringLiteral("2");
        Open(3, 1, QString());
        // Setting the text in one go raises one change with the complete date. Key by key, a
        // half-typed text that already reads as a date could move the end date first.
        Box().setPlainText(c.typed);
        EXPECT_EQ(c.endAfter, Fld(65).Text);
        EXPECT_EQ(c.typed, Fld(63).Text);
        EXPECT_EQ(c.typed, Fld(67).Text);
        const double d = SafeCDate(c.typed);
        EXPECT_EQ(MonthOf(d), Fld(73).Code);
        EXPECT_EQ(YearOf(d), Fld(77).Code);
        EXPECT_EQ(QStringLiteral("1"), Fld(79).Text);
        // Two payments lie one month apart, so the last date is the typed one plus one month: 1
        // May gives 1 June.
        EXPECT_EQ(FormatDate(DateSerial(YearOf(d), MonthOf(d) + 1, DayOf(d))), Fld(69).Text);
    }
}

TEST_F(TypingTest, TheLastPaymentDateCarriesPastAMonthEnd)
{
    Fld(7).Text = QStringLiteral("2");
    Open(3, 67, QString());
    // One month after 31 January is 31 February. February 2027 has 28 days, so the date runs on by
    // three days to 3 March instead of stopping at the month's end.
    Box().setPlainText(FormatDate(DateSerial(2027, 1, 31)));
    EXPECT_EQ(FormatDate(DateSerial(2027, 3, 3)), Fld(69).Text);
    Fld(7).Text = QStringLiteral("1");
    // A single payment adds no month, so the last date equals the first. The function is called
    // directly because setting the field's Text raises no change in the box.
    EXPECT_EQ(FormatDate(DateSerial(2027, 1, 31)), LastPaymentDateText());
}

TEST_F(TypingTest, StatisticsMonthsAreCappedAndSetTheEndMonth)
{
    Fld(20).Code = 6;
    Fld(73).Code = 11;
    Fld(74).Code = 2026;
    Open(3, 79, QStringLiteral("120"));
    // The 1 would make 1201, which is over the cap, so the field stays at 120.
    Type(QStringLiteral("1"));
    EXPECT_EQ(QStringLiteral("120"), Fld(79).Text);
    Open(3, 79, QString());
    Type(QStringLiteral("3"));
    // The start month counts as the first: three months from November 2026 are November, December
    // and January, so the end is month 1 of 2027.
    EXPECT_EQ(1, Fld(76).Code);
    EXPECT_EQ(2027, Fld(77).Code);
    EXPECT_EQ(QStringLiteral("2027"), Fld(77).Text);
}

TEST_F(TypingTest, NumberOfPaymentsShowsOrHidesThePaymentFields)
{
    Fld(20).Code = 5;
    Fld(61).Code = 1;
    Fld(67).Text = FormatDate(DateSerial(2027, 1, 31));
    Open(3, 7, QString());
    Type(QStringLiteral("3"));
    // Visible holds kTrue16 or 0, so shown is tested as "not 0" and not as 1.
    EXPECT_NE(0, Fld(9).Visible);
    EXPECT_NE(0, Fld(69).Visible);
    // Three payments put the last one two months after 31 January. March has 31 days, so nothing
    // is carried over here.
    EXPECT_EQ(FormatDate(DateSerial(2027, 3, 31)), Fld(69).Text);
    Open(3, 7, QString());
    Type(QStringLiteral("1"));
    EXPECT_EQ(0, Fld(9).Visible);
    EXPECT_EQ(0, Fld(69).Visible);
}

// Adds line cells on pages 1 and 2. Cells with the same LinkID make up one line, 900 for the
// category line and 901 for the person line, and a key typed in one cell has to update the others.
class LineTypingTest : public TypingTest {
protected:
    // A category line on page 1: amount 250, quantity 251, total 252 and its
    // category 253; a person line on page 2: amount 260 and share 261.
    void Lines()
    {
        Page(1).FirstField = 250;
        Page(1).LastField = 253;
        Page(1).Top = 30;
        // The line starts out consistent, 20 times 2 being 40. The total 252 and the share 261
        // carry no child kind and no column, unlike the amounts, which belong to column 4.
        Cell(250, 100, 1, ChildTableKind::CategoryLines, 4, 900, "20");
        Cell(251, 100, 2, ChildTableKind::CategoryLines, 5, 900, "2");
        Cell(252, 100, 3, 0, 0, 900, "40");
        Cell(253, 2, 0, ChildTableKind::CategoryLines, 3, 900, "").Code = 5;
        Page(2).FirstField = 260;
        Page(2).LastField = 261;
        Page(2).Top = 30;
        Cell(260, 100, 5, ChildTableKind::PersonLines, 4, 901, "");
        Cell(261, 100, 6, 0, 0, 901, "");
    }

    static DetailField& Cell(int i, quint8 kind, qint32 valueType, int childKind, int column, qint32 link,
                             const char* text)
    {
        DetailField& f = Fld(i);
        // The whole field is reset first, so nothing typed in an earlier case stays behind when
        // Lines runs again.
        f = DetailField{};
        f.Kind = kind;
        f.ValueType = valueType;
        f.ChildKind = quint8(childKind);
        f.Column = quint8(column);
        f.LinkID = link;
        f.Text = QLatin1String(text);
        f.Left = 40;
        f.Right = 200;
        f.Top = 20;
        f.Bottom = 44;
        f.Active = kTrue16;
        f.Visible = kTrue16;
        return f;
    }

    void OpenCell(int page, int index)
    {
        // The page must have the focus before the press. Unlike Open, this leaves the cell's own
        // kind, links and text as Lines set them.
        DetailState().DetailFocus[1] = qint16(page);
        SetScreen(3);
        DWin_FieldClick(index, 41, 60);
        QTextCursor end = Box().textCursor();
        end.movePosition(QTextCursor::End);
        Box().setTextCursor(end);
    }
};

TEST_F(LineTypingTest, AmountAndTotalOfACategoryLineMoveTheActionAmount)
{
    Lines();
    Fld(17).Text = QStringLiteral("100");
    Fld(7).Text = QStringLiteral("3");
    OpenCell(1, 250);
    // With everything selected, the typed 30 replaces the 20 instead of being added behind it.
    Box().selectAll();
    Type(QStringLiteral("30"));
    EXPECT_EQ(QStringLiteral("60"), Fld(252).Text);
    // The action amount moves by the change of the line total, not to the total itself: 60 less 40
    // is 20, so 100 becomes 120. Split over 3 payments, that makes a first payment of 40.
    EXPECT_EQ(QStringLiteral("120"), Fld(17).Text);
    EXPECT_EQ(QStringLiteral("120"), Fld(87).Text);
    EXPECT_EQ(FormatAmount(40), Fld(9).Text);
    EXPECT_EQ(1, RowCount(ChildTableKind::CategoryLines)) << "each keystroke writes the same work copy";

    OpenCell(1, 252);
    Box().selectAll();
    Type(QStringLiteral("90"));
    // Typing the total works backwards: 90 over a quantity of 2 gives an amount of 45, and the 30
    // added to the line takes the action from 120 to 150.
    EXPECT_EQ(QStringLiteral("45"), Fld(250).Text);
    EXPECT_EQ(QStringLiteral("150"), Fld(17).Text);
    EXPECT_EQ(FormatAmount(50), Fld(9).Text);
    EXPECT_EQ(1, RowCount(ChildTableKind::CategoryLines));

    // Without a quantity the line total leaves the amount alone.
    Fld(251).Text = QStringLiteral("0");
    // The 0 is typed behind the 90, and with a quantity of 0 there is nothing to divide by, so the
    // amount keeps its 45.
    OpenCell(1, 252);
    Type(QStringLiteral("0"));
    EXPECT_EQ(QStringLiteral("45"), Fld(250).Text);
}

TEST_F(LineTypingTest, APersonsShareFollowsItsAmount)
{
    struct Case {
        const char* action;
        const char* amount;
        const char* share;
    };
    // Shares are whole percentages kept from 0 to 100: 250 of 200 would be 125 and stops at 100,
    // and -5 gives 0. An action of 0 gives 100 without a division. Halves go to the even number,
    // so 12.5 becomes 12 and 13.5 becomes 14.
    const Case cases[] = {
        {"200", "250", "100"}, {"200", "-5", "0"}, {"0", "7", "100"}, {"200", "25", "12"}, {"200", "27", "14"},
    };
    for (const Case& c : cases) {
        Lines();
        Fld(17).Text = QLatin1String(c.action);
        OpenCell(2, 260);
        Type(QLatin1String(c.amount));
        EXPECT_EQ(QLatin1String(c.share), Fld(261).Text) << c.amount << " of " << c.action;
    }

    Lines();
    Fld(17).Text = QStringLiteral("80");
    OpenCell(2, 261);
    Type(QStringLiteral("25"));
    // The other way round, a share of 25 percent of 80 sets the amount to 20.
    EXPECT_EQ(QStringLiteral("20"), Fld(260).Text);
}

TEST_F(LineTypingTest, OneKeystrokeWritesItsLineOnce)
{
    Lines();
    Fld(17).Text = QStringLiteral("200");
    OpenCell(2, 260);
    Type(QStringLiteral("5"));
    // The first key adds the row and the second has to find and rewrite it; a second insert would
    // show here as a count of 2.
    EXPECT_EQ(1, RowCount(ChildTableKind::PersonLines));
    Type(QStringLiteral("0"));
    EXPECT_EQ(1, RowCount(ChildTableKind::PersonLines));
    db::Handle h = 0;
    ASSERT_TRUE(OpenChildTable(ChildTableKind::PersonLines, h));
    ASSERT_TRUE(db::MoveFirst(h));
    // Column 4 is the amount's column in the table. Starting from 0 means that a read which
    // delivers nothing cannot pass for the expected 50.
    double amount = 0;
    db::GetNumberField(h, 4, amount);
    db::CloseDatabase(h);
    EXPECT_EQ(50, amount);
}

TEST(FirstPaymentAmount, WholeCentsTheFirstTakesTheRemainder)
{
    struct Case {
        double amount;
        int n;
        double first;
    };
    // The split works the same for negative amounts, so -100 over 3 starts with -33.34. One
    // payment takes the whole amount, and 0.01 over 2 puts the only cent into the first.
    const Case cases[] = {{100, 3, 33.34}, {-100, 3, -33.34}, {8.20, 2, 4.10}, {0.05, 3, 0.03}, {10, 1, 10}, {0.01, 2, 0.01}};
    for (const Case& c : cases) {
        // Cents such as 33.34 have no exact binary form, so the comparison allows the last few
        // bits to differ.
        EXPECT_DOUBLE_EQ(c.first, FirstPaymentAmount(c.amount, c.n)) << c.amount << " / " << c.n;
    }
}

}  // namespace
