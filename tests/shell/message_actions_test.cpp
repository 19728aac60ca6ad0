// The answers of the message panel, end to end: each question opened as its
// asker opens it, answered by a click on the first button, the second button
// or the close box of the popup canvas; what each answer does, which
// settings a ticked box stores, and the deletion of an account's actions.
#include "program_fixture.h"
#include "table_test_support.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/ui_state.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QTest>

namespace db = AFCoreDatabase;

namespace {

// The three places a tester can click to answer a panel. Answer() turns a value into a click
// point, and the table tests use the same value to pick which expected column applies.
enum class Reply { First, Second, CloseBox };

const char* Name(Reply a)
{
    return a == Reply::First ? "first" : (a == Reply::Second ? "second" : "close box");
}

}  // namespace

// Shared steps for answering a question with real mouse clicks. Ask() stores the code and opens
// the panel, and Answer() clicks where the panel's state says its buttons are, so Ask() has to
// come first. The effects are then read from the recorded shell calls, the stored settings or the
// tables.
class AnswerTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        // Ask() asserts that opening a question turns the bar off, and the tests expect an answer
        // to turn it on again, so it has to start on.
        ListPage().BottomBarActive = true;
    }

    OVCanvas& Canvas() { return *Window().AboutCanvas; }

    // The default of 4 gives a panel with two buttons, and a box of 1 adds the check box. The
    // assertions leave this helper only, so a test goes on after a failed opening.
    void Ask(const QString& action, quint8 box = 0, qint32 buttons = 4)
    {
        // The code is not an argument of MyMsgGBox. It has to be in the panel's state for the
        // answer to find it.
        MessagePanel().PendingMsgAction = action;
        // The title is passed as a variable because the call may fill in a default for an empty
        // one.
        QString title;
        MyMsgGBox(QStringLiteral("Question"), buttons, title, box);
        ASSERT_TRUE(!Canvas().isHidden());
        ASSERT_FALSE(ListPage().BottomBarActive);
    }

    void Click(int x, int y) { QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(x, y)); }

    // Reads the button places at the moment of the click, so after a second question has opened it
    // aims at that question's buttons.
    void Answer(Reply a)
    {
        const MessagePanelState& p = MessagePanel();
        const int buttonY = p.MsgButtonTop + p.MsgButtonHeight / 2;
        switch (a) {
        case Reply::First:
            // A button is 50 pixels wide, so 25 from its left edge is the middle: a first button
            // at 44 is clicked at 69.
            Click(p.MsgButton1Left + 25, buttonY);
            break;
        case Reply::Second:
            Click(p.MsgButton2Left + 25, buttonY);
            break;
        case Reply::CloseBox:
            // The close box sits at the right end of the title strip, so on a panel 200 wide the
            // click lands at x 190. This holds for the left-to-right layout; right to left, the
            // box is at the left edge.
            Click(Canvas().width() - 10, FoundationUi().EditRowHeight / 2);
            break;
        }
    }

    void TickBox()
    {
        // The click toggles the box, so the state is forced to unticked first; a question that
        // opens ticked would otherwise end up unticked.
        MessagePanel().DontAskTicked = false;
        // The check box has the row just above the buttons, RowMetrics[0] high. Half that height
        // above the button top is its middle.
        Click(6, MessagePanel().MsgButtonTop - LayoutMetrics().RowMetrics[0] / 2);
        ASSERT_TRUE(MessagePanel().DontAskTicked);
    }

    static qint32 Stored(qint32 defId)
    {
        // No test expects -1, so a read that leaves the variable untouched cannot pass for a
        // stored value.
        qint32 value = -1;
        ReadDefaultLng(defId, value);
        return value;
    }
};

// Every code, every cell: the calls into the other subsystems the answer
// makes, on the screen the question belongs to.
TEST_F(AnswerTest, EveryCodeAnswersItsCellsAndEndsThePanelFirst)
{
    // Each row gives a code, the screen it is answered on and the calls expected from each reply,
    // in order. The screen matters: "SA" splits the action on screen 9 and calls nothing on screen
    // 3. The close box is not always the second button either: for "SA" on screen 9 the second
    // button opens the detail window and the close box does nothing.
    const struct {
        const char* code;
        qint32 screen;
        QStringList first;
        QStringList second;
        QStringList closeBox;
    } cases[] = {
        {"D", 3, {"DeleteRecord"}, {"CancelDeleteRecord"}, {"CancelDeleteRecord"}},
        {"DPA", 9, {"DeletePaymentAction"}, {}, {}},
        {"RS", 9, {"FixPaymentsRow(7)"}, {}, {}},
        {"S", 4, {"ResortCategoriesByName"}, {"NeverSortCategories"}, {"NeverSortCategories"}},
        // Either answer goes on to the sort, here by setting 40's default.
        {"BS", 4, {"ResortCategoriesByName"}, {"ResortCategoriesByName"}, {"ResortCategoriesByName"}},
        {"RP", 3, {"SaveDetailedRecord"}, {}, {}},
        {"@", 3, {"SchedulerRun"}, {}, {}},
        {"SA", 9, {"SplitRecurringAction", "OpenDetailWindow"}, {"OpenDetailWindow"}, {}},
        {"SA2", 9, {"SplitRecurringAction", "ReloadSelectedRecord", "OpenPaymentAction"}, {"OpenPaymentAction"}, {}},
        {"SA", 3, {}, {}, {}},
        {"SA2", 3, {}, {}, {}},
        {"DFA", 20, {"DeleteCategorySet"}, {}, {}},
        // Recalculating an empty data set calls nothing above the engine.
        {"RAP", 3, {}, {}, {}},
        {"UT", 3, {}, {}, {}},
        {"ML", 3, {}, {}, {}},
        {"", 3, {}, {}, {}},
        {"ZZ", 3, {}, {}, {}},
    };
    for (const auto& c : cases) {
        for (const Reply a : {Reply::First, Reply::Second, Reply::CloseBox}) {
            SCOPED_TRACE(std::string(c.code) + " " + Name(a) + " on screen " + std::to_string(c.screen));
            Shell().CurrentScreenType = c.screen;
            // The row number comes back in the expected call "FixPaymentsRow(7)", which shows that
            // the answer passes on the row stored with the question.
            MessagePanel().ConfirmRow = 7;
            Ask(QString::fromLatin1(c.code));
            // Cleared after the question is open, so that calls made while opening it are not
            // counted as the answer's.
            PlaceholderShellCalls().clear();
            // An answer that opens another panel finds the bar restored.
            bool barOnWhenAnswered = false;
            // Set anew in each pass because it captures that pass's local flag by reference. It
            // takes the place of the recording stub, so it has to add its own name to the call
            // list.
            ShellServices().DeleteCategorySet = [&] {
                barOnWhenAnswered = ListPage().BottomBarActive;
                PlaceholderShellCalls() << QStringLiteral("DeleteCategorySet");
            };
            Answer(a);
            const QStringList& expected = a == Reply::First ? c.first : (a == Reply::Second ? c.second : c.closeBox);
            QStringList calls = PlaceholderShellCalls();
            // The close box on a page of the step dialog also redraws the step arrows. That redraw
            // is not in the table, so it is dropped before the lists are compared.
            calls.removeAll(QStringLiteral("DrawWizardStepArrows"));
            EXPECT_EQ(calls, expected);
            EXPECT_TRUE(Canvas().isHidden());
            EXPECT_TRUE(ListPage().BottomBarActive);
            // The flag is set just by the replaced service, so it means something only where that
            // service is expected: the first button of "DFA".
            if (!expected.isEmpty() && expected.front() == QLatin1String("DeleteCategorySet")) {
                EXPECT_TRUE(barOnWhenAnswered);
            }
            // The code stays after the answer.
            EXPECT_EQ(MessagePanel().PendingMsgAction, QString::fromLatin1(c.code));
        }
    }
}

TEST_F(AnswerTest, EraseQuestionsEraseNothingFromTheSecondButtonOrTheCloseBox)
{
    for (const char* code : {"EA", "EAF"}) {
        for (const Reply a : {Reply::Second, Reply::CloseBox}) {
            SCOPED_TRACE(std::string(code) + " " + Name(a));
            Ask(QString::fromLatin1(code));
            PlaceholderShellCalls().clear();
            Answer(a);
            EXPECT_TRUE(PlaceholderShellCalls().isEmpty());
            EXPECT_TRUE(Canvas().isHidden());
        }
    }
}

TEST_F(AnswerTest, AnAnswerMayOpenTheNextQuestion)
{
    // The service opens a new question from inside the answer to the first one. This works only if
    // the first panel is closed before the service is called; closing it afterwards would hide the
    // new question.
    ShellServices().DeleteRecord = [] {
        MessagePanel().PendingMsgAction = QStringLiteral("S");
        QString title;
        MyMsgGBox(QStringLiteral("Sort them?"), 4, title, 1);
    };
    Shell().CurrentScreenType = 3;
    Ask(QStringLiteral("D"), 1);
    Answer(Reply::First);
    // The visible canvas is now the second question's, which has turned the bar off again.
    EXPECT_FALSE(Canvas().isHidden());
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("S"));
    EXPECT_FALSE(ListPage().BottomBarActive);
    Answer(Reply::Second);
    EXPECT_TRUE(ListPage().BottomBarActive);
}

TEST_F(AnswerTest, ATickedBoxStoresItsSettingOnlyThroughTheFirstButton)
{
    // "RS" appears twice because ConfirmBalanceRow chooses the setting it stores: 10 without it,
    // 11 with it.
    const struct {
        const char* code;
        bool balanceRow;
        qint32 defId;
        qint32 after;  // what the first button with the box ticked stores
    } cases[] = {
        {"D", false, 9, 2}, {"DPA", false, 9, 2}, {"RS", false, 10, 2}, {"RS", true, 11, 2},
        {"S", false, 40, 1},
    };
    for (const auto& c : cases) {
        // The first button comes last so that its stored value is what remains. The "DPA" row
        // leaves setting 9 at 2, and the later rows do not touch it, which the ConfirmDelete check
        // after the loops relies on.
        for (const Reply a : {Reply::Second, Reply::CloseBox, Reply::First}) {
            SCOPED_TRACE(std::string(c.code) + " " + Name(a));
            // The start value differs from what a ticked answer stores: 1 before a 2, or for
            // setting 40, 0 before a 1 or a 2. An unchanged value therefore means that nothing was
            // written.
            SaveDefault(c.defId, c.defId == 40 ? 0 : 1);
            MessagePanel().ConfirmBalanceRow = c.balanceRow;
            Ask(QString::fromLatin1(c.code), 1);
            TickBox();
            Answer(a);
            if (a == Reply::First) {
                EXPECT_EQ(Stored(c.defId), c.after);
            } else if (c.defId == 40) {
                EXPECT_EQ(Stored(c.defId), 2);  // the never-sort answer reads the box
            } else {
                EXPECT_EQ(Stored(c.defId), 1);
            }
        }
    }
    // Deleting is no longer confirmed; unticked, nothing is stored.
    EXPECT_FALSE(Settings().ConfirmDelete);
    // Puts the confirmation back on, so the unticked answer below has a value to leave alone.
    SaveDefault(9, 1);
    Ask(QStringLiteral("D"), 1);
    Answer(Reply::First);
    EXPECT_EQ(Stored(9), 1);
    EXPECT_TRUE(Settings().ConfirmDelete);
}

TEST_F(AnswerTest, AUsageTipIsMarkedSeenOnlyByItsButtonWithTheBoxTicked)
{
    SaveDefault(92, 0);
    // Tips are counted from 1 and marked as bits from 0, so tip 3 is bit 2 and the mask becomes 1
    // << 2 = 4.
    MessagePanel().UsageTipNumber = 3;
    // A usage tip opens with its box already ticked, so no TickBox() is needed before this answer,
    // and the single click in the next part unticks it. The code 256 gives the panel one button.
    Ask(QStringLiteral("UT"), 1, 256);
    Answer(Reply::CloseBox);  // the box is not honoured
    EXPECT_EQ(Stored(92), 0);

    Ask(QStringLiteral("UT"), 1, 256);
    Click(6, MessagePanel().MsgButtonTop - LayoutMetrics().RowMetrics[0] / 2);  // untick
    Answer(Reply::First);
    EXPECT_EQ(Stored(92), 0);

    Ask(QStringLiteral("UT"), 1, 256);
    Answer(Reply::First);
    // Both the stored setting and the mask in memory have to carry the bit.
    EXPECT_EQ(Stored(92), 1 << 2);
    EXPECT_EQ(Settings().UsageTipMask, 1 << 2);
}

TEST_F(AnswerTest, ANoToTheSyncQuestionStoresTheWholeDayItIs)
{
    // In the afternoon: the day is today's, not the next.
    SetClockForTest(QDateTime(QDate(2026, 12, 14), QTime(15, 30)));
    Ask(QStringLiteral("@"));
    Answer(Reply::Second);
    EXPECT_EQ(Stored(98), qint32(DateSerial(2026, 12, 14)));
    // The time of the refusal is kept in memory with its hour, unlike the whole day in setting 98.
    // The confirmed time still has its "no date" value because nobody has said yes yet.
    EXPECT_DOUBLE_EQ(MessageAnswers().SyncDeclinedTime, NowSerial());
    EXPECT_EQ(MessageAnswers().SyncConfirmedTime, NoBalanceDate);

    // One minute before midnight is the far end of the same rule. The close box counts as a no
    // here and moves the stored day on to the 15th.
    SetClockForTest(QDateTime(QDate(2026, 12, 15), QTime(23, 59)));
    Ask(QStringLiteral("@"));
    Answer(Reply::CloseBox);
    EXPECT_EQ(Stored(98), qint32(DateSerial(2026, 12, 15)));

    Ask(QStringLiteral("@"));
    Answer(Reply::First);
    EXPECT_DOUBLE_EQ(MessageAnswers().SyncConfirmedTime, NowSerial());
}

TEST_F(AnswerTest, TheMenuEncodingQuestionSwitchesOnlyOnTheSecondButton)
{
    // Setting 67 goes between 2 and 1. The first button leaves the 2 alone, the second button
    // turns it into 1, and the close box further down switches as well, turning the 1 back into 2.
    SaveDefault(67, 2);
    Ask(QStringLiteral("ML"));
    Answer(Reply::First);
    EXPECT_EQ(Stored(67), 2);
    Ask(QStringLiteral("ML"));
    Answer(Reply::Second);
    EXPECT_EQ(Stored(67), 1);
    Shell().CurrentScreenType = ShellScreen::Options;
    Ask(QStringLiteral("ML"));
    // Cleared after the question is open, so the log holds just the navigation caused by the
    // answer.
    Shell().NavigationLog.clear();
    Answer(Reply::CloseBox);
    EXPECT_EQ(Stored(67), 2);
    EXPECT_EQ(Settings().MenuHebrewEncoding, 2);
    // The Options screen is shown again through its menu handler.
    EXPECT_EQ(Shell().NavigationLog, QStringLiteral("I10"));
}

// The overwrite question of the export's file page: Yes only goes on, and an
// existing database stays until the export's close replaces it.
TEST_F(AnswerTest, TheExportQuestionGoesOnOnlyFromTheFilePageOfTheExportDialog)
{
    const QString file = TempPath() + QStringLiteral("/export.sqlite");
    // The first row has the right screen, kind and page together. Each of the others changes one
    // of the three, so each condition is shown to be needed by itself.
    const struct {
        qint32 screen;
        int kind;
        int page;
        bool goesOn;
    } cases[] = {{20, 3, 7, true}, {20, 3, 6, false}, {20, 2, 7, false}, {3, 3, 7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // Written afresh in every pass, and closed before the question is asked so that the bytes
        // are on disk by then.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("old database");
        out.close();
        Shell().CurrentScreenType = c.screen;
        WizardState().Kind = c.kind;
        WizardState().Page = c.page;
        // The stub records the direction as a number, so a step forward reads "ShowWizardStep(1)".
        ShellServices().ShowWizardStep = [](bool forward, bool) {
            PlaceholderShellCalls() << QStringLiteral("ShowWizardStep(%1)").arg(forward);
        };
        PlaceholderShellCalls().clear();
        Ask(QStringLiteral("FE"));
        Answer(Reply::First);
        // Looks for the one call instead of comparing the whole list, so other calls, such as a
        // redraw of the arrows, do not matter.
        EXPECT_EQ(PlaceholderShellCalls().contains(QStringLiteral("ShowWizardStep(1)")), c.goesOn);
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old database"));
    }
}

// "DA" on a card paid off from a bank account: every action of the card goes
// with its lines, its schedule is taken back (the bank's billing records
// become free), each deletion is logged for the sync peers, and the card's
// payments and balances tables are deleted.
class DeleteAccountActionsTest : public AnswerTest {
protected:
    // The card is paid off from the bank account. The third account has no link to either and
    // shows that the deletion stays within the card.
    static constexpr qint32 kCard = 11;
    static constexpr qint32 kBank = 12;
    static constexpr qint32 kOther = 13;

    void SetUp() override
    {
        AnswerTest::SetUp();
        ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
        AddRecord(DataStore().AccountsHandle, Account(kCard, 1, kBank));
        AddRecord(DataStore().AccountsHandle, Account(kBank, 2, 0));
        AddRecord(DataStore().AccountsHandle, Account(kOther, 2, 0));
        CloseAccountsDatabase();
        // Each account has payments and balances tables of its own. They have to exist before
        // AddAction() builds a schedule into them.
        for (qint32 id : {kCard, kBank, kOther}) {
            CreateAccountTables(id);
        }
    }

    template <typename R>
    static void AddRecord(db::Handle h, const R& record)
    {
        // A handle of 0 means the table did not open. The new record takes its fields between
        // AddNew and UpdateRecord, and the update stores it.
        ASSERT_NE(h, 0);
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, record));
        ASSERT_TRUE(db::UpdateRecord(h));
    }

    static AccountRecord Account(qint32 id, quint8 type, qint32 payer)
    {
        AccountRecord a;
        a.AccountID = id;
        a.AccountTypeID = type;
        a.CurrencyID = Settings().HomeCurrencyID;
        a.CreditCardBalanceAccountID = payer;
        // A payer of 0 means the account is not paid off from another one, so the flag is set for
        // the card alone.
        a.Payoff = payer != 0 ? 1 : 0;
        a.BalanceDay = 10;
        a.Name = QStringLiteral("Account %1").arg(id);
        return a;
    }

    // A monthly action of three payments with two category lines and a person.
    void AddAction(qint32 id, qint32 account)
    {
        ActionRecord a;
        a.ActionID = id;
        // The offset keeps the two numbers apart: action 101 has GID 5101, so the log check would
        // notice them swapped.
        a.GID = 5000 + id;
        a.AccountID = account;
        // Has to agree with the type given to the account in SetUp(): 1 for the card, 2 for the
        // others.
        a.AccountTypeID = account == kCard ? 1 : 2;
        a.SpecialID = 2;
        a.ActionTime = DateSerial(2026, 1, 5);
        // Monthly from 5 January to 5 March gives payments in January, February and March, the
        // three that the counts below rely on.
        a.ActionEndTime = DateSerial(2026, 3, 5);
        a.FirstPaymentDate = a.ActionTime;
        a.PayDay = 10;
        a.Amount = -100;
        a.FirstPayment = -100;
        a.NumPayments = 1;
        a.CurrencyID = Settings().HomeCurrencyID;
        a.Description = QStringLiteral("action %1").arg(id);
        ASSERT_TRUE(OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::NormalSet));
        AddRecord(DataStore().ActionsHandle, a);
        CloseActionsDatabase();
        ASSERT_TRUE(OpenActionCategoriesDatabase(OpenModeReadWrite, TransactionSetSelector::NormalSet));
        // Two lines of -50 add up to the action's -100.
        for (qint16 order : {1, 2}) {
            ActionCategoryRecord line;
            line.ActionID = id;
            line.Order = order;
            line.CategoryID = 1;
            line.Amount = -50;
            AddRecord(DataStore().ActionCategoriesHandle, line);
        }
        CloseActionCategoriesDatabase();
        ASSERT_TRUE(OpenActionPersonsDatabase(OpenModeReadWrite, TransactionSetSelector::NormalSet));
        ActionPersonRecord person;
        person.ActionID = id;
        person.PersonID = 1;
        AddRecord(DataStore().ActionPersonsHandle, person);
        CloseActionPersonsDatabase();
        // Builds the payments from the record just stored. Adding the action and its lines does
        // not by itself give the accounts a schedule to count.
        RebuildActionPayments(a, false);
    }

    // The payments records that readers see (not free), of one ActionID
    // when given; -1 when the table is missing.
    static int OpenPayments(qint32 account, qint32 actionId = 0)
    {
        const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        if (h == 0) {
            return -1;
        }
        int n = 0;
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            PaymentRecord p;
            ReadRecordInto(h, p);
            // A freed record stays in the table, so it has to be skipped here. In the bank's table
            // the billing records carry the card's account number as their ActionID, which is why
            // the tests ask for OpenPayments(kBank, kCard).
            if (!IsFreeStatus(p.PaymentInfo) && (actionId == 0 || p.ActionID == actionId)) {
                ++n;
            }
        }
        db::CloseDatabase(h);
        return n;
    }
};

TEST_F(DeleteAccountActionsTest, TheCardsActionsGoWithTheirScheduleAndAreLogged)
{
    AddAction(101, kCard);
    // Stored between the card's two actions, so the deletion has to pass over a record that it
    // must keep.
    AddAction(102, kOther);
    AddAction(103, kCard);
    // Before: three payments per card action, the bank charged once a month.
    ASSERT_EQ(OpenPayments(kCard), 3 * 2 + 3);  // payments and the billing records toward the bank
    // The bank is charged once a month for the card as a whole, so two actions over three months
    // give 3 records, not 6.
    ASSERT_EQ(OpenPayments(kBank, kCard), 3);
    ASSERT_EQ(OpenPayments(kOther), 3);
    // The counts are compared as differences, so records that the tables already hold do not
    // matter.
    const int actions = table_test::RecordCountOf(TableNumber::Actions);
    const int lines = table_test::RecordCountOf(TableNumber::ActionCategories);
    const int persons = table_test::RecordCountOf(TableNumber::ActionPersons);
    const int logged = table_test::RecordCountOf(TableNumber::DelRec);
    const db::Handle bankBefore = OpenPaymentsDatabase(kBank, OpenModeRead);
    // RecordCount includes freed records, unlike OpenPayments(). The pair shows afterwards that
    // the billing records were freed in place: none is open, yet the total is the same.
    const int bankRecords = db::RecordCount(bankBefore);
    db::CloseDatabase(bankBefore);

    MessagePanel().DeletedAccountID = kCard;
    Ask(QStringLiteral("DA"));
    Answer(Reply::First);

    // Two actions go, each with two category lines and one person: 2, 4 and 2 records fewer. The
    // log grows by 2, so the lines and persons get no entries of their own.
    EXPECT_EQ(table_test::RecordCountOf(TableNumber::Actions), actions - 2);
    EXPECT_EQ(table_test::RecordCountOf(TableNumber::ActionCategories), lines - 4);
    EXPECT_EQ(table_test::RecordCountOf(TableNumber::ActionPersons), persons - 2);
    EXPECT_EQ(table_test::RecordCountOf(TableNumber::DelRec), logged + 2);
    // The card's tables are gone; the bank no longer pays for it.
    EXPECT_FALSE(QFile::exists(TablePath(PaymentsTableFileName(kCard)) + QStringLiteral(".pdb")));
    EXPECT_FALSE(QFile::exists(TablePath(BalancesTableFileName(kCard)) + QStringLiteral(".pdb")));
    EXPECT_TRUE(QFile::exists(TablePath(PaymentsTableFileName(kOther)) + QStringLiteral(".pdb")));
    EXPECT_EQ(OpenPayments(kBank, kCard), 0);
    const db::Handle bank = OpenPaymentsDatabase(kBank, OpenModeRead);
    EXPECT_EQ(db::RecordCount(bank), bankRecords);  // freed for reuse, not removed
    db::CloseDatabase(bank);
    // The other account keeps its action and schedule.
    EXPECT_EQ(OpenPayments(kOther), 3);

    // The log names each action by its GID and ActionID.
    db::Handle log = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::DelRec, log, OpenModeRead));
    QList<QPair<int, int>> entries;
    for (bool on = db::MoveFirst(log); on; on = db::MoveNext(log)) {
        DelRecEntry e;
        ReadRecordInto(log, e);
        // The log can name records of other tables too, so only the entries for actions are
        // collected.
        if (e.TableID == TableNumber::Actions) {
            entries << qMakePair(int(e.TGID), int(e.TUID));
        }
    }
    db::CloseDatabase(log);
    // The list is in table order and has no entry for 102, the action of the other account.
    EXPECT_EQ(entries, (QList<QPair<int, int>>{{5101, 101}, {5103, 103}}));
}

TEST_F(DeleteAccountActionsTest, NoAccountNamedDeletesNothing)
{
    AddAction(101, kCard);
    const int actions = table_test::RecordCountOf(TableNumber::Actions);
    // Starts as true so that the false below can only come from the call.
    bool ok = true;
    // Called directly, without the panel. Account 0 names no account, and the call has to refuse
    // instead of matching anything.
    DeleteActionsOfAccount(0, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(table_test::RecordCountOf(TableNumber::Actions), actions);
    EXPECT_EQ(OpenPayments(kBank, kCard), 3);
}

TEST_F(DeleteAccountActionsTest, TheSecondButtonAndTheCloseBoxKeepTheActions)
{
    AddAction(101, kCard);
    const int actions = table_test::RecordCountOf(TableNumber::Actions);
    // The account is named just as for a real deletion, so nothing but the reply keeps the
    // actions.
    MessagePanel().DeletedAccountID = kCard;
    // Both replies run on the same action, so the second pass also relies on the first having left
    // everything in place.
    for (const Reply a : {Reply::Second, Reply::CloseBox}) {
        Ask(QStringLiteral("DA"));
        Answer(a);
        EXPECT_EQ(table_test::RecordCountOf(TableNumber::Actions), actions);
        EXPECT_EQ(OpenPayments(kBank, kCard), 3);
    }
}
