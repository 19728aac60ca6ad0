// The category set wizard: the item texts it edits, the pairs of settings
// it moves and deletes, the item menu beside a pressed row, and a set made
// by presses on the Actions screen that a new action then starts from.
#include "wizard_presses.h"

#include "../detail/save_support.h"
#include "../wiring/list_presses.h"

#include "wizards/category_set_wizard.h"
#include "wizards/wizard_engine.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/default_categories.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "detail/detail_state.h"
#include "detail/list_item_chosen.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "lookups/list_fillers.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"

#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <tuple>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

using Rows = WizardRows;

TEST(CategorySetItemText, EditsOneItemInEachMode)
{
    struct Case {
        const char* before;
        int n;
        int mode;
        const char* newItem;
        const char* after;
        const char* result;
    };
    const Case cases[] = {
        // The three moves and the replacement of the worked example.
        {"C12,1|C40,0|C7,3|", 2, 3, "C41,3|", "C12,1|C41,3|C7,3|", "C40,0|"},
        {"C12,1|C40,0|C7,3|", 3, 1, "", "C12,1|C7,3|C40,0|", "C7,3|"},
        {"C12,1|C40,0|C7,3|", 1, 2, "", "C40,0|C12,1|C7,3|", "C12,1|"},
        // First and last items at the ends they cannot pass.
        {"C12,1|C40,0|C7,3|", 1, 1, "", "C12,1|C40,0|C7,3|", "C12,1|"},
        {"C12,1|C40,0|C7,3|", 3, 2, "", "C12,1|C40,0|C7,3|", "C7,3|"},
        {"C12,1|C40,0|C7,3|", 2, 2, "", "C12,1|C7,3|C40,0|", "C40,0|"},
        {"C12,1|C40,0|C7,3|", 2, 1, "", "C40,0|C12,1|C7,3|", "C40,0|"},
        {"C12,1|C40,0|C7,3|", 1, 3, "C5,0|", "C5,0|C40,0|C7,3|", "C12,1|"},
        {"C12,1|C40,0|C7,3|", 3, 3, "C5,0|", "C12,1|C40,0|C5,0|", "C7,3|"},
        // Deletions: the items before the last keep their "|".
        {"C12,1|C40,0|C7,3|", 3, 0, "", "C12,1|C40,0|", "C7,3|"},
        {"C12,1|C40,0|C7,3|", 1, 0, "", "C40,0|C7,3|", "C12,1|"},
        {"C12,1|", 1, 0, "", "", "C12,1|"},
        // Reading changes nothing; nor does an unknown mode.
        {"C12,1|C40,0|C7,3|", 2, 99, "", "C12,1|C40,0|C7,3|", "C40,0|"},
        {"C12,1|C40,0|C7,3|", 2, 5, "", "C12,1|C40,0|C7,3|", "C40,0|"},
        // A last item without its "|": read, replaced, deleted, and given
        // one when a move would run it into its neighbour.
        {"C12,1|C40,0", 2, 99, "", "C12,1|C40,0", "C40,0"},
        {"C12,1|C40,0", 2, 3, "C41,3|", "C12,1|C41,3|", "C40,0"},
        {"C12,1|C40,0", 2, 0, "", "C12,1|", "C40,0"},
        {"C12,1|C40,0", 2, 1, "", "C40,0|C12,1|", "C40,0|"},
        {"C12,1|C40,0", 1, 2, "", "C40,0|C12,1|", "C12,1|"},
        // An item without a comma is still an item.
        {"C12|C40,0|", 1, 2, "", "C40,0|C12|", "C12|"},
        // Beyond the count, or no item at all: nothing changes.
        {"C12,1|C40,0|", 3, 0, "", "C12,1|C40,0|", ""},
        {"C12,1|C40,0|", 3, 2, "", "C12,1|C40,0|", ""},
        {"C12,1|C40,0", 3, 1, "", "C12,1|C40,0", ""},
        {"C12,1|", 0, 0, "", "C12,1|", ""},
        {"", 1, 3, "C5,0|", "", ""},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.before);
        const QString result = EditSetItem(text, c.n, c.mode, QString::fromLatin1(c.newItem));
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.before << " item " << c.n << " mode " << c.mode;
        EXPECT_EQ(result, QString::fromLatin1(c.result)) << c.before << " item " << c.n << " mode " << c.mode;
    }
}

TEST(CategorySetItemText, ReadsTheOptionsFromTheCharacterAfterTheFirstComma)
{
    struct Case {
        const char* item;
        qint32 option1;
        qint32 option2;
    };
    const Case cases[] = {
        {"C12,0|", 2, 2}, {"C12,1|", 1, 2}, {"C12,2|", 2, 1}, {"C12,3|", 1, 1},
        // Only one character counts; a filter item's number comes first.
        {"C12,31|", 1, 1}, {"C12,2,1|", 2, 1},
        // No number, nothing after the comma, no comma at all.
        {"C12,x|", 2, 2}, {"C12,", 2, 2}, {"C12|", 1, 2}, {"", 1, 2},
    };
    for (const Case& c : cases) {
        const SetItemOptions o = ReadSetItemOptions(QString::fromLatin1(c.item));
        EXPECT_EQ(o.Option1, c.option1) << c.item;
        EXPECT_EQ(o.Option2, c.option2) << c.item;
    }
    CategorySetWizardState().SetOption1 = 0;
    ParseSetItemOptions(QStringLiteral("C7,3|"));
    EXPECT_EQ(CategorySetWizardState().SetOption1, 1);
    EXPECT_EQ(CategorySetWizardState().SetOption2, 1);
}

class CategorySetWizardTest : public WizardListTest {
protected:
    static QListWidget& Widget(int n) { return *MainWindow()->LS[std::size_t(n)]; }
    static CategorySetWizardStateRecord& St() { return CategorySetWizardState(); }
    static auto& Sets() { return Settings().CategorySets; }

    static std::vector<qint32> DataOf(int n)
    {
        std::vector<qint32> data;
        for (int i = 0; i < LS(n).count(); ++i) {
            data.push_back(LS(n).itemData(i));
        }
        return data;
    }

    void PressRow(int n, int row)
    {
        PressWizardListRow(Window(), n, row);
        Settle();
    }

    // The sets stored one pair at a time, as the wizard saves them.
    static void StoreSets(const std::vector<std::pair<qint32, QString>>& named)
    {
        for (const auto& [n, name] : named) {
            Sets()[std::size_t(n)] = name;
            Sets()[std::size_t(n) + 1] = QStringLiteral("C%1,1|").arg(n + 2);
            SaveCategorySetPair(n);
        }
    }

    // Element n as the settings table holds it.
    static QString Stored(int n) { return ReadDefaultStr(145 + n, kUseDef); }

    void StartOnActions()
    {
        Show(3);
        ShellServices().StartCategorySetsWizard();
        Settle();
        ASSERT_EQ(WizardState().Kind, 19);
        ASSERT_EQ(WizardState().Page, 1);
    }

    // The item menu's entries after a press on row `row` of LS(0).
    std::vector<qint32> MenuAfterPressing(int row)
    {
        PressRow(0, row);
        EXPECT_TRUE(Widget(1).isVisible());
        return DataOf(1);
    }

    // The entry of the open item menu pressed.
    void PressMenu(qint32 entry)
    {
        ASSERT_TRUE(Widget(1).isVisible());
        PressId(1, entry);
        EXPECT_FALSE(Widget(1).isVisible()) << "the menu closes after an entry";
    }
};

TEST_F(CategorySetWizardTest, MovesExchangeNeighbouringPairsAndSaveThemAtOnce)
{
    StoreSets({{1, QStringLiteral("Car")}, {5, QStringLiteral("Shop")}});
    StartOnActions();
    EXPECT_EQ(RowsOf(0), (Rows{{QStringLiteral("Car"), 1},
                               {QStringLiteral("Shop"), 5},
                               {GetResourceText(61, 316), -1}}));
    EXPECT_FALSE(WizardState().BackShown);

    // The first set offers no move up; its move down goes to the free pair 3.
    EXPECT_EQ(MenuAfterPressing(0), (std::vector<qint32>{2, 3, 4}));
    EXPECT_EQ(St().SetIndex, 1);
    PressMenu(2);
    EXPECT_EQ(Sets()[1], QString());
    EXPECT_EQ(Sets()[3], QStringLiteral("Car"));
    EXPECT_EQ(Sets()[4], QStringLiteral("C3,1|"));
    EXPECT_EQ(Stored(1), QString());
    EXPECT_EQ(Stored(2), QString());
    EXPECT_EQ(Stored(3), QStringLiteral("Car"));
    EXPECT_EQ(Stored(4), QStringLiteral("C3,1|"));
    EXPECT_EQ(RowsOf(0).front(), (std::pair<QString, qint32>{QStringLiteral("Car"), 3})) << "still listed first";

    // The second set moves up past the gap it leaves: pairs 3 and 5 swap.
    EXPECT_EQ(MenuAfterPressing(1), (std::vector<qint32>{1, 3, 4})) << "above the new-set row: no move down";
    PressMenu(1);
    EXPECT_EQ(Sets()[3], QStringLiteral("Shop"));
    EXPECT_EQ(Sets()[5], QStringLiteral("Car"));
    EXPECT_EQ(Stored(3), QStringLiteral("Shop"));
    EXPECT_EQ(Stored(6), QStringLiteral("C3,1|"));
    EXPECT_EQ(RowsOf(0)[0].first, QStringLiteral("Shop"));

    // At the ends nothing moves.
    St().SetIndex = 1;
    MoveCategorySetUp();
    St().SetIndex = 19;
    MoveCategorySetDown();
    St().SetIndex = -1;
    MoveCategorySetDown();
    EXPECT_EQ(Sets()[1], QString());
    EXPECT_EQ(Sets()[19], QString());
    EXPECT_EQ(Sets()[3], QStringLiteral("Shop"));
}

TEST_F(CategorySetWizardTest, AllTenPairsUsedOfferNoNewSet)
{
    std::vector<std::pair<qint32, QString>> all;
    for (qint32 n = 1; n <= 19; n += 2) {
        all.emplace_back(n, QStringLiteral("Set %1").arg(n));
    }
    StoreSets(all);
    StartOnActions();
    ASSERT_EQ(LS(0).count(), 10);
    EXPECT_EQ(RowOf(0, -1), -1) << "no new-set row";
    EXPECT_EQ(FindFreeCategorySet(), -1);
    EXPECT_EQ(MenuAfterPressing(0), (std::vector<qint32>{2, 3, 4}));
    EXPECT_EQ(MenuAfterPressing(4), (std::vector<qint32>{1, 2, 3, 4}));
    EXPECT_EQ(MenuAfterPressing(8), (std::vector<qint32>{1, 3, 4})) << "the second-to-last offers no move down";
    EXPECT_EQ(MenuAfterPressing(9), (std::vector<qint32>{1, 3, 4}));
    PressMenu(1);
    EXPECT_EQ(Sets()[17], QStringLiteral("Set 19"));
    EXPECT_EQ(Sets()[19], QStringLiteral("Set 17"));
    EXPECT_EQ(Stored(17), QStringLiteral("Set 19"));
    EXPECT_EQ(Stored(19), QStringLiteral("Set 17"));

    // Should a free pair be asked for anyway, Next stays on the page.
    EXPECT_EQ(WizardState().Page, 1);
    LS(0).addItem(QStringLiteral("new"), -1);
    Window().ShowPopupRows(0);
    PressRow(0, 10);
    Next();
    EXPECT_EQ(WizardState().Page, 1);
    EXPECT_EQ(St().SetIndex, -1);
}

TEST_F(CategorySetWizardTest, DeletionWaitsForTheAnswer)
{
    StoreSets({{1, QStringLiteral("Car")}, {3, QStringLiteral("Shop")}});
    StartOnActions();
    MenuAfterPressing(1);
    PressMenu(4);
    ASSERT_TRUE(IsAboutCanvasVisible());
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(210, 3));
    EXPECT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("DFA"));
    EXPECT_EQ(MessagePanel().MsgButtonCount, 2);
    // The second button keeps the set.
    const MessagePanelState& p = MessagePanel();
    QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                      QPoint(p.MsgButton2Left + 25, p.MsgButtonTop + p.MsgButtonHeight / 2));
    Settle();
    EXPECT_FALSE(IsAboutCanvasVisible());
    EXPECT_EQ(Sets()[3], QStringLiteral("Shop"));
    EXPECT_EQ(Stored(3), QStringLiteral("Shop"));

    // The first deletes it, settings and stored pair, and the page shows
    // the gap's new-set row.
    MenuAfterPressing(1);
    PressMenu(4);
    PressMessagePanelOk(Window());
    Settle();
    EXPECT_EQ(Sets()[3], QString());
    EXPECT_EQ(Sets()[4], QString());
    EXPECT_EQ(Stored(3), QString());
    EXPECT_EQ(Stored(4), QString());
    EXPECT_EQ(RowsOf(0), (Rows{{QStringLiteral("Car"), 1}, {GetResourceText(61, 316), -1}}));
    EXPECT_EQ(WizardState().Page, 1);

    // A set moved into the pair between question and answer is not the one
    // asked about.
    MenuAfterPressing(0);
    PressMenu(4);
    Sets()[1] = QStringLiteral("Other");
    DeleteCategorySet();
    EXPECT_EQ(Sets()[1], QStringLiteral("Other"));
}

TEST_F(CategorySetWizardTest, ASetIsStoredOnlyFromItsSaveRow)
{
    StoreSets({{1, QStringLiteral("Car")}});
    StartOnActions();
    PressId(0, 1);
    Next();
    ASSERT_EQ(WizardState().Page, 2);
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QStringLiteral("Car"));
    EXPECT_TRUE(Window().AFTextboxDetailed->hasFocus());

    // A blank name is refused: it would be stored but never listed.
    Window().AFTextboxDetailed->clear();
    TypeIntoWizardTextBox(Window(), QStringLiteral("  "));
    Next();
    ExpectMessage(GetResourceText(61, 522));
    EXPECT_EQ(WizardState().Page, 2);
    Window().AFTextboxDetailed->clear();
    TypeIntoWizardTextBox(Window(), QStringLiteral("Van"));
    Next();
    ASSERT_EQ(WizardState().Page, 3);
    EXPECT_EQ(St().SetName, QStringLiteral("Van"));

    // An item deleted in the working copy; then the close box.
    ASSERT_EQ(LS(0).count(), 3);
    MenuAfterPressing(1);
    PressMenu(4);
    EXPECT_EQ(St().SetDefinition, QString());
    EXPECT_EQ(LS(0).count(), 2);
    PressWizardCloseBox(Window());
    Settle();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Shell().CurrentScreenType, 3);
    EXPECT_EQ(Sets()[1], QStringLiteral("Car"));
    EXPECT_EQ(Sets()[2], QStringLiteral("C3,1|"));
    EXPECT_EQ(Stored(1), QStringLiteral("Car"));
    EXPECT_EQ(Stored(2), QStringLiteral("C3,1|"));

    // Next with nothing chosen ends on page 7, whose Back returns to page 1.
    StartOnActions();
    Next();
    ASSERT_EQ(WizardState().Page, 7);
    Back();
    EXPECT_EQ(WizardState().Page, 1);
    Back();
    EXPECT_EQ(WizardState().Page, 1);
    Next();
    Next();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Sets()[1], QStringLiteral("Car"));
}

TEST_F(CategorySetWizardTest, PagesRefuseNextWithoutAChosenRow)
{
    StartOnActions();
    PressId(0, -1);
    Next();
    TypeIntoWizardTextBox(Window(), QStringLiteral("Van"));
    Next();
    ASSERT_EQ(WizardState().Page, 3);
    for (int page : {3, 4}) {
        JumpToWizardPage(page);
        Settle();
        Next();
        ExpectMessage(GetResourceText(61, 189));
        EXPECT_EQ(WizardState().Page, page);
    }
    // A category row's Next does nothing.
    St().SetDefinition = QStringLiteral("C13,1|");
    JumpToWizardPage(3);
    Settle();
    Widget(1).hide();
    LS(0).setSelected(1, true);
    Window().ShowPopupRows(0);
    Next();
    EXPECT_EQ(WizardState().Page, 3);
    EXPECT_FALSE(IsAboutCanvasVisible());
}

TEST_F(CategorySetWizardTest, DefinitionsInAnotherFormListWithoutAStall)
{
    struct Case {
        const char* definition;
        std::vector<qint32> ids;
    };
    // The walk goes from each "C" to the next; a foreign text lists what
    // the parser reads at each.
    const Case cases[] = {
        {"C13,1|C7,3", {13, 7}},
        {"C13,1|junk|C7,0|", {13, 7}},
        {"X13,1|", {13}},
        {"C13|C7,0|", {0, 7}},
        {"Cab,1|", {0}},
        {"|||", {0}},
        {"C", {}},
        {"CCC", {0, 0}},
    };
    StoreSets({{1, QStringLiteral("Car")}});
    StartOnActions();
    PressId(0, 1);
    Next();
    Next();
    ASSERT_EQ(WizardState().Page, 3);
    for (const Case& c : cases) {
        St().SetDefinition = QString::fromLatin1(c.definition);
        ShowWizardStep(true, false);
        Settle();
        std::vector<qint32> expected{-1};
        expected.insert(expected.end(), c.ids.begin(), c.ids.end());
        expected.push_back(-2);
        EXPECT_EQ(DataOf(0), expected) << c.definition;
    }
    // An item whose id is no number still takes the menu, so it can go.
    St().SetDefinition = QStringLiteral("Cab,1|C7,0|");
    ShowWizardStep(true, false);
    Settle();
    EXPECT_EQ(MenuAfterPressing(1), (std::vector<qint32>{2, 3, 4}));
    PressMenu(4);
    EXPECT_EQ(St().SetDefinition, QStringLiteral("C7,0|"));
    // The add and save rows take none.
    PressRow(0, 0);
    EXPECT_FALSE(Widget(1).isVisible());
    EXPECT_EQ(MenuAfterPressing(1), (std::vector<qint32>{3, 4}));
    PressRow(0, 2);
    EXPECT_FALSE(Widget(1).isVisible());

    // A category added after a last item without its "|" stays apart.
    St().SetDefinition = QStringLiteral("C7,0");
    JumpToWizardPage(3);
    Settle();
    PressId(0, -1);
    Next();
    PressId(0, DefaultCategoryFather(13));
    PressId(0, 13);
    Next();
    PressId(0, 2);
    Next();
    PressId(0, 1);
    Next();
    ASSERT_EQ(WizardState().Page, 3);
    EXPECT_EQ(St().SetDefinition, QStringLiteral("C7,0|C13,2|"));
    EXPECT_EQ(DataOf(0), (std::vector<qint32>{-1, 7, 13, -2}));
}

TEST_F(CategorySetWizardTest, TheItemMenuStandsBesideThePressedRow)
{
    std::vector<std::pair<qint32, QString>> all;
    for (qint32 n = 1; n <= 19; n += 2) {
        all.emplace_back(n, QStringLiteral("Set %1").arg(n));
    }
    StoreSets(all);
    const int rowHeight = LayoutMetrics().ListTextHeight;
    ASSERT_GT(rowHeight, 0);
    struct Case {
        bool rightToLeft;
        int scrolled;
        int row;
    };
    const Case cases[] = {
        {false, 0, 0}, {false, 0, 2}, {false, 3, 5}, {false, 6, 8},
        {true, 0, 0}, {true, 0, 2}, {true, 3, 5}, {true, 6, 8},
    };
    for (const Case& c : cases) {
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        StartOnActions();
        QListWidget& list = Widget(0);
        // Short enough to scroll by whole rows.
        list.resize(list.width(), 3 * rowHeight + 2);
        list.scrollToItem(list.item(c.scrolled), QAbstractItemView::PositionAtTop);
        Settle();
        ASSERT_EQ(list.indexAt(QPoint(0, 0)).row(), c.scrolled);
        PressRow(0, c.row);
        QListWidget& menu = Widget(1);
        ASSERT_TRUE(menu.isVisible());
        const int rows = menu.count();
        int widest = 0;
        for (int i = 0; i < rows; ++i) {
            widest = std::max(widest, GetTextWidth(LS(1).text(i)) + 8);
        }
        const int width = std::max(70, widest);
        const QRect l = list.geometry();
        const int left = c.rightToLeft ? l.left() + l.width() - 30 - width : l.left() + 30;
        const QRect expected(left, l.top() + (c.row - c.scrolled) * rowHeight, width,
                             rows * rowHeight + LayoutMetrics().ListMargin);
        EXPECT_EQ(menu.geometry(), expected) << "rtl " << c.rightToLeft << " scrolled " << c.scrolled << " row "
                                             << c.row;
        EXPECT_EQ(menu.layoutDirection(), c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        PressWizardCloseBox(Window());
        Settle();
    }
}

TEST_F(CategorySetWizardTest, PagesTakeTheirControlsAlongAndCloseTheKeyboard)
{
    StoreSets({{1, QStringLiteral("Car")}});
    Sets()[2] = QStringLiteral("C13,1|C34,2|");
    StartOnActions();
    const QPoint offset(15, 10);
    const QPoint grip(120, FoundationUi().EditRowHeight + 8);

    // The sets page's list moves with the dialog, the open menu stays.
    MenuAfterPressing(0);
    const QPoint list = Widget(0).pos();
    const QPoint menu = Widget(1).pos();
    DragWizard(Window(), grip, offset);
    Settle();
    EXPECT_EQ(Widget(0).pos(), list + offset);
    EXPECT_EQ(Widget(1).pos(), menu);
    EXPECT_TRUE(Widget(1).isVisible());

    // The name page's text box.
    PressMenu(3);
    ASSERT_EQ(WizardState().Page, 2);
    const QPoint box = Window().AFTextboxDetailed->pos();
    DragWizard(Window(), grip, offset);
    Settle();
    EXPECT_EQ(Window().AFTextboxDetailed->pos(), box + offset);

    // On the categories page the item menu closes, as when LS(0) scrolls.
    Next();
    ASSERT_EQ(WizardState().Page, 3);
    MenuAfterPressing(1);
    DragWizard(Window(), grip, offset);
    Settle();
    EXPECT_FALSE(Widget(1).isVisible());
    MenuAfterPressing(1);
    Widget(0).resize(Widget(0).width(), 2 * LayoutMetrics().ListTextHeight + 2);
    Widget(0).verticalScrollBar()->setValue(1);
    Settle();
    EXPECT_FALSE(Widget(1).isVisible());

    // The keyboard's panel closes when the sets or the categories show.
    for (int page : {1, 3}) {
        MessagePanel().PendingMsgAction = QStringLiteral("KB");
        Window().AboutCanvas->show();
        ASSERT_TRUE(IsAboutCanvasVisible());
        JumpToWizardPage(page);
        Settle();
        EXPECT_FALSE(IsAboutCanvasVisible()) << "page " << page;
    }
}

// The pages a person passes to add a category: the add row, the picker
// walked through the parents given, the category, then both options.
class CategorySetRoadTest : public CategorySetWizardTest {
protected:
    void PickCategory(const std::vector<qint32>& parents, qint32 category)
    {
        ASSERT_EQ(WizardState().Page, 4);
        const int height = Widget(0).height();
        for (qint32 parent : parents) {
            PressId(0, parent);
            EXPECT_EQ(RowOf(0, -parent), 1) << "the parent's own row after the up row";
            EXPECT_EQ(Widget(0).height(), height) << "the picker keeps its height";
        }
        PressId(0, category);
        Next();
    }

    void AnswerOptions(qint32 first, qint32 second)
    {
        ASSERT_EQ(WizardState().Page, 5);
        PressId(0, first);
        Next();
        ASSERT_EQ(WizardState().Page, 6);
        PressId(0, second);
        Next();
        ASSERT_EQ(WizardState().Page, 3);
    }

    void AddCategory(const std::vector<qint32>& parents, qint32 category, qint32 first, qint32 second)
    {
        PressId(0, -1);
        Next();
        PickCategory(parents, category);
        AnswerOptions(first, second);
    }
};

TEST_F(CategorySetRoadTest, ASetMadeByPressesFillsANewAction)
{
    ASSERT_TRUE(save_test::WriteCardBankAndCash(11, 12, 14));
    FillAccountsPicker(Window().PopupList(2), false, true, 0);
    ChooseMenuItem(QStringLiteral("Actions"));
    Settle();

    // The Actions screen's command list starts the wizard.
    PressScreenCommand(-11);
    ASSERT_EQ(WizardState().Kind, 19);
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
    EXPECT_EQ(RowsOf(0), (Rows{{GetResourceText(61, 316), -1}}));

    // A new set named by typing.
    PressId(0, -1);
    Next();
    ASSERT_EQ(WizardState().Page, 2);
    TypeIntoWizardTextBox(Window(), QStringLiteral("Weekend"));
    Next();
    ASSERT_EQ(WizardState().Page, 3);
    EXPECT_EQ(RowsOf(0), (Rows{{GetResourceText(61, 321), -1}, {GetResourceText(61, 325), -2}}));

    // Groceries from under the expense root, and Fuel from under Car, a
    // sub-category: the picker opens a parent with children in place.
    const qint32 expenses = DefaultCategoryFather(13);
    ASSERT_EQ(DefaultCategoryFather(34), 7);
    PressId(0, -1);
    Next();
    ASSERT_EQ(WizardState().Page, 4);
    EXPECT_GE(RowOf(0, expenses), 0) << "the roots are offered";
    SaveWindowPicture(QStringLiteral("category_set_picker.png"));
    PickCategory({expenses}, 13);
    SaveWindowPicture(QStringLiteral("category_set_option1.png"));
    AnswerOptions(1, 2);
    EXPECT_EQ(St().SetDefinition, QStringLiteral("C13,1|"));
    AddCategory({expenses, 7}, 34, 2, 1);
    EXPECT_EQ(St().SetDefinition, QStringLiteral("C13,1|C34,2|"));
    OpenUserCategoriesDatabase(OpenModeRead);
    const QString groceries = FindCategoryName(13);
    const QString fuel = FindCategoryName(34);
    CloseUserCategoriesDatabase();
    EXPECT_EQ(RowsOf(0), (Rows{{GetResourceText(61, 321), -1},
                               {groceries, 13},
                               {fuel, 34},
                               {GetResourceText(61, 325), -2}}));

    // Fuel moved up, with the menu's entries for the last item.
    EXPECT_EQ(MenuAfterPressing(2), (std::vector<qint32>{1, 3, 4}));
    SaveWindowPicture(QStringLiteral("category_set_items_menu.png"));
    PressMenu(1);
    EXPECT_EQ(St().SetDefinition, QStringLiteral("C34,2|C13,1|"));
    EXPECT_EQ(RowsOf(0)[1].second, 34);

    // Groceries edited: its options come preselected, both become no.
    EXPECT_EQ(MenuAfterPressing(2), (std::vector<qint32>{1, 3, 4}));
    PressMenu(3);
    ASSERT_EQ(WizardState().Page, 5);
    EXPECT_EQ(St().SetItemMode, 2);
    EXPECT_EQ(St().SetCategoryID, 13);
    EXPECT_TRUE(LS(0).isSelected(RowOf(0, 1))) << "option 1 was yes";
    AnswerOptions(2, 2);
    EXPECT_EQ(St().SetDefinition, QStringLiteral("C34,2|C13,0|"));
    EXPECT_TRUE(Sets()[1].isEmpty()) << "nothing stored before the save row";

    // Saved: in memory and in the settings table, listed on page 1.
    PressId(0, -2);
    Next();
    ASSERT_EQ(WizardState().Page, 1);
    EXPECT_EQ(Sets()[1], QStringLiteral("Weekend"));
    EXPECT_EQ(Sets()[2], QStringLiteral("C34,2|C13,0|"));
    EXPECT_EQ(Stored(1), QStringLiteral("Weekend"));
    EXPECT_EQ(Stored(2), QStringLiteral("C34,2|C13,0|"));
    EXPECT_EQ(RowsOf(0), (Rows{{QStringLiteral("Weekend"), 1}, {GetResourceText(61, 316), -1}}));
    SaveWindowPicture(QStringLiteral("category_set_list.png"));
    PressWizardCloseBox(Window());
    Settle();
    ASSERT_EQ(Shell().CurrentScreenType, 3);

    // New offers the set; the new action starts with its lines: Fuel's
    // quantity 0 by its second option, Groceries' 1.
    PressNewButton(Window());
    Settle();
    ASSERT_EQ(Window().PopupListCode, PopupCode::CategorySets);
    EXPECT_EQ(RowsOf(0), (Rows{{QStringLiteral("Weekend"), 1}, {GetResourceText(61, 150), -3}}));
    PressWizardListRow(Window(), 0, 0);
    Settle();
    EXPECT_EQ(DetailState().ChosenCategorySet, QStringLiteral("C34,2|C13,0|"));
    ASSERT_TRUE(OpenActionCategoriesDatabase(OpenModeRead, TransactionSetSelector::ActiveSet));
    const db::Handle h = DataStore().ActionCategoriesHandle;
    std::vector<std::tuple<qint32, qint16, float>> lines;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        ActionCategoryRecord r;
        ReadRecordInto(h, r);
        if (r.ActionID == 0) {
            lines.emplace_back(r.CategoryID, r.Order, r.Quantity);
        }
    }
    CloseActionCategoriesDatabase();
    EXPECT_EQ(lines, (std::vector<std::tuple<qint32, qint16, float>>{{34, 0, 0.0f}, {13, 1, 1.0f}}));

    // After a restart the set is listed again.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Sets()[1], QStringLiteral("Weekend"));
    EXPECT_EQ(Sets()[2], QStringLiteral("C34,2|C13,0|"));
    Show(3);
    ShellServices().StartCategorySetsWizard();
    Settle();
    EXPECT_EQ(RowsOf(0), (Rows{{QStringLiteral("Weekend"), 1}, {GetResourceText(61, 316), -1}}));
}

TEST_F(CategorySetRoadTest, PagesRightToLeft)
{
    FoundationUi().RightToLeftLayout = true;
    StoreSets({{1, QStringLiteral("Car")}, {3, QStringLiteral("Shop")}});
    Sets()[2] = QStringLiteral("C13,1|C34,2|");
    StartOnActions();
    EXPECT_EQ(Widget(0).layoutDirection(), Qt::RightToLeft);
    SaveWindowPicture(QStringLiteral("category_set_list_rtl.png"));
    PressId(0, 1);
    Next();
    ASSERT_EQ(WizardState().Page, 2);
    EXPECT_EQ(Window().AFTextboxDetailed->layoutDirection(), Qt::RightToLeft);
    Next();
    ASSERT_EQ(WizardState().Page, 3);
    MenuAfterPressing(1);
    SaveWindowPicture(QStringLiteral("category_set_items_menu_rtl.png"));
    PressRow(0, 0);
    Next();
    ASSERT_EQ(WizardState().Page, 4);
    PressId(0, DefaultCategoryFather(13));
    EXPECT_EQ(LS(0).text(0), QStringLiteral("-->"));
    SaveWindowPicture(QStringLiteral("category_set_picker_rtl.png"));
    PressId(0, 13);
    Next();
    ASSERT_EQ(WizardState().Page, 5);
    SaveWindowPicture(QStringLiteral("category_set_option1_rtl.png"));
}

TEST_F(CategorySetRoadTest, TheUpRowGoesBackAParentAtATime)
{
    StartOnActions();
    PressId(0, -1);
    Next();
    TypeIntoWizardTextBox(Window(), QStringLiteral("Car"));
    Next();
    PressId(0, -1);
    Next();
    ASSERT_EQ(WizardState().Page, 4);
    const qint32 expenses = DefaultCategoryFather(7);
    const std::vector<qint32> top = DataOf(0);
    PressId(0, expenses);
    PressId(0, 7);
    ASSERT_EQ(RowOf(0, -7), 1);
    PressRow(0, 0);
    EXPECT_EQ(RowOf(0, -expenses), 1) << "back at the expense root";
    PressRow(0, 0);
    EXPECT_EQ(DataOf(0), top) << "back at the roots";
    // The parent's own row chooses the parent.
    PressId(0, expenses);
    PressId(0, 7);
    PressId(0, -7);
    Next();
    ASSERT_EQ(WizardState().Page, 5);
    EXPECT_EQ(St().SetCategoryID, 7);
    // Back and Next walk the option pages one at a time.
    Back();
    EXPECT_EQ(WizardState().Page, 4);
    Back();
    EXPECT_EQ(WizardState().Page, 3);
}

}  // namespace
