// The action-payments and split-date wizards on the running program: the
// action's payments listed, a new one added, one opened or deleted (a
// card's billing record following it, a payment changed in between left
// alone), and a repeating action split at a typed or picked date; then the
// whole road from the list screen's filter popup and row menu.
#include "action_wizards_support.h"

#include "wizards/payments_wizards.h"

#include "detail/detail_state.h"
#include "detail/list_item_chosen.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/ui_state.h"
#include "language/list_helpers.h"
#include "lookups/lookups_state.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"

#include <algorithm>

using namespace action_wizards;

namespace {

// Drives both wizards through the running window and checks the rows shown, the wizard state and
// the stored records. The starters put an action into the shared ScreenRecordBuffer before they
// open a wizard, and the tests then press rows and Next and read the payments back with
// PaymentDates. Kind 10 lists the payments on page 1, offers to open or delete the chosen one on
// page 2 and asks for confirmation on page 3. Kind 9 takes a date on page 1 and splits on the way
// to page 2, where the outcome shows.
class PaymentsWizardsTest : public ActionWizardTest {
protected:
    void SetUp() override
    {
        ActionWizardTest::SetUp();
        Show(ScreenType::Actions);
    }

    // Three instalments on the card: 10 October, November and December.
    static ActionRecord CardInstalments()
    {
        // The action is dated the 5th, while its charges fall on the 10th. With -300 in three
        // payments and -100 as the first, the other two carry -100 each.
        ActionRecord a = Single(kCard, D(2026, 10, 5), -300, QStringLiteral("sofa"));
        a.FirstPayment = -100;
        a.NumPayments = 3;
        // The tests look payments up by ActionID, so they need the record that Store returns and
        // not the local one.
        return Store(a);
    }

    // A failed ASSERT here ends only this helper, and the calling test runs on.
    void StartPayments(const ActionRecord& a)
    {
        Lookups().ScreenRecordBuffer.Action = a;
        ShellServices().StartActionPaymentsWizard();
        Settle();
        ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
        ASSERT_EQ(WizardState().Kind, 10);
    }

    // The arguments after the kind are its page count, 2, and its first page, 1. The common start
    // has to run before the kind is started.
    void StartSplit(const ActionRecord& a)
    {
        Lookups().ScreenRecordBuffer.Action = a;
        ShellServices().PrepareWizardStart();
        ShellServices().StartWizardKind(9, 2, 1);
        Settle();
        ASSERT_EQ(WizardState().Kind, 9);
    }

    // The account's open payments of the action, by date.
    static std::vector<double> PaymentDates(qint32 account, qint32 actionId)
    {
        // Element 0 of a view is the action's number and element 1 its date. In the bank account a
        // card's billing record holds the card's account there, so PaymentDates(kBank, kCard)
        // gives the billings. Nothing is sorted here: the order is that of ReadPaymentViews.
        std::vector<double> dates;
        for (const save_test::PaymentView& p : save_test::ReadPaymentViews(account)) {
            if (std::get<0>(p) == actionId) {
                dates.push_back(std::get<1>(p));
            }
        }
        return dates;
    }

    // A date in the user's order, as typed.
    static QString Typed(int y, int m, int d)
    {
        // Built from separate parts and not from a date value, so that days which do not exist,
        // such as 31 April, can be written too.
        QString year = QString::number(y);
        return FormatDateParts(year, QString::number(m), QString::number(d), false);
    }

};

TEST_F(PaymentsWizardsTest, ThePaymentsPageListsTheActionsPaymentsAndNeedsOne)
{
    const ActionRecord single = Store(Single(kBank, D(2026, 11, 3), -40, QStringLiteral("shoes")));
    StartPayments(single);
    // The two rows are the one for a new payment and the payment itself.
    ASSERT_EQ(RowsOf(0).size(), 2U) << "one payment: no total row";
    EXPECT_EQ(RowsOf(0)[0], (std::pair{GetResourceText(100, 109), qint32(1)}));
    EXPECT_TRUE(RowsOf(0)[1].first.startsWith(FormatDate(D(2026, 11, 3)) + QLatin1Char(',')));
    EXPECT_EQ(Window().PopupListCode, 9000);
    EXPECT_EQ(ListPage().PaymentsAccount, kBank);
    CloseBox();

    const ActionRecord card = CardInstalments();
    StartPayments(card);
    const Rows rows = RowsOf(0);
    // Five rows: the new-payment row, three payments and the total. Payment i therefore stands in
    // row i + 1, so i = 2 checks row 3 against 10 December.
    ASSERT_EQ(rows.size(), 5U);
    EXPECT_EQ(rows[0], (std::pair{GetResourceText(100, 109), qint32(1)}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(rows[std::size_t(i + 1)].first.startsWith(FormatDate(D(2026, 10 + i, 10)) + QLatin1Char(',')));
    }
    // The total row has the id -1, which is how it is pressed further down.
    EXPECT_EQ(rows[4].second, -1);
    SaveWindowPicture(QStringLiteral("payments_wizard_list.png"));

    // No row, then the total row: the page stays and says why.
    EXPECT_EQ(FindFirstSelectedRow(LS(0)), -1);
    Next();
    ExpectMessage(GetResourceText(61, 76));
    PressId(0, -1);
    Next();
    ExpectMessage(GetResourceText(61, 76));
    EXPECT_EQ(WizardState().Page, 1);
    // The first page offers no Back, and a Back sent all the same must leave the page where it is.
    EXPECT_FALSE(WizardState().BackShown);
    Back();
    EXPECT_EQ(WizardState().Page, 1);
}

TEST_F(PaymentsWizardsTest, TheNewPaymentRowAndTheEditRowOpenTheDetailWindowOnPayments)
{
    const ActionRecord card = CardInstalments();
    StartPayments(card);
    // List positions count from 0, and position 0 is the row for a new payment.
    PressWizardListRow(Window(), 0, 0);
    Settle();
    Next();
    EXPECT_FALSE(WizardState().FrameShown);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    EXPECT_EQ(ListPage().ReturnScreen, ScreenType::Actions);
    // Mode 2 goes with a new payment; the existing payment opened below gives mode 1.
    EXPECT_EQ(DetailState().DetailMode, 2);
    EXPECT_EQ(Lookups().ScreenRecordBuffer.Payment.ActionID, card.ActionID);
    ShellServices().CancelDetailedWindow();
    Settle();

    // The detail window left the program on the Payments screen, so the second round has to go
    // back to Actions first.
    Show(ScreenType::Actions);
    StartPayments(card);
    // Position 2 is the November payment, after the new-payment row and October.
    PressWizardListRow(Window(), 0, 2);
    Settle();
    Next();
    ASSERT_EQ(WizardState().Page, 2);
    EXPECT_EQ(RowsOf(0), (Rows{{GetResourceText(255, 14), 1}, {GetResourceText(255, 2), 2}}));
    // Opening is preselected, so a plain Next opens the payment and deletion takes a deliberate
    // choice.
    EXPECT_EQ(FindFirstSelectedRow(LS(0)), 0);
    SaveWindowPicture(QStringLiteral("payments_wizard_payment.png"));
    Next();
    EXPECT_FALSE(WizardState().FrameShown);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    EXPECT_EQ(ListPage().ReturnScreen, ScreenType::Actions);
    EXPECT_EQ(DetailState().DetailMode, 1);
    EXPECT_EQ(double(Lookups().ScreenRecordBuffer.Payment.PaymentTime), D(2026, 11, 10));
    EXPECT_EQ(Lookups().ScreenRecordBuffer.Payment.ActionID, card.ActionID);
}

TEST_F(PaymentsWizardsTest, ACardPaymentDeletedTakesItsBillingRecordAlong)
{
    const ActionRecord card = CardInstalments();
    // Reads the account afresh at each call, so the same lambda serves before and after the
    // deletion.
    const auto billings = [] { return PaymentDates(kBank, kCard).size(); };
    ASSERT_EQ(billings(), 3U);
    StartPayments(card);
    PressWizardListRow(Window(), 0, 2);
    Settle();
    Next();
    PressId(0, 2);
    Next();
    ASSERT_EQ(WizardState().Page, 3);
    EXPECT_EQ(RowsOf(0), (Rows{{GetResourceText(188, 1), 1}, {GetResourceText(188, 2), 2}}));
    // "No" is preselected, so pressing Next without a choice deletes nothing.
    EXPECT_EQ(FindFirstSelectedRow(LS(0)), 1);
    SaveWindowPicture(QStringLiteral("payments_wizard_delete.png"));

    // No: the question again, nothing deleted; Back: the payment's page.
    Next();
    EXPECT_EQ(WizardState().Page, 3);
    EXPECT_EQ(PaymentDates(kCard, card.ActionID).size(), 3U);
    Back();
    EXPECT_EQ(WizardState().Page, 2);
    PressId(0, 2);
    Next();
    PressId(0, 1);
    Next();

    EXPECT_EQ(WizardState().Page, 1);
    EXPECT_EQ(PaymentDates(kCard, card.ActionID), (std::vector<double>{D(2026, 10, 10), D(2026, 12, 10)}));
    EXPECT_EQ(billings(), 2U) << "the bank keeps no charge for the deleted payment";
    // One row fewer than the five at the start: new payment, two payments and the total.
    EXPECT_EQ(RowsOf(0).size(), 4U);
    EXPECT_TRUE(PaymentsWizardsState().PaymentsChanged);
    // What is left is what the schedule would post for what is left.
    const std::vector<save_test::PaymentView> bank = save_test::ReadPaymentViews(kBank);
    double charged = 0;
    for (const save_test::PaymentView& p : bank) {
        // Only views under the card's number count; other bank payments add 0. Two billings of 100
        // remain, hence 200 whatever their sign.
        charged += std::get<0>(p) == kCard ? std::get<3>(p) : 0;
    }
    EXPECT_DOUBLE_EQ(std::abs(charged), 200);

    CloseBox();
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
}

TEST_F(PaymentsWizardsTest, APaymentChangedWhileTheQuestionShowsIsNotDeleted)
{
    const ActionRecord card = CardInstalments();
    StartPayments(card);
    PressWizardListRow(Window(), 0, 1);
    Settle();
    Next();
    PressId(0, 2);
    Next();
    ASSERT_EQ(WizardState().Page, 3);

    // The record now holds another amount, as after the schedule was
    // written again.
    const qint32 chosen = PaymentsWizardsState().ChosenPaymentPos;
    const db::Handle h = OpenPaymentsDatabase(kCard, OpenModeReadWrite);
    ASSERT_NE(h, 0);
    ASSERT_TRUE(db::GoToRecordID(h, chosen));
    db::EditRecord(h);
    // Any amount other than the stored -100 will do, as it makes the record differ from the one
    // the user was asked about.
    db::SetField(h, pfOrigAmount, -99.0);
    ASSERT_TRUE(db::UpdateRecord(h));
    // The change is written and the handle closed before the wizard goes on to its own deletion.
    db::CloseDatabase(h);

    PressId(0, 1);
    Next();
    ExpectMessage(GetResourceText(61, 549));
    EXPECT_EQ(PaymentDates(kCard, card.ActionID).size(), 3U) << "nothing deleted";
    EXPECT_EQ(PaymentDates(kBank, kCard).size(), 3U);
    EXPECT_EQ(WizardState().Page, 1);
    // The flag is set although this wizard deleted nothing.
    EXPECT_TRUE(PaymentsWizardsState().PaymentsChanged);
}

TEST_F(PaymentsWizardsTest, TheSplitDateMustBeARealDate)
{
    const ActionRecord rent = Store(Monthly(kBank, D(2026, 9, 20), D(2027, 3, 20), -500, QStringLiteral("rent")));
    StartSplit(rent);
    // The offered date is not one of the payments, which fall on the 20th.
    EXPECT_EQ(TextBoxText(), FormatDate(D(2026, 12, 14)));
    Rows expected;
    for (const double d : PaymentDates(kBank, rent.ActionID)) {
        expected.emplace_back(FormatDate(d), 0);
    }
    EXPECT_EQ(RowsOf(0), expected);
    SaveWindowPicture(QStringLiteral("split_date_page.png"));

    struct Case {
        const char* name;
        QString text;
    };
    // 45 can be neither day nor month, so that text fails in any date order. The last case cuts
    // the text at its final separator, which leaves two parts.
    const Case refused[] = {
        {"empty", QString()},
        {"implausible", QStringLiteral("45/45/2026")},
        {"31 April", Typed(2027, 4, 31)},
        {"29 February of a common year", Typed(2027, 2, 29)},
        {"two parts", Typed(2027, 2, 1).left(Typed(2027, 2, 1).lastIndexOf(Foundation().DateSeparator))},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        Window().AFTextboxDetailed->setPlainText(c.text);
        Next();
        ExpectMessage(GetResourceText(3, 40));
        EXPECT_EQ(WizardState().Page, 1);
    }
    // 2028 is a leap year, so the day refused for 2027 passes here. It also lies after the
    // action's last date, 20 March 2027, and page 2 still opens.
    Window().AFTextboxDetailed->setPlainText(Typed(2028, 2, 29));
    Next();
    EXPECT_EQ(WizardState().Page, 2);
    EXPECT_EQ(PaymentsWizardsState().SplitDate, D(2028, 2, 29));
}

TEST_F(PaymentsWizardsTest, APickedDateSplitsTheActionOnceAndTheResultShows)
{
    const ActionRecord rent = Store(Monthly(kBank, D(2026, 9, 20), D(2027, 3, 20), -500, QStringLiteral("rent")));
    StartSplit(rent);
    ASSERT_GE(LS(0).count(), 3);
    PressWizardListRow(Window(), 0, 2);
    Settle();
    // Picking a row only fills the text box; the page turns with Next.
    EXPECT_EQ(TextBoxText(), LS(0).text(2));
    EXPECT_EQ(WizardState().Page, 1);
    Next();
    ASSERT_EQ(WizardState().Page, 2);
    // The split is already stored by now, and page 2 offers no way back to the date.
    EXPECT_FALSE(WizardState().BackShown);
    EXPECT_TRUE(PaymentsWizardsState().SplitSucceeded);
    SaveWindowPicture(QStringLiteral("split_date_result.png"));
    const std::vector<ActionRecord> actions = save_test::ReadActions();
    EXPECT_EQ(actions.size(), 2U);
    // Shown again, the page does not split a second time.
    ShellServices().ShowWizardStep(true, false);
    Settle();
    EXPECT_EQ(save_test::ReadActions().size(), 2U);
    Next();
    EXPECT_FALSE(WizardState().FrameShown);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
}

TEST_F(PaymentsWizardsTest, WithoutPaymentsTodayIsOfferedAndAFailedSplitSaysSo)
{
    // With false the action is stored without payments, which leaves the wizard's list empty.
    const ActionRecord later = Store(Monthly(kBank, D(2026, 9, 20), D(2027, 3, 20), -500, QStringLiteral("rent")), false);
    StartSplit(later);
    EXPECT_EQ(LS(0).count(), 0);
    EXPECT_EQ(TextBoxText(), FormatDate(D(2026, 12, 14)));
    Next();
    EXPECT_TRUE(PaymentsWizardsState().SplitSucceeded);
    Next();

    const ActionRecord once = Store(Single(kBank, D(2026, 11, 3), -40, QStringLiteral("shoes")));
    StartSplit(once);
    Next();
    ASSERT_EQ(WizardState().Page, 2);
    // A single action cannot be split. Page 2 still opens, and this flag tells the two outcomes
    // apart.
    EXPECT_FALSE(PaymentsWizardsState().SplitSucceeded);
    Next();
}

TEST_F(PaymentsWizardsTest, FromTheActionsListAVendorFilterAPaymentDeletedAndASplit)
{
    constexpr qint32 kVendor = 5;
    VendorRecord v;
    v.VendorID = kVendor;
    v.VendorName = QStringLiteral("Grocer");
    AddRecord(TableNumber::UserVendors, v);
    ActionRecord sofa = Single(kCard, D(2026, 10, 5), -300, QStringLiteral("sofa"));
    sofa.FirstPayment = -100;
    sofa.NumPayments = 3;
    sofa.ActionWhereID = kVendor;
    sofa = Store(sofa);
    Store(Monthly(kBank, D(2026, 9, 20), D(2027, 3, 20), -500, QStringLiteral("rent")));
    Settings().ActionsMonthMode = 1;
    Show(ScreenType::Actions);
    ASSERT_EQ(ShownDates(), (std::vector<double>{D(2026, 9, 20), D(2026, 10, 5)}));

    // The filter popup's vendor row, the vendor, Next: only its action.
    PressBottomButton(6);
    // -95 is the popup's vendor row; the next press picks the vendor by its id.
    PressId(0, -95);
    PressId(0, kVendor);
    Next();
    EXPECT_EQ(ShownDates(), (std::vector<double>{D(2026, 10, 5)}));

    // Its row menu's payments entry; the second payment deleted.
    OpenRowMenu(FirstDataRow());
    ASSERT_EQ(Window().PopupListCode, PopupCode::RowMenu);
    PressId(0, 23);
    ASSERT_EQ(WizardState().Kind, 10);
    PressWizardListRow(Window(), 0, 2);
    Settle();
    Next();
    PressId(0, 2);
    Next();
    PressId(0, 1);
    Next();
    CloseBox();
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    EXPECT_EQ(PaymentDates(kCard, sofa.ActionID), (std::vector<double>{D(2026, 10, 10), D(2026, 12, 10)}));

    // The repeating action's split entry, a typed date, the result.
    ListFilterValues() = ListFilters{};
    Show(ScreenType::Actions);
    ASSERT_EQ(ShownDates().front(), D(2026, 9, 20));
    OpenRowMenu(FirstDataRow());
    PressId(0, 10);
    ASSERT_EQ(WizardState().Kind, 9);
    // The box opens with a date in it, which has to go before another is typed.
    Window().AFTextboxDetailed->clear();
    TypeIntoWizardTextBox(Window(), Typed(2027, 1, 1));
    Next();
    EXPECT_EQ(WizardState().Page, 2);
    EXPECT_TRUE(PaymentsWizardsState().SplitSucceeded);
    Next();
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    const std::vector<ActionRecord> actions = save_test::ReadActions();
    // Both halves of the split keep the description, so two actions named rent are expected; with
    // the sofa that makes the three rows below.
    EXPECT_EQ(std::count_if(actions.begin(), actions.end(),
                            [](const ActionRecord& a) { return a.Description == QStringLiteral("rent"); }),
              2);
    EXPECT_EQ(ShownDates().size(), 3U);
}

TEST_F(PaymentsWizardsTest, ADraggedPageTakesItsTextBoxAndListAlongAlsoRightToLeft)
{
    const ActionRecord rent = Store(Monthly(kBank, D(2026, 9, 20), D(2027, 3, 20), -500, QStringLiteral("rent")));
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        // Set before the wizard starts, so that the page is laid out in this direction from the
        // beginning.
        FoundationUi().RightToLeftLayout = rtl;
        StartSplit(rent);
        const QRect canvas = Window().DetailedCanvas->geometry();
        const QRect box = Window().AFTextboxDetailed->geometry();
        const QRect list = Window().LS[0]->geometry();
        EXPECT_TRUE(canvas.contains(box));
        EXPECT_TRUE(canvas.contains(list));
        EXPECT_LT(box.bottom(), list.top());
        if (rtl) {
            SaveWindowPicture(QStringLiteral("split_date_page_rtl.png"));
        }
        DragWizard(Window(), QPoint(canvas.width() / 2, FoundationUi().EditRowHeight + 4), QPoint(-10, 12));
        Settle();
        // The shift is measured and not taken as (-10, 12), so the check holds even if the window
        // moves by another amount.
        const QPoint moved = Window().DetailedCanvas->geometry().topLeft() - canvas.topLeft();
        // With no movement the two comparisons below would pass without proving anything.
        ASSERT_NE(moved, QPoint());
        EXPECT_EQ(Window().AFTextboxDetailed->geometry(), box.translated(moved));
        EXPECT_EQ(Window().LS[0]->geometry(), list.translated(moved));
        CloseBox();

        StartPayments(rent);
        EXPECT_TRUE(Window().DetailedCanvas->geometry().contains(Window().LS[0]->geometry()));
        if (rtl) {
            SaveWindowPicture(QStringLiteral("payments_wizard_list_rtl.png"));
        }
        CloseBox();
    }
    // The layout direction is shared state, so it is put back after the right-to-left round.
    FoundationUi().RightToLeftLayout = false;
}

}  // namespace
