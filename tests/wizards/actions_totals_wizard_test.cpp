// The action totals page on the running program: opened from the Actions
// screen's command list, its six rows over the actions the list's filters
// pass, the amounts it cannot state as "?", and the list filter setting and
// the screen type as they were on every path.
#include "action_wizards_support.h"

#include "wizards/actions_totals_wizard.h"

#include "datastore/datastore_state.h"
#include "datastore/table_catalogue.h"
#include "foundation/numbers.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/shell_state.h"

#include <gtest/gtest.h>

namespace {

using namespace action_wizards;

// Each test stores its actions first and then opens the page, since the values are read from the
// grid as it stands after OpenTotals.
class ActionsTotalsTest : public ActionWizardTest {
protected:
    void SetUp() override
    {
        ActionWizardTest::SetUp();
        Show(ScreenType::Actions);
        // Kept after the base set-up and the screen's opening, so a test that overwrites the
        // setting can put this value back.
        second_ = Settings().SecondAmountCurrencyID;
    }

    // The assertions here end only this helper on failure; the calling test runs on to its own
    // checks and restoring lines.
    void OpenTotals()
    {
        PressScreenCommand(-1);
        ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
        ASSERT_EQ(WizardState().Kind, kActionsTotalWizard);
    }

    // The grid's second column, row by row.
    static QStringList Values()
    {
        const platform::FlexGrid& g = MainWindow()->WizardFlexGrid->grid();
        QStringList values;
        for (int r = 0; r < g.rows(); ++r) {
            values << g.textMatrix(r, 1);
        }
        return values;
    }

    // The action with payments written for the paid amount, then stored
    // again with its own amount, the payments kept.
    static void PaidDifferently(double amount, double paid)
    {
        // Storing with the paid amount writes payments that add up to it. The returned record is
        // then reused with only its amount changed, so (-200, -150) leaves an action of -200 with
        // payments of -150.
        ActionRecord a = Store(Single(kBank, D(2026, 11, 3), paid, QStringLiteral("paid")));
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::Actions, h, OpenModeReadWrite));
        // This empties the whole Actions table, so any action a test stored earlier is lost too;
        // call the helper before storing others.
        db::DeleteAllRecords(h);
        db::CloseDatabase(h);
        a.Amount = amount;
        AddRecord(TableNumber::Actions, a);
    }

    // Takes the percentage as text, so each test states the rounded result itself. The third row
    // is derived: -200 and -150 give -50.
    static QStringList Expected(double amounts, double payments, const QString& percent, int count, int rows)
    {
        return {FormatAmount(amounts), FormatAmount(payments), FormatAmount(amounts - payments), percent,
                QString::number(count), QString::number(rows)};
    }

    qint32 second_ = 0;
};

TEST_F(ActionsTotalsTest, TheCommandRowShowsTheSixRowsAndNextCloses)
{
    Store(Single(kBank, D(2026, 11, 3), -40, QStringLiteral("shoes")));
    // Three payments with a first one of -100 split the -300, so this action adds three payment
    // rows to the single one of the shoes.
    ActionRecord sofa = Single(kCard, D(2026, 10, 5), -300, QStringLiteral("sofa"));
    sofa.FirstPayment = -100;
    sofa.NumPayments = 3;
    Store(sofa);
    const bool filterOn = Settings().ListFilterOn;
    OpenTotals();
    const platform::FlexGrid& g = Window().WizardFlexGrid->grid();
    ASSERT_EQ(g.rows(), 6);
    ASSERT_EQ(g.cols(), 2);
    EXPECT_EQ(g.textMatrix(0, 0), GetResourceText(3, 35));
    EXPECT_EQ(g.textMatrix(1, 0), GetResourceText(3, 150));
    EXPECT_EQ(g.textMatrix(2, 0), GetResourceText(3, 151));
    EXPECT_EQ(g.textMatrix(3, 0), GetResourceText(3, 151) + QLatin1Char('%'));
    EXPECT_EQ(g.textMatrix(4, 0), GetResourceText(11, 8));
    EXPECT_EQ(g.textMatrix(5, 0), GetResourceText(11, 9));
    // Amounts are -40 - 300 = -340, fully paid; two actions, and 1 + 3 = 4 payments.
    EXPECT_EQ(Values(), Expected(-340, -340, QStringLiteral("100%"), 2, 4));
    EXPECT_TRUE(Window().WizardFlexGrid->isVisible());
    EXPECT_EQ(Settings().ListFilterOn, filterOn);
    // The six rows fit the grid's place below three lines, whole, and the
    // grid lies inside the dialog.
    const platform::FlexGridView& view = *Window().WizardFlexGrid;
    EXPECT_GE(view.rowHeight(5), view.fontMetrics().height());
    for (int r = 0; r < 6; ++r) {
        EXPECT_GE(view.columnWidth(0), view.fontMetrics().horizontalAdvance(g.textMatrix(r, 0))) << r;
    }
    // The last row's bottom edge lies within the viewport, so no row needs scrolling to be seen.
    EXPECT_LE(view.rowViewportPosition(5) + view.rowHeight(5), view.viewport()->height());
    // Both bottom edges are mapped to the window, as the two widgets' own coordinates cannot be
    // compared directly.
    EXPECT_LE(view.mapTo(&Window(), QPoint(0, view.height())).y(),
              Window().DetailedCanvas->mapTo(&Window(), QPoint(0, Window().DetailedCanvas->height())).y());
    SaveWindowPicture(QStringLiteral("actions_totals.png"));

    Next();
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
}

TEST_F(ActionsTotalsTest, PartPaymentsGiveTheDifferenceAndTheRoundedPercentage)
{
    PaidDifferently(-200, -150);
    OpenTotals();
    EXPECT_EQ(Values(), Expected(-200, -150, QStringLiteral("75%"), 1, 1));
}

TEST_F(ActionsTotalsTest, AThirdPaidIsThirtyThreePercent)
{
    // 1 / 3 is 33.33 percent, shown without decimals.
    PaidDifferently(-3, -1);
    OpenTotals();
    EXPECT_EQ(Values(), Expected(-3, -1, QStringLiteral("33%"), 1, 1));
}

TEST_F(ActionsTotalsTest, NoActionPassingGivesZerosWithoutDividing)
{
    Store(Single(kBank, D(2026, 11, 3), -40, QStringLiteral("shoes")));
    // A category the stored action does not have, so the filter leaves nothing and the percentage
    // would have a zero divisor.
    ListFilterValues().CategoryFilter = 987654;
    OpenTotals();
    EXPECT_EQ(Values(), Expected(0, 0, QStringLiteral("0%"), 0, 0));
    ListFilterValues().CategoryFilter = 0;
}

TEST_F(ActionsTotalsTest, WithTheListFilterOffThePaymentsStillCountAndItStaysOff)
{
    Store(Single(kBank, D(2026, 11, 3), -40, QStringLiteral("shoes")));
    Settings().ListFilterOn = false;
    OpenTotals();
    EXPECT_EQ(Values(), Expected(-40, -40, QStringLiteral("100%"), 1, 1));
    EXPECT_FALSE(Settings().ListFilterOn);
}

TEST_F(ActionsTotalsTest, AmountsThatCannotBeAddedShowAQuestionMarkAndTheCountsStay)
{
    const ActionRecord shoes = Store(Single(kBank, D(2026, 11, 3), -40, QStringLiteral("shoes")));
    ActionRecord other = Single(kBank, D(2026, 11, 4), -60, QStringLiteral("abroad"));
    // Derived from the stored record's currency, so the two are sure to differ.
    other.CurrencyID = shoes.CurrencyID + 1;
    Store(other);
    // Only the four rows that depend on amounts become unknown; two actions with one payment each
    // are still counted.
    const QStringList unknown{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"),
                              QStringLiteral("2"), QStringLiteral("2")};

    // No second-amount currency: each amount in its own, two currencies.
    Settings().SecondAmountCurrencyID = -1;
    OpenTotals();
    EXPECT_EQ(Values(), unknown);
    // Closes the first page, so the second opening starts from the Actions screen again.
    Next();

    // A second-amount currency without rates for the other's currency.
    Settings().SecondAmountCurrencyID = shoes.CurrencyID;
    OpenTotals();
    EXPECT_EQ(Values(), unknown);
    Settings().SecondAmountCurrencyID = second_;
}

TEST_F(ActionsTotalsTest, ATableThatDoesNotOpenGivesZerosAndPutsEverythingBack)
{
    Store(Single(kBank, D(2026, 11, 3), -40, QStringLiteral("shoes")));
    Settings().ListFilterOn = false;
    // A reference into the table catalogue: assigning to it renames the table for every later
    // opening, until the kept name is put back.
    QString& categories = DataStore().TableFileNames[std::size_t(TableNumber::Categories)];
    const QString kept = categories;
    // A zero handle means the table is closed, so opening it has to go by the changed name.
    ASSERT_EQ(DataStore().CategoriesHandle, 0);
    categories = QStringLiteral("NoSuchTable");
    const db::Handle actionsBefore = DataStore().ActionsHandle;
    OpenTotals();
    categories = kept;
    // Zeros appear although an action of -40 is stored and the filter is off.
    EXPECT_EQ(Values(), Expected(0, 0, QStringLiteral("0%"), 0, 0));
    EXPECT_FALSE(Settings().ListFilterOn);
    EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
    EXPECT_EQ(DataStore().ActionsHandle, actionsBefore) << "the Actions table it opened is closed";
    EXPECT_EQ(DataStore().CategoriesHandle, 0);
}

}  // namespace
