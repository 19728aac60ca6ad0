// A right-to-left language on the X server: the Actions list (the Hebrew
// test table) keeps a gap between its columns, the drop-down menus run
// right to left with their captions at the right, and choosing the language on Options changes no other
// option; in the shipped Hebrew every list and title line keeps its texts
// apart, both button bars, the arrow keys and a question's buttons run
// from the right, the pie's legend and totals stand right of the disc, and
// (both directions) every chart title shows its selector whole.
#include "display_fixture.h"
#include "screen_reader.h"

#include "options_presses.h"
#include "../support/language_table_support.h"

#include "analysis/analysis_state.h"

#include "datastore/settings_state.h"
#include "detail/detail_child_cells.h"
#include "detail/detail_state.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/currency_line.h"
#include "lists/lists_state.h"
#include "lists/toolbar.h"
#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/language_change.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

namespace {

constexpr qint32 kBankType = 2;
constexpr qint32 kLanguageRow = 9;
constexpr int kLanguageField = 174;
// The pie's legend starts this far below the list's top, under the totals.
constexpr int kLegendTop = 30;

class RightToLeftTest : public OptionsPresses<DisplayTest> {
protected:
    void SetUp() override
    {
        OptionsPresses<DisplayTest>::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
        table_test::CopyFixtureLanguage(QStringLiteral("Hebrew"));
    }
};

TEST_F(RightToLeftTest, TheActionsListKeepsAGapBetweenColumnsAndTheMenusOpenMirrored)
{
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(kBankType, QStringLiteral("Bank")), 0);
    ASSERT_NO_FATAL_FAILURE(OpenNewAction());
    FillOneLine(QStringLiteral("300"));
    PressOk();

    Settings().LanguageName = QStringLiteral("Hebrew");
    ApplyLanguageChange();
    ASSERT_TRUE(FoundationUi().RightToLeftLayout);
    ScreenReader reader(*Window().MainCanvas);
    ChooseMenuItem(QStringLiteral("Actions"));
    ASSERT_TRUE(Shows(QStringLiteral("actions in Hebrew")));
    SaveServerPicture(QStringLiteral("actions_rtl"));

    // The action's line: its texts apart from one another.
    const std::vector<ShownText> shown = reader.Read(LastShown(), Window().Inner->pos() + Window().MainCanvas->pos());
    std::vector<ShownText> line;
    for (const ShownText& t : shown) {
        if (t.text.contains(QStringLiteral("300"))) {
            for (const ShownText& u : shown) {
                if (u.box.top() == t.box.top()) {
                    line.push_back(u);
                }
            }
            break;
        }
    }
    ASSERT_GE(line.size(), 2u) << "the action's line was not read";
    std::sort(line.begin(), line.end(), [](const ShownText& a, const ShownText& b) { return a.box.left() < b.box.left(); });
    for (std::size_t i = 1; i < line.size(); ++i) {
        EXPECT_GE(line[i].box.left() - line[i - 1].box.right(), 4)
            << "'" << line[i - 1].text.toStdString() << "' runs into '" << line[i].text.toStdString() << "'";
    }

    // Every drop-down menu runs right to left (its popup place and marks).
    for (const auto& [name, menu] : Window().Menus) {
        EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft) << name.toStdString();
    }
    QMenu* data = Window().Menus.at(QStringLiteral("Data"));
    QMenuBar* bar = Window().menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(data->menuAction()).center());
    Settle();
    ASSERT_TRUE(data->isVisible());
    EXPECT_TRUE(data->isRightToLeft());
    const QRect box(data->mapToGlobal(QPoint(0, 0)), data->size());
    const QImage menuPicture = data->screen()->grabWindow(0, box.x(), box.y(), box.width(), box.height()).toImage();
    KeepPicture(menuPicture, QStringLiteral("data_menu_rtl"));
    // Its captions stand at its right: the ink inside the frame lies nearer
    // the right edge than the left.
    constexpr int kFrame = 3;
    int inkLeft = menuPicture.width();
    int inkRight = -1;
    for (int y = kFrame; y < menuPicture.height() - kFrame; ++y) {
        for (int x = kFrame; x < menuPicture.width() - kFrame; ++x) {
            if (menuPicture.pixelColor(x, y).lightness() < 100) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        }
    }
    ASSERT_GE(inkRight, inkLeft) << "no caption seen";
    EXPECT_LT(menuPicture.width() - 1 - inkRight, inkLeft) << "captions from " << inkLeft << " to " << inkRight
                                                     << " of " << menuPicture.width();
    data->close();
    Settle();
}

TEST_F(RightToLeftTest, ChoosingTheLanguageOnOptionsLeavesTheSoftKeyboardOption)
{
    const qint32 keyboard = Settings().KeyboardMode;
    ASSERT_NE(keyboard, 0);
    ChooseMenuItem(QStringLiteral("Options"));
    ASSERT_NO_FATAL_FAILURE(EditOptionRow(kLanguageRow));
    Fld(kLanguageField).Text = QStringLiteral("Hebrew");
    PressOk();
    ASSERT_EQ(Settings().LanguageName, QStringLiteral("Hebrew")) << messages_.Texts().join('|').toStdString();
    ASSERT_TRUE(Shows(QStringLiteral("options in Hebrew")));
    SaveServerPicture(QStringLiteral("options_rtl"));
    EXPECT_EQ(Settings().KeyboardMode, keyboard);

    // Kept at the next start too.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("Hebrew"));
    EXPECT_EQ(Settings().KeyboardMode, keyboard);
}

// The household of a few records, then the shipped Hebrew taken on Options
// (or English kept): the screens are read off the X server.
class HebrewScreensTest : public OptionsPresses<DisplayTest>, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        OptionsPresses<DisplayTest>::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
        ChooseMenuItem(QStringLiteral("Accounts"));
        ASSERT_GT(MakeAccount(kBankType, QStringLiteral("Ruth Bank")), 0);
        ASSERT_NO_FATAL_FAILURE(OpenNewAction());
        FillOneLine(QStringLiteral("300"));
        PressOk();
        ASSERT_NO_FATAL_FAILURE(MakeExpense(QStringLiteral("1234.5")));
        ChooseMenuItem(QStringLiteral("Vendors"));
        PressNew();
        Type(226, QStringLiteral("Corner Grocery"));
        Type(228, QStringLiteral("Fruit and bread"));
        PressOk();
        ChooseMenuItem(QStringLiteral("Persons"));
        PressNew();
        Type(235, QStringLiteral("Dana Levi"));
        Type(237, QStringLiteral("Daughter"));
        PressOk();
        if (RightToLeft()) {
            ChooseMenuItem(QStringLiteral("Options"));
            ASSERT_NO_FATAL_FAILURE(EditOptionRow(kLanguageRow));
            Fld(kLanguageField).Text = QStringLiteral("Hebrew");
            PressOk();
            ASSERT_EQ(Settings().LanguageName, QStringLiteral("Hebrew"));
            ASSERT_TRUE(FoundationUi().RightToLeftLayout);
            ASSERT_TRUE(Window().isRightToLeft());
        }
        reader_ = std::make_unique<ScreenReader>(*Window().MainCanvas);
    }

    void TearDown() override
    {
        reader_.reset();
        OptionsPresses<DisplayTest>::TearDown();
    }

    static bool RightToLeft() { return GetParam(); }
    static QString Direction() { return RightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr"); }

    // A second action, an expense: the first sub-category of Expenses and
    // the amount. The Expenses category is kept.
    void MakeExpense(const QString& amount)
    {
        ASSERT_NO_FATAL_FAILURE(OpenNewAction());
        const int cell = FirstCategoryCell();
        ASSERT_GE(cell, 0);
        PressCell(cell);
        ASSERT_GE(OpenPopup(), 0);
        const platform::ListControl& rows = Window().PopupList(OpenPopup());
        for (int i = 0; i < rows.count(); ++i) {
            expenses_ = rows.text(i) == QStringLiteral("Expenses") ? rows.itemData(i) : expenses_;
        }
        ASSERT_GT(expenses_, 0) << "no Expenses row";
        Choose(expenses_);
        while (OpenPopup() >= 0) {
            ChooseFirst();
        }
        PressCell(cell + 1);
        QTest::keyClicks(Window().AFTextboxDetailed, amount);
        Settle();
        PressOk();
    }

    // The step shown on the server, its picture kept, the main canvas read.
    std::vector<ShownText> Step(const QString& name)
    {
        const ::testing::AssertionResult shown = Shows(name);
        if (!shown) {
            ADD_FAILURE() << shown.message();
            return {};
        }
        KeepPicture(LastShown(), Direction() + QLatin1Char('_') + name);
        return reader_->Read(LastShown(), Window().Inner->pos() + Window().MainCanvas->pos());
    }

    // The first text read that is the text.
    static std::vector<ShownText>::const_iterator Find(const std::vector<ShownText>& shown, const QString& text)
    {
        return std::find_if(shown.begin(), shown.end(), [&text](const ShownText& t) { return t.text == text; });
    }

    // The texts of each line read, left to right.
    static std::map<int, std::vector<ShownText>> Lines(const std::vector<ShownText>& shown)
    {
        std::map<int, std::vector<ShownText>> lines;
        for (const ShownText& t : shown) {
            lines[t.box.top()].push_back(t);
        }
        for (auto& [top, line] : lines) {
            std::sort(line.begin(), line.end(),
                      [](const ShownText& a, const ShownText& b) { return a.box.left() < b.box.left(); });
        }
        return lines;
    }

    std::unique_ptr<ScreenReader> reader_;
    qint32 expenses_ = 0;
};

// Every list screen's lines and its title line: no two texts side by side
// run into each other (a number against a date, a title against its month).
// Only the period's dash stands against its months, as a range is written.
TEST_P(HebrewScreensTest, EveryListAndTitleLineKeepsItsTextsApart)
{
    int pairs = 0;
    for (const char* item : {"Accounts", "Vendors", "Categories", "Persons", "Actions", "Payments", "Balances",
                             "ReportByCategories", "BudgetStatus", "Options", "SystemStatus", "Rates", "CategoriesPie"}) {
        SCOPED_TRACE(item);
        ChooseMenuItem(QString::fromLatin1(item));
        const std::vector<ShownText> shown = Step(QString::fromLatin1(item).toLower());
        ASSERT_FALSE(shown.empty());
        // The currency line writes its "=" against the currency on purpose.
        const int currencyLine = CurrencyLine().CurrencyLineY > 0 ? CurrencyLine().CurrencyLineY : ToolbarTop();
        for (const auto& [top, line] : Lines(shown)) {
            if (top >= currencyLine - ListRowHeight() / 2) {
                continue;
            }
            // The title line's parts stand a word's space apart; a list's
            // columns at least the cell's room, either side of its line.
            const int least = top < LayoutMetrics().ListTop ? 5 : 3;
            for (std::size_t i = 1; i < line.size(); ++i) {
                const ShownText& a = line[i - 1];
                const ShownText& b = line[i];
                if (a.text == QStringLiteral("-") || b.text == QStringLiteral("-")) {
                    continue;
                }
                ++pairs;
                EXPECT_GE(b.box.left() - a.box.right(), least)
                    << "'" << a.text.toStdString() << "' runs into '" << b.text.toStdString() << "' at y " << top;
            }
        }
    }
    EXPECT_GT(pairs, 20) << "few lines of two texts read";
}

// Both bars run from the reading start: right to left the first shortcut
// button (Actions) stands at the right end, and the bottom bar's New stands
// right of its Filter; a press on each, where it is drawn, runs its command.
TEST_P(HebrewScreensTest, BothButtonBarsAndTheMenuBarRunFromTheReadingStart)
{
    ChooseMenuItem(QStringLiteral("Rates"));
    const std::vector<ShownText> shown = Step(QStringLiteral("bars"));
    const auto newCaption = Find(shown, GetResourceText(255, 0));
    const auto filterCaption = Find(shown, GetResourceText(255, 3));
    ASSERT_TRUE(newCaption != shown.end() && filterCaption != shown.end()) << "the bottom bar's captions are not read";
    EXPECT_EQ(RightToLeft(), newCaption->box.left() > filterCaption->box.right());

    // The paging arrows: the first-page button at the reading start, its
    // bar at the outer end.
    const int w = Window().MainCanvas->width();
    const int first = (ToolbarButtonLeft(1) + ToolbarButtonRight(1)) / 2;
    const int last = (ToolbarButtonLeft(8) + ToolbarButtonRight(8)) / 2;
    EXPECT_EQ(RightToLeft(), first > w / 2);
    EXPECT_EQ(RightToLeft(), last < w / 2);

    // The shortcut bar: the Actions picture at the reading start's end of
    // the bar; the white end across from it.
    const OVCanvas& bar = *Window().FBCanvas;
    const QImage top = bar.Surface();
    const auto inked = [&top](int x) {
        int n = 0;
        for (int y = 2; y < 32; ++y) {
            n += (top.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        }
        return n;
    };
    const int startX = RightToLeft() ? bar.width() - 18 : 17;
    const int endX = RightToLeft() ? 17 : bar.width() - 18;
    EXPECT_GT(inked(startX), 3) << "no button at the reading start";
    EXPECT_EQ(inked(endX), 0) << "a button at the far end";
    ChooseMenuItem(QStringLiteral("Accounts"));
    Click(Window().FBCanvas, QPoint(startX, 16));
    Settle();
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Actions);
    const int paymentsX = RightToLeft() ? bar.width() - 18 - 34 : 17 + 34;
    Click(Window().FBCanvas, QPoint(paymentsX, 16));
    Settle();
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    SaveServerPicture(Direction() + QStringLiteral("_shortcut_payments"));

    // The New button pressed where it is drawn opens the new record.
    ChooseMenuItem(QStringLiteral("Persons"));
    ASSERT_TRUE(Shows(QStringLiteral("persons")));
    ClickMainCanvas(QPoint(newCaption->box.center().x(), ToolbarTop() + 5));
    Settle();
    EXPECT_TRUE(Window().DetailedCanvas->isVisible()) << "New did not open the window";

    // The menu bar: File at the reading start, Help at the far end.
    QMenuBar* menus = Window().menuBar();
    const QRect file = menus->actionGeometry(Window().Menus.at(QStringLiteral("File"))->menuAction());
    const QRect help = menus->actionGeometry(Window().Menus.at(QStringLiteral("Help"))->menuAction());
    EXPECT_EQ(RightToLeft(), file.left() > help.right());
}

// The pie's legend and its totals ("T" and "M" with their figures) stand
// on the reading start's side of the disc, the legend's swatch leading and
// the totals' letters at the outer edge; the slice's name and share read
// as one entry.
TEST_P(HebrewScreensTest, ThePieLegendStandsOnTheReadingStartsSide)
{
    ListFilterValues().CategoryFilter = expenses_;
    ChooseMenuItem(QStringLiteral("CategoriesPie"));
    const std::vector<ShownText> shown = Step(QStringLiteral("pie"));
    const int r = LayoutMetrics().PieRadius;
    const int centre = Shell().CenterX;
    int entries = 0;
    for (const ShownText& t : shown) {
        // The share is bound to the name's last word by a no-break space.
        if (!QString(t.text).replace(QChar(0x00A0), QLatin1Char(' ')).endsWith(QStringLiteral(" 100%")) ||
            t.box.top() < LayoutMetrics().ListTop) {
            continue;
        }
        ++entries;
        if (RightToLeft()) {
            EXPECT_GT(t.box.left(), centre + r) << t.text.toStdString();
        } else {
            EXPECT_LT(t.box.right(), centre - r) << t.text.toStdString();
        }
    }
    EXPECT_EQ(entries, 1) << "the one slice's legend entry is not read";

    const QString total = QString::number(qint64(RoundHalfEven(AnalysisState().PieTotal)));
    ASSERT_NE(AnalysisState().PieTotal, 0.0);
    for (const auto& [letter, figure] : {std::pair{QStringLiteral("T"), total}, std::pair{QStringLiteral("M"), QString()}}) {
        SCOPED_TRACE(letter.toStdString());
        const auto label = std::find_if(shown.begin(), shown.end(), [&](const ShownText& t) {
            return t.text == letter && t.box.bottom() < LayoutMetrics().ListTop + kLegendTop;
        });
        ASSERT_TRUE(label != shown.end()) << "the letter is not read";
        // Its figure: the text of its row beside it.
        const auto value = std::find_if(shown.begin(), shown.end(), [&](const ShownText& t) {
            return t.box.top() == label->box.top() && t.text != letter && (figure.isEmpty() || t.text == figure);
        });
        ASSERT_TRUE(value != shown.end()) << "the figure is not read";
        if (RightToLeft()) {
            EXPECT_GT(value->box.left(), centre + r);
            EXPECT_GT(label->box.left(), value->box.right());
        } else {
            EXPECT_LT(value->box.right(), centre - r);
            EXPECT_LT(label->box.right(), value->box.left());
        }
    }
}

// The arrow keys page a list by the paging button drawn on their side:
// right to left Left presses the next page's button, which stands at the
// left with its arrow pointing left.
TEST_P(HebrewScreensTest, TheArrowKeysPressThePagingButtonOnTheirSide)
{
    ChooseMenuItem(QStringLiteral("Persons"));
    ASSERT_TRUE(Shows(QStringLiteral("persons")));
    auto& press = ShellServices().ToolbarButtonClick;
    const auto kept = press;
    int pressed = 0;
    press = [&kept, &pressed](int x) {
        pressed = ToolbarButtonAt(x);
        kept(x);
    };
    for (const auto& [key, next] : {std::pair{Qt::Key_Left, RightToLeft()}, std::pair{Qt::Key_Right, !RightToLeft()}}) {
        SCOPED_TRACE(key == Qt::Key_Left ? "Left" : "Right");
        pressed = 0;
        QTest::keyClick(Window().MainCanvas, key);
        Settle();
        EXPECT_EQ(pressed, next ? 7 : 2);
        const int other = pressed == 2 ? 7 : 2;
        EXPECT_EQ(key == Qt::Key_Left, ToolbarButtonLeft(pressed) < ToolbarButtonLeft(other))
            << "the key pressed the button on the other side";
    }
    press = kept;
}

// A question's Yes and No read from the reading start as the button bars:
// right to left Yes stands right of No; a press on No where it is drawn
// answers no.
TEST_P(HebrewScreensTest, AQuestionsButtonsRunFromTheReadingStart)
{
    ScreenReader panel(*Window().AboutCanvas);
    ChooseMenuItem(QStringLiteral("EraseAll"));
    ASSERT_TRUE(IsAboutCanvasVisible());
    ASSERT_EQ(MessagePanel().MsgButtonCount, 2);
    ASSERT_TRUE(Shows(QStringLiteral("erase question")));
    KeepPicture(LastShown(), Direction() + QStringLiteral("_erase_question"));
    const std::vector<ShownText> read = panel.Read(LastShown(), Window().Inner->pos() + Window().AboutCanvas->pos());
    const auto yes = Find(read, GetResourceText(255, 7));
    const auto no = Find(read, GetResourceText(255, 8));
    ASSERT_TRUE(yes != read.end() && no != read.end()) << "the question's buttons are not read";
    EXPECT_EQ(RightToLeft(), yes->box.left() > no->box.right());

    Click(Window().AboutCanvas, no->box.center());
    Settle();
    EXPECT_FALSE(IsAboutCanvasVisible());
    ChooseMenuItem(QStringLiteral("Vendors"));
    const std::vector<ShownText> vendors = Step(QStringLiteral("vendors_kept"));
    EXPECT_TRUE(Find(vendors, QStringLiteral("Corner Grocery")) != vendors.end()) << "the data went on a no";
}

// The detail window's OK, Cancel and third button and a wizard's Back and
// Next run from the reading start as the question's buttons do: right to
// left OK stands at the right, Back at the right; a press where each is
// drawn does what it says.
TEST_P(HebrewScreensTest, TheDetailWindowAndAWizardRunTheirButtonsFromTheReadingStart)
{
    ChooseMenuItem(QStringLiteral("Actions"));
    ASSERT_NO_FATAL_FAILURE(OpenNewAction());
    ASSERT_TRUE(Shows(QStringLiteral("new action")));
    KeepPicture(LastShown(), Direction() + QStringLiteral("_detail_buttons"));
    const DetailEditorState& d = DetailState();
    ASSERT_TRUE(d.ThirdButtonShown);
    EXPECT_EQ(RightToLeft(), d.OkButtonLeft > d.CancelButtonLeft);
    EXPECT_EQ(RightToLeft(), d.CancelButtonLeft > d.ThirdButtonLeft);
    Click(Window().DetailedCanvas, QPoint(d.CancelButtonLeft + Fonts().DetailButtonWidth / 2, d.DetailButtonsTop + 4));
    Settle();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible()) << "Cancel where it is drawn did not close the window";

    ChooseMenuItem(QStringLiteral("Import"));
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    ASSERT_TRUE(Shows(QStringLiteral("import wizard")));
    KeepPicture(LastShown(), Direction() + QStringLiteral("_wizard_arrows"));
    const WizardStateRecord& wz = WizardState();
    EXPECT_EQ(RightToLeft(), wz.BackLeft > wz.NextLeft);
    const int page = wz.Page;
    Click(Window().DetailedCanvas, QPoint(wz.NextLeft + 17, wz.ButtonsTop + 7));
    Settle();
    EXPECT_NE(WizardState().Page, page) << "Next where it is drawn did not turn the page";
    Click(Window().DetailedCanvas, QPoint(wz.BackLeft + 17, wz.ButtonsTop + 7));
    Settle();
    EXPECT_EQ(WizardState().Page, page) << "Back where it is drawn did not go back";
}

// Each chart's title line shows its selector's text whole, the longest
// chart title ("Category bars") beside "Choose a category" too.
TEST_P(HebrewScreensTest, EveryChartTitleShowsItsSelectorWhole)
{
    ListFilterValues().CategoryFilter = 0;
    ListFilterValues().AccountFilter = -9999;
    const struct {
        const char* item;
        QString selector;
    } charts[] = {
        {"CategoriesBar", GetResourceText(212, 5)},
        {"CategoriesPie", GetResourceText(212, 5)},
        {"PersonsPie", GetResourceText(212, 5)},
        {"Forecast", Language().UITexts[84]},
    };
    for (const auto& chart : charts) {
        SCOPED_TRACE(chart.item);
        ASSERT_FALSE(chart.selector.isEmpty());
        ChooseMenuItem(QString::fromLatin1(chart.item));
        const std::vector<ShownText> shown = Step(QString::fromLatin1(chart.item).toLower() + QStringLiteral("_title"));
        const QStringList title = TextsWithin(shown, 0, LayoutMetrics().ListTop);
        EXPECT_TRUE(title.contains(chart.selector)) << title.join(QLatin1Char('|')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, HebrewScreensTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("RightToLeft") : std::string("LeftToRight");
                         });

}  // namespace
