// What the user chose on the lists stays chosen, and what a list says goes
// with what it shows, on the X server: a new category takes its place by
// name under its parent, the missing-rate notice goes once the amounts are
// whole or the screen changes, Payments keeps the account picked, the
// filter's month goes to that month of this year, and the row menu's
// separator reads as a line, not as an empty command.
#include "list_screens.h"

#include "../lists/lists_test_support.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "language/language_tables.h"
#include "lists/currency_line.h"
#include "lists/draw_loop.h"
#include "lists/toolbar.h"
#include "lists/title_line.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"

#include <QDate>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace list_screens;

constexpr qint32 kDollar = 1;
constexpr qint32 kEuro = 2;
constexpr quint8 kCardType = 1;
constexpr quint8 kBankType = 2;

std::string Joined(const std::vector<QString>& names)
{
    return QStringList(names.begin(), names.end()).join(QStringLiteral(" | ")).toStdString();
}

class ListChoicesTest : public ListScreensTest {
protected:
    ListChoicesTest() : ListScreensTest(QStringLiteral("list_choices")) {}

    // The children of the parent in the order the tree shows them.
    static std::vector<QString> ChildrenInOrder(qint32 parent)
    {
        std::vector<std::pair<qint32, QString>> children;
        EXPECT_TRUE(OpenCategoriesDatabase(OpenModeRead));
        const AFCoreDatabase::Handle h = DataStore().CategoriesHandle;
        for (bool ok = AFCoreDatabase::MoveFirst(h); ok; ok = AFCoreDatabase::MoveNext(h)) {
            if (AFCoreDatabase::GetField(h, 3).toInt() == parent) {
                children.emplace_back(AFCoreDatabase::GetField(h, 1).toInt(),
                                      QString::number(AFCoreDatabase::GetField(h, 0).toInt()));
            }
        }
        CloseCategoriesDatabase();
        std::sort(children.begin(), children.end());
        std::vector<QString> names;
        for (const auto& [order, id] : children) {
            names.push_back(GetCategoryName(id.toInt()));
        }
        return names;
    }

    // The title line's item pressed, the row of its list with the code chosen.
    void ChooseInTitle(int item, qint32 code)
    {
        const auto& b = TitleLine().TitleItemBounds;
        ClickMainCanvas(QPoint((b[std::size_t(item - 1)] + b[std::size_t(item)]) / 2, 5));
        Settle();
        ASSERT_GE(OpenPopup(), 0) << "no list under title item " << item;
        Choose(code);
        Settle();
    }

    void ChooseDisplayCurrency(qint32 currency)
    {
        const CurrencyLineRecord& band = CurrencyLine();
        ClickMainCanvas(QPoint((band.CurrencyHitLeft + band.CurrencyHitRight) / 2, band.CurrencyLineY + 4));
        Settle();
        ASSERT_GE(OpenPopup(), 0) << "no currency list";
        Choose(currency);
        Settle();
    }

    bool MissingRateShown() const
    {
        return IsAboutCanvasVisible() && MessagePanel().MessageText.startsWith(GetMissingRateText(kDollar).left(12));
    }

    // A Euro account with a payment this month: in dollars its balance
    // wants a rate nobody has given.
    void AddEuroAccount()
    {
        lists_test::AddAccount(3, kBankType, kEuro, QStringLiteral("Euro savings"));
        lists_test::AddPayments(3, kEuro, DateSerial(YearOf(TodaySerial()), MonthOf(TodaySerial()), 1), {0});
        ASSERT_EQ(Settings().DisplayCurrencyID, kDollar);
    }
};

TEST_F(ListChoicesTest, ANewCategoryTakesItsPlaceByNameUnderItsParentInDataOfAnEarlierRun)
{
    ASSERT_EQ(Settings().CategoryOrderMode, 1) << "Options: by name";
    // The tree made by an earlier run: this start numbers nothing itself.
    RestartShown();

    constexpr qint32 kParent = 999;
    std::vector<QString> expected = ChildrenInOrder(kParent);
    ASSERT_GE(expected.size(), 3u);
    ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end(),
                               [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
    // A name that sorts before every sibling but the first.
    const QString name = expected[0] + QStringLiteral(" and more");
    expected.insert(expected.begin() + 1, name);

    ChooseMenuItem(QStringLiteral("Categories"));
    Step(QStringLiteral("categories"));
    PressNew();
    Type(198, name);
    PressField(200);
    ASSERT_GE(OpenPopup(), 0) << "no parent list";
    Choose(kParent);
    if (OpenPopup() >= 0) {
        Choose(-kParent);  // the parent itself, not one of its children
    }
    ASSERT_EQ(Fld(200).Code, kParent);
    PressOk();
    if (IsAboutCanvasVisible()) {
        FAIL() << "a question after the save: " << MessagePanel().MessageText.toStdString();
    }
    EXPECT_EQ(Joined(ChildrenInOrder(kParent)), Joined(expected));

    // The category list a new record offers under the parent reads the same.
    PressNew();
    PressField(200);
    Choose(kParent);
    const int n = OpenPopup();
    ASSERT_GE(n, 0);
    std::vector<QString> offered;
    const platform::ListControl& rows = Window().PopupList(n);
    for (int i = 0; i < rows.count(); ++i) {
        if (rows.itemData(i) > 0 && rows.itemData(i) != kParent) {
            offered.push_back(rows.text(i));
        }
    }
    Step(QStringLiteral("category_offered"));
    EXPECT_EQ(Joined(offered), Joined(expected));
}

TEST_F(ListChoicesTest, TheMissingRateNoticeGoesOnceTheAmountsAreWholeAndDoesNotFollowToAnotherScreen)
{
    AddEuroAccount();
    ChooseMenuItem(QStringLiteral("Balances"));
    Step(QStringLiteral("balances_in_dollars"));
    ASSERT_TRUE(MissingRateShown()) << MessagePanel().MessageText.toStdString();

    // In euros every balance is whole: the notice goes.
    ChooseDisplayCurrency(kEuro);
    Step(QStringLiteral("balances_in_euros"));
    EXPECT_EQ(Settings().DisplayCurrencyID, kEuro);
    EXPECT_FALSE(IsAboutCanvasVisible()) << MessagePanel().MessageText.toStdString();

    // Back in dollars it is told again; another screen without amounts
    // does not carry it along.
    ChooseDisplayCurrency(kDollar);
    ChooseMenuItem(QStringLiteral("Balances"));
    ChooseMenuItem(QStringLiteral("Accounts"));
    ChooseMenuItem(QStringLiteral("Balances"));
    ASSERT_TRUE(MissingRateShown());
    ChooseMenuItem(QStringLiteral("Categories"));
    Step(QStringLiteral("categories_after_notice"));
    EXPECT_FALSE(IsAboutCanvasVisible()) << MessagePanel().MessageText.toStdString();
}

// The forecast leaves cards out and shows every account instead; the card
// chosen on Payments is still the one Payments shows and names.
TEST_F(ListChoicesTest, PaymentsFromTheDataMenuKeepsTheCardPickedInItsTitleAfterTheForecast)
{
    lists_test::AddAccount(3, kBankType, kDollar, QStringLiteral("Checking"));
    lists_test::AddAccount(4, kCardType, kDollar, QStringLiteral("Visa card"));
    ChooseMenuItem(QStringLiteral("Payments"));
    Step(QStringLiteral("payments_first"));
    ChooseInTitle(2, 4);
    ASSERT_EQ(ListPage().PaymentsAccount, 4);
    ASSERT_EQ(TitleLine().TitleItems[2].toStdString(), "Visa card");

    for (const char* screen : {"Forecast", "Actions", "Balances", "Accounts"}) {
        SCOPED_TRACE(screen);
        ChooseMenuItem(QString::fromLatin1(screen));
        if (QLatin1String(screen) == QLatin1String("Forecast")) {
            Step(QStringLiteral("forecast"));
            EXPECT_EQ(TitleLine().TitleItems[2].toStdString(), GetResourceText(212, 0).toStdString()) << "the forecast sums every account";
        }
        ChooseMenuItem(QStringLiteral("Payments"));
        Step(QStringLiteral("payments_again"));
        EXPECT_EQ(ListPage().PaymentsAccount, 4);
        EXPECT_EQ(TitleLine().TitleItems[2].toStdString(), "Visa card");
    }
}

TEST_F(ListChoicesTest, TheRowMenusSeparatorIsALineAcrossItsRowNotAnEmptyCommand)
{
    lists_test::AddAccount(3, kBankType, kDollar, QStringLiteral("Checking"));
    ChooseMenuItem(QStringLiteral("Accounts"));
    Step(QStringLiteral("accounts"));
    ClickMainCanvas(QPoint(60, ListRowTop(1) + ListRowHeight() / 2));
    timers_.Advance(300);
    Settle();
    ASSERT_EQ(OpenPopup(), 0) << "no row menu";
    QListWidget& menu = *Window().LS[0];
    int separator = -1;
    for (int i = 0; i < menu.count(); ++i) {
        if (menu.item(i)->text().startsWith(QLatin1Char('_'))) {
            separator = i;
        }
    }
    ASSERT_GT(separator, 0);
    ASSERT_TRUE(Shows(QStringLiteral("row menu")));
    KeepPicture(LastShown(), QStringLiteral("list_choices_row_menu"));
    const QRect row = menu.visualItemRect(menu.item(separator))
                          .translated(menu.viewport()->mapTo(&Window(), QPoint(0, 0)));
    const QImage& shown = LastShown();
    const auto inked = [&shown, &row](int y) {
        int n = 0;
        for (int x = row.left() + 4; x < row.right() - 4; ++x) {
            n += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
        }
        return n;
    };
    // A line across the middle, and nothing in the row above or below it
    // that would read as a command's place.
    const int middle = row.center().y();
    EXPECT_GT(std::max({inked(middle - 1), inked(middle), inked(middle + 1)}), (row.width() - 8) * 3 / 4);
    for (int y = row.top(); y <= row.bottom(); ++y) {
        if (std::abs(y - middle) > 1) {
            EXPECT_EQ(inked(y), 0) << "ink at " << y - row.top() << " of " << row.height();
        }
    }
}

// Before the Payments view has shown a month, the filter's months still
// mean this year's: month 1 brings January of this year to the top, with
// the older actions under it.
TEST_F(ListChoicesTest, TheFiltersMonthGoesToThatMonthOfThisYear)
{
    lists_test::AddAccount(3, kBankType, kDollar, QStringLiteral("Checking"));
    const int year = YearOf(TodaySerial());
    ASSERT_TRUE(OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::NormalSet));
    const AFCoreDatabase::Handle h = DataStore().ActionsHandle;
    qint32 id = 0;
    for (int month = 1; month <= 12; ++month) {
        for (const int y : {year - 1, year}) {
            ActionRecord a;
            a.ActionID = ++id;
            a.ActionTime = DateSerial(y, month, 10);
            a.AccountID = 3;
            a.Amount = -month;
            a.CurrencyID = kDollar;
            ASSERT_TRUE(AFCoreDatabase::AddNew(h));
            ASSERT_TRUE(WriteRecordFrom(h, a));
            ASSERT_TRUE(AFCoreDatabase::UpdateRecord(h));
        }
    }
    CloseActionsDatabase();
    ChooseMenuItem(QStringLiteral("Actions"));
    Step(QStringLiteral("actions"));
    ClickMainCanvas(QPoint((ToolbarButtonLeft(6) + ToolbarButtonRight(6)) / 2, ToolbarTop() + 5));
    Settle();
    ASSERT_GE(OpenPopup(), 0) << "no filter list";
    Choose(-2);
    Settle();
    Choose(1);
    Settle();
    const Rows rows = ListRows(QStringLiteral("month_1"));
    ASSERT_GE(rows.size(), 2u) << Describe(rows).toStdString();
    const auto shown = [](int y, int m) { return QDate(y, m, 10).toString(QStringLiteral("dd/MM/yy")); };
    EXPECT_EQ(Texts(rows[0]).value(0), shown(year, 1)) << Describe(rows).toStdString();
    EXPECT_EQ(Texts(rows[1]).value(0), shown(year - 1, 12)) << Describe(rows).toStdString();
}

}  // namespace
