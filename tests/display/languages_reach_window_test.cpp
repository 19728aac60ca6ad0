// The main screens in Hebrew, Arabic, Russian, German and Japanese on the X
// server, the language taken on Options: what the window shows is read
// back and is the language's own texts (only the names typed stay), right
// to left where the language reads so. In Arabic, Hebrew, German and
// Japanese the screens whose texts were fitted to every language (the sort
// question, Options, Report by categories, the pie's legend, the
// dashboard, the import wizard's first page, in Arabic a menu's access
// key) reach the window whole.
#include "display_fixture.h"
#include "screen_reader.h"

#include "options_presses.h"
#include "interface_texts.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr qint32 kBankType = 2;
constexpr qint32 kLanguageRow = 9;
constexpr int kLanguageField = 174;
constexpr qint32 kIncomeRoot = 999;
const QString kAccountName = QStringLiteral("Ruth Bank");

struct ShownLanguage {
    const char* name;
    bool rightToLeft;
    bool latinScript;
};

const ShownLanguage kShownLanguages[] = {
    {"Hebrew", true, false}, {"Arabic", true, false}, {"Russian", false, false},
    {"German", false, true}, {"Japanese", false, false},
};

class LanguagesDisplayTest : public OptionsPresses<DisplayTest>, public ::testing::WithParamInterface<ShownLanguage> {
protected:
    void SetUp() override
    {
        OptionsPresses<DisplayTest>::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
    }

    // The texts the window shows of the canvas now, read from the server.
    QStringList Read(ScreenReader& reader, const QWidget& canvas)
    {
        QStringList out;
        for (const ShownText& t : reader.Read(LastShown(), Window().Inner->pos() + canvas.pos())) {
            out << t.text;
        }
        return out;
    }

    // The screen shown, kept as a picture, and what the window shows of it
    // read: some of the language's own texts, none in English.
    void ExpectScreenReads(const QString& step, ScreenReader& reader, const QWidget& canvas, int ownAtLeast = 2)
    {
        ASSERT_TRUE(Shows(step));
        SaveServerPicture(language_ + QLatin1Char('_') + step);
        const QStringList shown = Read(reader, canvas);
        QStringList english;
        int own = 0;
        for (const QString& text : shown) {
            if (finder_->IsEnglish(text)) {
                english << text;
            }
            own += ownTexts_.contains(text.trimmed()) ? 1 : 0;
        }
        EXPECT_GE(own, ownAtLeast) << step.toStdString() << " reads: " << shown.join(u'|').toStdString();
        EXPECT_TRUE(english.isEmpty()) << step.toStdString() << ": " << english.join(u'|').toStdString();
    }

    QString language_;
    QSet<QString> ownTexts_;
    std::unique_ptr<interface_texts::EnglishFinder> finder_;
};

TEST_P(LanguagesDisplayTest, TheMainScreensReadInTheLanguage)
{
    const ShownLanguage& l = GetParam();
    language_ = QString::fromLatin1(l.name);
    ownTexts_ = interface_texts::TableTexts(QStringLiteral(COINHARBOR_SOURCE_DIR), language_);
    finder_ = std::make_unique<interface_texts::EnglishFinder>(QStringLiteral(COINHARBOR_SOURCE_DIR), language_,
                                                               l.latinScript, QStringList{kAccountName});
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(kBankType, kAccountName), 0);
    ASSERT_NO_FATAL_FAILURE(OpenNewAction());
    FillOneLine(QStringLiteral("300"));
    PressOk();

    ChooseMenuItem(QStringLiteral("Options"));
    ASSERT_NO_FATAL_FAILURE(EditOptionRow(kLanguageRow));
    Fld(kLanguageField).Text = language_;
    PressOk();
    ASSERT_EQ(Settings().LanguageName, language_) << messages_.Texts().join(u'|').toStdString();
    if (IsAboutCanvasVisible() && MessagePanel().MsgButtonCount > 0) {
        Click(Window().AboutCanvas, QPoint(MessagePanel().MsgButton1Left + 25, MessagePanel().MsgButtonTop + 4));
    }
    ASSERT_FALSE(IsAboutCanvasVisible());
    EXPECT_EQ(FoundationUi().RightToLeftLayout, l.rightToLeft);

    ScreenReader main(*Window().MainCanvas);
    ScreenReader detail(*Window().DetailedCanvas);
    ChooseMenuItem(QStringLiteral("Actions"));
    ASSERT_NO_FATAL_FAILURE(ExpectScreenReads(QStringLiteral("actions"), main, *Window().MainCanvas));
    // The bottom bar stays whole in the window whatever the menu bar's
    // height in the language's face: its New button is read.
    EXPECT_TRUE(Read(main, *Window().MainCanvas).contains(GetResourceText(255, 0)))
        << Read(main, *Window().MainCanvas).join(u'|').toStdString();
    // The action's row: its date first in reading order.
    const std::vector<ShownText> shown = main.Read(LastShown(), Window().Inner->pos() + Window().MainCanvas->pos());
    const auto find = [&shown](const QString& part) {
        return std::find_if(shown.begin(), shown.end(), [&part](const ShownText& t) { return t.text.contains(part); });
    };
    const auto date = find(QStringLiteral("14/12/"));
    const auto amount = find(QStringLiteral("300"));
    ASSERT_TRUE(date != shown.end() && amount != shown.end()) << "the action's row is not read";
    EXPECT_EQ(l.rightToLeft, date->box.left() > amount->box.right());

    // The action's window, through its row's menu (the first row is the
    // heading).
    ASSERT_EQ(PageRows().size(), 2u);
    ASSERT_NO_FATAL_FAILURE(OptionRowCommand(PageRows().back(), kEditCommand));
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    ASSERT_NO_FATAL_FAILURE(ExpectScreenReads(QStringLiteral("action_window"), detail, *Window().DetailedCanvas));
    PressOk();

    for (const char* item : {"Payments", "Balances", "CategoriesPie"}) {
        ChooseMenuItem(QString::fromLatin1(item));
        ASSERT_NO_FATAL_FAILURE(ExpectScreenReads(QString::fromLatin1(item).toLower(), main, *Window().MainCanvas));
    }
    ChooseMenuItem(QStringLiteral("Import"));
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    // The page's title is drawn on a gradient the reader does not read; its
    // choices are the rows of a list over the page.
    ASSERT_NO_FATAL_FAILURE(ExpectScreenReads(QStringLiteral("import_wizard"), detail, *Window().DetailedCanvas, 1));
    const QListWidget& choices = *Window().LS[0];
    ASSERT_TRUE(choices.isVisible());
    ASSERT_GE(choices.count(), 2);
    for (int row = 0; row < choices.count(); ++row) {
        EXPECT_FALSE(finder_->IsEnglish(choices.item(row)->text())) << choices.item(row)->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguagesDisplayTest, ::testing::ValuesIn(kShownLanguages),
                         [](const ::testing::TestParamInfo<ShownLanguage>& info) { return std::string(info.param.name); });

class FittedScreensDisplayTest : public LanguagesDisplayTest {};

const ShownLanguage kFittedLanguages[] = {
    {"Arabic", true, false}, {"Hebrew", true, false}, {"German", false, true}, {"Japanese", false, false}};

TEST_P(FittedScreensDisplayTest, TheFittedScreensReachTheWindowWhole)
{
    const ShownLanguage& l = GetParam();
    language_ = QString::fromLatin1(l.name);
    ownTexts_ = interface_texts::TableTexts(QStringLiteral(COINHARBOR_SOURCE_DIR), language_);
    // Options' language row shows the table's name.
    finder_ = std::make_unique<interface_texts::EnglishFinder>(QStringLiteral(COINHARBOR_SOURCE_DIR), language_,
                                                               l.latinScript, QStringList{kAccountName, language_});
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(kBankType, kAccountName), 0);
    ASSERT_NO_FATAL_FAILURE(OpenNewAction());
    FillOneLine(QStringLiteral("300"));
    PressOk();

    ScreenReader about(*Window().AboutCanvas);
    ScreenReader main(*Window().MainCanvas);
    ScreenReader detail(*Window().DetailedCanvas);
    std::vector<std::unique_ptr<ScreenReader>> titles;
    for (PaneControls& pane : Window().Panes) {
        titles.push_back(std::make_unique<ScreenReader>(*pane.WinTitleCanvas));
    }

    // The sort question that follows the change (setting 40 leaving the
    // order to it): both its buttons read.
    SaveDefault(40, 0);
    Settings().CategoryOrderMode = 0;
    ChooseMenuItem(QStringLiteral("Options"));
    ASSERT_NO_FATAL_FAILURE(EditOptionRow(kLanguageRow));
    Fld(kLanguageField).Text = language_;
    PressOk();
    ASSERT_EQ(Settings().LanguageName, language_) << messages_.Texts().join(u'|').toStdString();
    EXPECT_EQ(FoundationUi().RightToLeftLayout, l.rightToLeft);
    ASSERT_TRUE(IsAboutCanvasVisible());
    ASSERT_EQ(MessagePanel().PendingMsgAction, QStringLiteral("S"));
    ASSERT_NO_FATAL_FAILURE(ExpectScreenReads(QStringLiteral("sort_question"), about, *Window().AboutCanvas));
    const QStringList question = Read(about, *Window().AboutCanvas);
    for (const QString& caption : {GetResourceText(255, 7), GetResourceText(255, 8)}) {
        EXPECT_TRUE(question.contains(caption)) << caption.toStdString() << " not read: " << question.join(u'|').toStdString();
    }
    Click(Window().AboutCanvas, QPoint(MessagePanel().MsgButton1Left + 25, MessagePanel().MsgButtonTop + 4));
    ASSERT_FALSE(IsAboutCanvasVisible());

    // The pie of the income categories, where the action's amount stands:
    // its legend is drawn.
    ListFilterValues().CategoryFilter = kIncomeRoot;
    for (const char* item : {"Options", "ReportByCategories", "CategoriesPie"}) {
        ChooseMenuItem(QString::fromLatin1(item));
        ASSERT_NO_FATAL_FAILURE(ExpectScreenReads(QString::fromLatin1(item).toLower(), main, *Window().MainCanvas));
    }

    // Each pane's title read whole in its strip, the strip inside the
    // window (a pane laid past its edge with no width shows nothing).
    ChooseMenuItem(QStringLiteral("ViewEnhanced"));
    ASSERT_TRUE(Shows(QStringLiteral("dashboard")));
    SaveServerPicture(language_ + QStringLiteral("_dashboard"));
    int read = 0;
    for (std::size_t n = 0; n < Window().Panes.size(); ++n) {
        const OVCanvas& title = *Window().Panes[n].WinTitleCanvas;
        if (!title.isVisible() || title.width() == 0) {
            continue;
        }
        SCOPED_TRACE(n + 1);
        EXPECT_TRUE(Window().Inner->rect().contains(title.geometry())) << "the title strip leaves the window";
        const QStringList shown = Read(*titles[n], title);
        read += int(shown.size());
        for (const QString& text : shown) {
            EXPECT_FALSE(finder_->IsEnglish(text)) << text.toStdString();
        }
    }
    EXPECT_GE(read, 2) << "no pane title is read";
    ChooseMenuItem(QStringLiteral("ViewEnhanced"));

    ChooseMenuItem(QStringLiteral("Import"));
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    ASSERT_NO_FATAL_FAILURE(ExpectScreenReads(QStringLiteral("import_wizard"), detail, *Window().DetailedCanvas, 1));

    if (language_ == u"Arabic") {
        // A menu whose caption has an access key, open on the server.
        QMenu* data = Window().Menus.at(QStringLiteral("Data"));
        ASSERT_TRUE(data->title().contains(QLatin1Char('&'))) << data->title().toStdString();
        QMenuBar* bar = Window().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(data->menuAction()).center());
        Settle();
        ASSERT_TRUE(data->isVisible());
        const QRect menu(data->mapToGlobal(QPoint(0, 0)), data->size());
        const QRect menus(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        const QRect both = menu | menus;
        KeepPicture(data->screen()->grabWindow(0, both.x(), both.y(), both.width(), both.height()).toImage(),
                    language_ + QStringLiteral("_data_menu"));
        data->close();
        Settle();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, FittedScreensDisplayTest, ::testing::ValuesIn(kFittedLanguages),
                         [](const ::testing::TestParamInfo<ShownLanguage>& info) { return std::string(info.param.name); });

}  // namespace
