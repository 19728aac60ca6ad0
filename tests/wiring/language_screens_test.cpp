// Every interface language on the main screens of the real program: chosen
// on the first run's language page of a fresh folder, and on Options. What
// the canvases draw must be the language's own texts (only names and
// numbers may stay as they were typed), not cut by the box they were drawn
// into, right to left where the language reads so, with Arabic letters
// joined.
#include "program_fixture.h"

#include "detail_window_presses.h"
#include "option_row_presses.h"
#include "wizard_presses.h"
#include "interface_texts.h"

#include "wiring/layer_wiring.h"

#include "analysis/fund_yields.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/site_address.h"
#include "platform/ui/messagebox.h"
#include "shell/shell_seams.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "lists/toolbar.h"
#include "foundation/widgets/canvas.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"
#include "shell/list_drawing.h"
#include "shell/frm_main.h"
#include "platform/widgets/flex_grid_view.h"

#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTreeWidget>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr qint32 kBankType = 2;
constexpr int kLanguageRow = 9;
const QString kAccountName = QStringLiteral("Ruth Bank");
// The language, how it reads, and the most texts its screens may cut (what
// was measured once the translations were shortened; a cut text more is a
// fault).
struct LanguageCase {
    const char* name;
    bool rightToLeft;
    bool arabicScript;
    bool latinScript;
    int cutTexts;
};

const LanguageCase kLanguages[] = {
    {"English", false, false, true, 0},     {"Arabic", true, true, false, 0},
    {"Chinese", false, false, false, 0},    {"ChineseSim", false, false, false, 0},
    {"Dutch", false, false, true, 0},       {"Finnish", false, false, true, 0},
    {"French", false, false, true, 0},      {"German", false, false, true, 0},
    {"Greek", false, false, false, 0},      {"Hebrew", true, false, false, 0},
    {"Italian", false, false, true, 0},     {"Japanese", false, false, false, 0},
    {"Korean", false, false, false, 0},     {"Persian", true, true, false, 0},
    {"Polish", false, false, true, 0},      {"Portuguese", false, false, true, 0},
    {"Russian", false, false, false, 0},    {"Serbian", false, false, true, 0},
    {"Spanish", false, false, true, 0},     {"Swedish", false, false, true, 0},
};

const LanguageCase& LanguageNamed(const char* name)
{
    return *std::find_if(std::begin(kLanguages), std::end(kLanguages),
                         [name](const LanguageCase& l) { return qstrcmp(l.name, name) == 0; });
}

// The screens whose shortened texts are counted as well.
const QStringList kReportScreens = {QStringLiteral("Report by categories"), QStringLiteral("dashboard"),
                                    QStringLiteral("dashboard 640x480"), QStringLiteral("Options")};

struct DrawnText {
    QString screen;
    const OVCanvas* canvas;
    QRect box;
    QRect needed;
    QString text;
    QFont font;

    // Across, the text's advance must stay in its box; down, its ink (a
    // line box is taller than the glyphs, by much in a CJK face).
    bool Cut() const
    {
        if (box.isEmpty() || needed.left() < box.left() || needed.right() > box.right()) {
            return true;
        }
        const QFontMetrics m(font);
        const QRect ink = m.tightBoundingRect(text);
        const int below = m.descent() - std::max(0, ink.bottom());
        return needed.bottom() - below > box.bottom();
    }
};

bool HasLetter(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetter()) {
            return true;
        }
    }
    return false;
}

// The Arabic and Persian letters, and those that join only to the letter
// before them (no join can follow them).
bool IsArabicLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0620 && u <= 0x064A) || u == 0x067E || u == 0x0686 || u == 0x0698 || u == 0x06A9 ||
           u == 0x06AF || u == 0x06CC;
}

bool JoinsOnlyBefore(QChar c)
{
    static const QString letters = QStringLiteral("\u0621\u0622\u0623\u0624\u0625\u0627\u0629\u062F\u0630\u0631\u0632\u0648\u0698");
    return letters.contains(c);
}

// Whether two letters of the text stand where Arabic script joins them.
bool HasJoin(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (IsArabicLetter(text[i]) && !JoinsOnlyBefore(text[i]) && IsArabicLetter(text[i + 1])) {
            return true;
        }
    }
    return false;
}

class LanguageScreensTest : public OptionRowPresses<DetailPresses<ProgramTest>> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        OptionRowPresses<DetailPresses<ProgramTest>>::SetUp();
        OVCanvas::SetTextMeasure([this](const OVCanvas& canvas, const QRect& box, const QRect& needed,
                                        const QString& text) {
            if (!screen_.isEmpty()) {
                // What of the canvas the window shows: a canvas may reach
                // past the window's edge.
                const QPoint at = canvas.mapToGlobal(QPoint(0, 0)) - Window().mapToGlobal(QPoint(0, 0));
                const QRect inWindow = box & (QRect(at, canvas.size()) & Window().rect()).translated(-at);
                drawn_.push_back({screen_, &canvas, inWindow, needed, text, canvas.SurfaceFont()});
            }
        });
    }
    void TearDown() override
    {
        OVCanvas::SetTextMeasure({});
        OptionRowPresses<DetailPresses<ProgramTest>>::TearDown();
    }

    void NextPage()
    {
        Act([this] { PressWizardNext(Window()); });
    }
    bool OnFirstRunPage(int page) { return WizardState().Kind == 1 && WizardState().Page == page; }

    // The first run answered as a user in the USA who takes the language.
    void ChooseOnFirstRun(const QString& language)
    {
        answerFirstRun_ = false;
        Shell().SystemCountryName = [] { return QStringLiteral("USA"); };
        ASSERT_TRUE(StartAndSettle());
        for (const int page : {1, 3, 4}) {
            ASSERT_TRUE(OnFirstRunPage(page)) << "page " << page;
            NextPage();
        }
        ASSERT_TRUE(OnFirstRunPage(5));
        QListWidget& list = *Window().LS[0];
        const auto found = list.findItems(language, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << "the language page does not offer " << language.toStdString();
        list.scrollToItem(found.front());
        PressWizardListRow(Window(), 0, list.row(found.front()));
        Settle();
        NextPage();
        ASSERT_TRUE(OnFirstRunPage(7)) << messages_.Texts().join(u'|').toStdString();
        NextPage();
        ASSERT_EQ(Window().StartupStage, 11.0f) << messages_.Texts().join(u'|').toStdString();
        ASSERT_EQ(Settings().LanguageName, language);
    }

    // The language taken on Options' language row, the question that
    // follows left open.
    void TakeOnOptions(const QString& language)
    {
        OpenOptionRow(kLanguageRow);
        PressOptionValue();
        ChooseValueText(language);
        PressOk();
        ASSERT_EQ(Settings().LanguageName, language) << messages_.Texts().join(u'|').toStdString();
    }

    // The language taken on Options, the question that follows answered.
    void ChooseOnOptions(const QString& language)
    {
        ASSERT_NO_FATAL_FAILURE(TakeOnOptions(language));
        CloseQuestion();
    }

    void CloseQuestion()
    {
        if (IsAboutCanvasVisible() && MessagePanel().MsgButtonCount > 0) {
            QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                              QPoint(MessagePanel().MsgButton1Left + 25, MessagePanel().MsgButtonTop + 4));
            Settle();
        }
    }

    // What a step draws, noted under the screen's name.
    void Draw(const QString& screen, const std::function<void()>& step)
    {
        screen_ = screen;
        step();
        Settle();
        NoteBoxes();
        screen_.clear();
    }

    // The boxes the program lays its texts into, as they stand now: the
    // detail window's fields and buttons, the bottom bar's buttons.
    void NoteBoxes()
    {
        const OVCanvas* detail = Window().DetailedCanvas;
        if (detail->isVisible() && WizardState().Kind == 0) {
            const DetailEditorState& s = DetailState();
            for (const DetailPage& p : s.DetailPageTable) {
                for (int i = p.FirstField; i <= p.LastField && p.LastField > 0; ++i) {
                    const DetailField& f = Fld(i);
                    if (f.Visible != 0 && f.Right > f.Left) {
                        boxes_.push_back({screen_, detail,
                                          QRect(QPoint(f.Left, p.Top + f.Top - p.ScrollOffset),
                                                QPoint(f.Right, p.Top + f.Bottom - p.ScrollOffset))});
                    }
                }
            }
            const int width = Fonts().DetailButtonWidth;
            for (const int left : {s.OkButtonLeft, s.CancelButtonLeft, s.ThirdButtonLeft}) {
                boxes_.push_back({screen_, detail, QRect(left, s.DetailButtonsTop - 4, width, 24)});
            }
        }
        for (int button = 1; button <= 8; ++button) {
            boxes_.push_back({screen_, Window().MainCanvas,
                              QRect(QPoint(ToolbarButtonLeft(button), ToolbarTop()),
                                    QPoint(ToolbarButtonRight(button), ToolbarBottom()))});
        }
    }

    // The main screens with an account and an action of the user's.
    void DrawMainScreens()
    {
        ChooseMenuItem(QStringLiteral("Accounts"));
        ASSERT_GT(MakeAccount(kBankType, kAccountName), 0);
        Draw(QStringLiteral("action window"), [this] {
            OpenNewAction();
            FillOneLine(QStringLiteral("300"));
            SaveWindowPicture(QStringLiteral("action_window_") + language_ + QStringLiteral(".png"));
        });
        PressOk();
        Draw(QStringLiteral("Actions"), [this] { ChooseMenuItem(QStringLiteral("Actions")); });
        SaveWindowPicture(QStringLiteral("actions_") + language_ + QStringLiteral(".png"));
        Draw(QStringLiteral("Payments"), [this] { ChooseMenuItem(QStringLiteral("Payments")); });
        Draw(QStringLiteral("Balances"), [this] { ChooseMenuItem(QStringLiteral("Balances")); });
        Draw(QStringLiteral("chart"), [this] { ChooseMenuItem(QStringLiteral("CategoriesPie")); });
        SaveWindowPicture(QStringLiteral("chart_") + language_ + QStringLiteral(".png"));
        Draw(QStringLiteral("wizard"), [this] { ChooseMenuItem(QStringLiteral("Import")); });
        SaveWindowPicture(QStringLiteral("wizard_") + language_ + QStringLiteral(".png"));
        ASSERT_TRUE(Window().DetailedCanvas->isVisible());
        PressWizardCloseBox(Window());
        Settle();
    }

    // An expense in Holidays and travel, the longest built-in name the
    // reports show, on a line of a new action.
    void AddTravelExpense()
    {
        constexpr qint32 kExpenses = 998;
        constexpr qint32 kTravel = 18;
        ASSERT_NO_FATAL_FAILURE(OpenNewAction());
        // The lines stand on the window's second screenful.
        PressMore();
        int cell = -1;
        for (int i = kFirstChildCell; i <= kLastChildCell && cell < 0; ++i) {
            if (Fld(i).Visible != 0 && Fld(i).Kind == 2) {
                cell = i;
            }
        }
        ASSERT_GE(cell, 0) << "no category cell";
        PressCell(cell);
        const auto offers = [this](qint32 code) {
            const platform::ListControl& rows = Window().PopupList(OpenPopup());
            for (int i = 0; i < rows.count(); ++i) {
                if (rows.itemData(i) == code) {
                    return true;
                }
            }
            return false;
        };
        for (int level = 0; level < 3 && OpenPopup() >= 0; ++level) {
            ASSERT_NO_FATAL_FAILURE(Choose(offers(kTravel) ? kTravel : kExpenses));
        }
        PressCell(cell + 1);
        QTest::keyClicks(Window().AFTextboxDetailed, QStringLiteral("1200"));
        Settle();
        ASSERT_NO_FATAL_FAILURE(PressOk());
    }

    // Report by categories, the dashboard's first page and Options, in the
    // window the main screens were drawn in.
    void DrawReportScreens()
    {
        ASSERT_NO_FATAL_FAILURE(AddTravelExpense());
        ChooseMenuItem(QStringLiteral("ReportByCategories"));
        // The expenses node (the list's second row under the header) opened
        // with a press on its mark.
        const int markX = 6;
        const QPoint mark(c_rightToLeft_ ? Window().MainCanvas->width() - 1 - markX : markX,
                          ListRowTop(2) + ListRowHeight() / 2);
        Draw(QStringLiteral("Report by categories"), [this, mark] {
            QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, mark);
        });
        SaveWindowPicture(QStringLiteral("report_by_categories_") + language_ + QStringLiteral(".png"));
        Draw(QStringLiteral("dashboard"), [this] { ChooseMenuItem(QStringLiteral("ViewEnhanced")); });
        NoteOverdrawnTitles();
        SaveWindowPicture(QStringLiteral("dashboard_") + language_ + QStringLiteral(".png"));
        // Again in a small window, where the panes are narrow.
        const QSize size = Window().size();
        ChooseMenuItem(QStringLiteral("ViewEnhanced"));
        Window().resize(640, 480);
        Settle();
        Draw(QStringLiteral("dashboard 640x480"), [this] { ChooseMenuItem(QStringLiteral("ViewEnhanced")); });
        ExpectPanesInsideWindow();
        NoteOverdrawnTitles();
        SaveWindowPicture(QStringLiteral("dashboard_640x480_") + language_ + QStringLiteral(".png"));
        Window().resize(size);
        Settle();
        ChooseMenuItem(QStringLiteral("ViewEnhanced"));
        Settle();
        Draw(QStringLiteral("Options"), [this] { ChooseMenuItem(QStringLiteral("Options")); });
        SaveWindowPicture(QStringLiteral("options_") + language_ + QStringLiteral(".png"));
    }

    // Each pane shown lies inside the window: its title strip, its grid or
    // tree, and its chart canvas, which is 2 pixels wider than the pane and
    // may reach as far past the right edge. A pane laid past the right edge
    // with no width (a row of fewer panes) shows nothing.
    void ExpectPanesInsideWindow()
    {
        const QRect window = Window().rect();
        const auto place = [this](const QWidget* c) { return QRect(c->mapTo(&Window(), QPoint(0, 0)), c->size()); };
        for (std::size_t n = 0; n < Window().Panes.size(); ++n) {
            const PaneControls& p = Window().Panes[n];
            if (!p.WinTitleCanvas->isVisible() || p.WinTitleCanvas->width() == 0) {
                continue;
            }
            EXPECT_TRUE(window.contains(place(p.WinTitleCanvas))) << "pane " << n + 1 << "'s title";
            if (p.GCanvas->isVisible()) {
                EXPECT_TRUE(window.contains(place(p.GCanvas).adjusted(0, 0, -2, 0))) << "pane " << n + 1 << "'s chart";
            }
            for (const QWidget* c : {static_cast<const QWidget*>(p.DataFlexGrid), static_cast<const QWidget*>(p.DataTreeView),
                                     static_cast<const QWidget*>(p.WebBrowser)}) {
                if (c->isVisible()) {
                    EXPECT_TRUE(window.contains(place(c))) << "pane " << n + 1 << "'s " << c->metaObject()->className();
                }
            }
        }
    }

    // The drawn texts that are English, each once with its screen.
    QStringList EnglishLeft(const LanguageCase& c, const QStringList& names = {}) const
    {
        if (QString::fromLatin1(c.name) == u"English") {
            return {};
        }
        // Options' language row shows the table's name, as the list of
        // languages does.
        const interface_texts::EnglishFinder finder(QStringLiteral(COINHARBOR_SOURCE_DIR), QString::fromLatin1(c.name),
                                                    c.latinScript,
                                                    QStringList{kAccountName, QString::fromLatin1(c.name)} + names);
        QStringList out;
        for (const DrawnText& d : drawn_) {
            const QString entry = d.screen + QStringLiteral(": ") + d.text.trimmed();
            if (finder.IsEnglish(d.text) && !out.contains(entry)) {
                out << entry;
            }
        }
        return out;
    }

    // The cut texts by screen, each text once per screen: a text that
    // leaves its canvas, leaves the box it stands in (the smallest that
    // holds its middle), or runs into another text of its line.
    std::map<QString, QStringList> CutTexts() const
    {
        std::map<QString, QStringList> out;
        const auto note = [&out](const DrawnText& d, const QString& why) {
            QStringList& texts = out[d.screen];
            const QString entry = d.text + why;
            if (!texts.contains(entry)) {
                texts << entry;
            }
        };
        for (std::size_t i = 0; i < drawn_.size(); ++i) {
            const DrawnText& d = drawn_[i];
            if (d.Cut()) {
                note(d, QString());
                continue;
            }
            const Box* inside = nullptr;
            for (const Box& b : boxes_) {
                if (b.screen == d.screen && b.canvas == d.canvas && b.rect.contains(d.needed.center()) &&
                    (inside == nullptr || b.rect.width() < inside->rect.width())) {
                    inside = &b;
                }
            }
            if (inside != nullptr && (d.needed.left() < inside->rect.left() - 1 || d.needed.right() > inside->rect.right() + 1)) {
                note(d, QStringLiteral(" [box %1..%2]").arg(inside->rect.left()).arg(inside->rect.right()));
                continue;
            }
            for (std::size_t j = 0; j < drawn_.size(); ++j) {
                const DrawnText& e = drawn_[j];
                // A text drawn in another's place (a cell's new value, a panel
                // drawn anew elsewhere) shares an edge with it or is the same:
                // no collision.
                if (j != i && e.screen == d.screen && e.canvas == d.canvas && e.needed.top() == d.needed.top() &&
                    e.text != d.text && e.needed.left() > d.needed.left() + 2 &&
                    e.needed.right() > d.needed.right() + 2 && e.needed.left() < d.needed.right() - 1 &&
                    HasLetter(d.text)) {
                    note(d, QStringLiteral(" [runs into ") + e.text + QLatin1Char(']'));
                    break;
                }
            }
        }
        return out;
    }

    // The language's texts, from its table file.
    static QStringList TableTexts(const QString& language)
    {
        QFile file(QStringLiteral(COINHARBOR_SOURCE_DIR "/data/lang/") + language + QStringLiteral(".txt"));
        QStringList out;
        if (!file.open(QIODevice::ReadOnly)) {
            return out;
        }
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab > 0) {
                out << line.mid(tab + 1).trimmed();
            }
        }
        return out;
    }

    // The texts the program shortened itself before drawing them, on the
    // screens named: a drawn text that is not one of the table's own but
    // the beginning of one (dots added or not). The box cannot see these:
    // what is drawn fits it.
    std::map<QString, QStringList> ShortenedTexts(const QStringList& screens) const
    {
        const QStringList table = TableTexts(language_);
        const QSet<QString> whole(table.begin(), table.end());
        std::map<QString, QStringList> out;
        for (const DrawnText& d : drawn_) {
            QString text = d.text.trimmed();
            while (text.endsWith(QChar(0x2026)) || text.endsWith(QLatin1Char('.'))) {
                text.chop(1);
            }
            if (!screens.contains(d.screen) || text.size() < 3 || !HasLetter(text) || whole.contains(d.text.trimmed())) {
                continue;
            }
            const auto longer = std::find_if(table.begin(), table.end(), [&text](const QString& t) {
                return t.size() > text.size() && t.startsWith(text);
            });
            if (longer == table.end()) {
                continue;
            }
            const QString entry = d.text + QStringLiteral(" [of ") + *longer + QLatin1Char(']');
            if (!out[d.screen].contains(entry)) {
                out[d.screen] << entry;
            }
        }
        return out;
    }

    // The note that a pane's chart is being worked out is drawn over by
    // the chart once it is ready: it is no text of the screen.
    void DropWaitNotes()
    {
        std::erase_if(drawn_, [](const DrawnText& d) {
            return d.screen.startsWith(u"dashboard") && d.text.endsWith(QStringLiteral("..."));
        });
    }

    // A pane's chart texts drawn over by its bars: a pixel of the bars'
    // green or red inside the room a text needs, on the pane canvases.
    void NoteOverdrawnTitles()
    {
        DropWaitNotes();
        for (const PaneControls& pane : Window().Panes) {
            const OVCanvas* canvas = pane.GCanvas;
            if (canvas == nullptr || !canvas->isVisible()) {
                continue;
            }
            const QImage surface = canvas->Surface();
            for (const DrawnText& d : drawn_) {
                if (!d.screen.startsWith(u"dashboard") || d.canvas != canvas) {
                    continue;
                }
                // The ink, not the line box: a CJK face's line is much
                // taller than its glyphs.
                const QFontMetrics m(d.font);
                const QRect ink = m.tightBoundingRect(d.text).translated(d.needed.left(), d.needed.top() + m.ascent());
                const QRect room = ink & surface.rect();
                bool overdrawn = false;
                for (int y = room.top(); y <= room.bottom() && !overdrawn; ++y) {
                    for (int x = room.left(); x <= room.right() && !overdrawn; ++x) {
                        const QRgb p = surface.pixel(x, y) & 0xFFFFFFu;
                        overdrawn = p == 0x00FF00u || p == 0xFF0000u;
                    }
                }
                if (overdrawn && !overdrawn_.contains(d.text)) {
                    overdrawn_ << d.text;
                }
            }
        }
    }

    void ExpectReadsRightToLeft(bool rightToLeft)
    {
        EXPECT_EQ(FoundationUi().RightToLeftLayout, rightToLeft);
        EXPECT_EQ(Window().layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(Window().MainCanvas->RightToLeft(), rightToLeft);
    }

    // The row of the user's action on the Actions screen: its date stands
    // first in reading order, at the left or, right to left, at the right.
    void ExpectActionRowOrder(bool rightToLeft)
    {
        const QString date = QStringLiteral("14/12/");
        const DrawnText* dateText = nullptr;
        const DrawnText* amountText = nullptr;
        for (const DrawnText& d : drawn_) {
            if (d.screen == u"Actions" && d.text.contains(date)) {
                dateText = &d;
            }
            if (d.screen == u"Actions" && d.text.contains(QStringLiteral("300"))) {
                amountText = &d;
            }
        }
        ASSERT_TRUE(dateText != nullptr && amountText != nullptr) << "the action's row was not drawn";
        ASSERT_EQ(dateText->needed.top(), amountText->needed.top());
        if (rightToLeft) {
            EXPECT_GT(dateText->needed.left(), amountText->needed.right());
        } else {
            EXPECT_LT(dateText->needed.right(), amountText->needed.left());
        }
    }

    // Arabic letters drawn joined: every drawn text of three or more
    // letters is laid out in the canvas's font with glyphs other than its
    // letters' own, each standing alone.
    void ExpectArabicJoined()
    {
        const auto glyphs = [](const QString& text, const QFont& font) {
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine().setLineWidth(100000);
            layout.endLayout();
            QList<quint32> out;
            for (const QGlyphRun& run : layout.glyphRuns()) {
                out += run.glyphIndexes();
            }
            return out;
        };
        int texts = 0;
        for (const DrawnText& d : drawn_) {
            QList<quint32> apart;
            int letters = 0;
            for (const QChar ch : d.text) {
                if (IsArabicLetter(ch)) {
                    apart += glyphs(QString(ch), d.font);
                    ++letters;
                }
            }
            if (letters < 3 || !HasJoin(d.text) || d.box.isEmpty()) {
                continue;
            }
            ++texts;
            QList<quint32> shaped = glyphs(d.text, d.font);
            std::sort(apart.begin(), apart.end());
            std::sort(shaped.begin(), shaped.end());
            const bool joined = std::any_of(shaped.begin(), shaped.end(), [&apart](quint32 g) {
                return !std::binary_search(apart.begin(), apart.end(), g);
            });
            EXPECT_TRUE(joined) << d.screen.toStdString() << ": " << d.text.toStdString();
        }
        EXPECT_GE(texts, 10);
    }

    // Each language's screens counted on their own.
    void ForgetDrawn()
    {
        drawn_.clear();
        boxes_.clear();
    }

    struct Box {
        QString screen;
        const OVCanvas* canvas;
        QRect rect;
    };

    QString language_;
    bool c_rightToLeft_ = false;
    QStringList overdrawn_;
    QString screen_;
    std::vector<DrawnText> drawn_;
    std::vector<Box> boxes_;
};

class LanguageFirstRunTest : public LanguageScreensTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageFirstRunTest, TheMainScreensAreInTheLanguageChosenOnTheFirstRun)
{
    const LanguageCase& c = GetParam();
    language_ = QString::fromLatin1(c.name);
    ASSERT_NO_FATAL_FAILURE(ChooseOnFirstRun(language_));
    ExpectReadsRightToLeft(c.rightToLeft);
    Window().resize(1000, 700);
    Settle();
    ASSERT_NO_FATAL_FAILURE(DrawMainScreens());
    c_rightToLeft_ = c.rightToLeft;
    ASSERT_NO_FATAL_FAILURE(DrawReportScreens());
    // The list screens again in a small window, where columns crowd.
    Window().resize(640, 480);
    Settle();
    for (const char* item : {"Actions", "Payments", "Balances", "CategoriesPie"}) {
        Draw(QString::fromLatin1(item) + QStringLiteral(" 640x480"), [this, item] { ChooseMenuItem(QString::fromLatin1(item)); });
    }
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(u'|').toStdString();

    for (const char* name : {"action window", "Actions", "Payments", "Balances", "chart", "wizard"}) {
        const QString screen = QString::fromLatin1(name);
        EXPECT_TRUE(std::any_of(drawn_.begin(), drawn_.end(), [&](const DrawnText& d) { return d.screen == screen; }))
            << screen.toStdString() << " drew no text";
    }
    const QStringList left = EnglishLeft(c);
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    ExpectActionRowOrder(c.rightToLeft);
    if (c.arabicScript) {
        ExpectArabicJoined();
    }

    int cut = 0;
    QStringList report;
    for (const auto& [screen, texts] : CutTexts()) {
        cut += int(texts.size());
        report << screen + QStringLiteral(" (%1): ").arg(texts.size()) + texts.join(QStringLiteral(" / "));
    }
    for (const auto& [screen, texts] : ShortenedTexts(kReportScreens)) {
        cut += int(texts.size());
        report << screen + QStringLiteral(" shortened (%1): ").arg(texts.size()) + texts.join(QStringLiteral(" / "));
    }
    if (!overdrawn_.isEmpty()) {
        cut += int(overdrawn_.size());
        report << QStringLiteral("dashboard drawn over by bars: ") + overdrawn_.join(QStringLiteral(" / "));
    }
    std::printf("cut texts %s: %d\n%s\n", c.name, cut, qUtf8Printable(report.join(u'\n')));
    EXPECT_LE(cut, c.cutTexts) << report.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFirstRunTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// One fresh folder in English, each language then taken on Options: its
// Options and Actions screens speak it, and its direction follows.
TEST_F(LanguageScreensTest, EachLanguageTakenOnOptionsShowsItsScreens)
{
    ASSERT_TRUE(StartAndSettle());
    ASSERT_EQ(Settings().LanguageName, QStringLiteral("English"));
    Window().resize(1000, 700);
    Settle();
    for (const LanguageCase& c : kLanguages) {
        if (QString::fromLatin1(c.name) == u"English") {
            continue;
        }
        SCOPED_TRACE(c.name);
        ForgetDrawn();
        ASSERT_NO_FATAL_FAILURE(ChooseOnOptions(QString::fromLatin1(c.name)));
        ExpectReadsRightToLeft(c.rightToLeft);
        Draw(QStringLiteral("Options"), [this] { ChooseMenuItem(QStringLiteral("Options")); });
        Draw(QStringLiteral("Actions"), [this] { ChooseMenuItem(QStringLiteral("Actions")); });
        const QStringList left = EnglishLeft(c);
        EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
        for (const auto& [screen, texts] : CutTexts()) {
            EXPECT_TRUE(texts.isEmpty()) << screen.toStdString() << ": " << texts.join(u'|').toStdString();
        }
    }
}

// The rows of a list that its room cuts: a row whose text, laid out as the
// list lays it (wrapped where it wraps), needs more room than the row has,
// or a row that leaves the list's width.
QStringList CutListRows(const QListWidget& list)
{
    QStringList out;
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    const QFontMetrics metrics(list.font());
    const int flags = list.wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
    for (int i = 0; i < list.count(); ++i) {
        const QString text = list.item(i)->text();
        const QRect row = list.visualItemRect(list.item(i));
        const int room = row.width() - 2 * margin;
        const QRect needed = metrics.boundingRect(QRect(0, 0, room, 100000), flags, text);
        // Down, one line needs its ink (a fallback face's line box is
        // taller than its glyphs), wrapped lines their whole boxes.
        const bool oneLine = needed.height() == metrics.boundingRect(text).height();
        const int down = oneLine ? metrics.tightBoundingRect(text).height() : needed.height();
        if (row.left() < 0 || row.right() >= list.viewport()->width() || needed.width() > room ||
            down > row.height()) {
            out << text + QStringLiteral(" [row %1x%2, needs %3x%4]").arg(row.width()).arg(row.height()).arg(needed.width()).arg(needed.height());
        }
    }
    return out;
}

// Each wrapped line of the question after its first starts where the
// language lets a line start: no closing mark or lone sign opens a line.
QStringList BadLineStarts(const QString& message, const std::vector<QString>& lines)
{
    QStringList out;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, message);
    qsizetype from = 0;
    for (const QString& line : lines) {
        const qsizetype at = message.indexOf(line, from);
        if (at < 0) {
            continue;
        }
        if (at > 0) {
            breaks.setPosition(int(at));
            if (!breaks.isAtBoundary()) {
                out << line;
            }
        }
        from = at + line.size();
    }
    return out;
}

// The sort question that follows a change of language, and the import
// wizard's first page, drawn in every language: no text cut by its room,
// no line of the question opened by a mark, both buttons whole.
TEST_F(LanguageScreensTest, TheSortQuestionAndTheImportChoicesFitInEveryLanguage)
{
    ASSERT_TRUE(StartAndSettle());
    // Setting 40 leaves the order to the question, so each change asks.
    ASSERT_TRUE(SaveDefault(40, 0));
    Settings().CategoryOrderMode = 0;
    Window().resize(1000, 700);
    Settle();
    std::vector<const LanguageCase*> order;
    for (const LanguageCase& c : kLanguages) {
        if (QString::fromLatin1(c.name) != u"English") {
            order.push_back(&c);
        }
    }
    // English last: its question comes on the way back to it.
    order.push_back(&kLanguages[0]);
    for (const LanguageCase* c : order) {
        SCOPED_TRACE(c->name);
        language_ = QString::fromLatin1(c->name);
        ForgetDrawn();
        ASSERT_NO_FATAL_FAILURE(Draw(QStringLiteral("sort question"), [this] { TakeOnOptions(language_); }));
        const MessagePanelState& panel = MessagePanel();
        ASSERT_TRUE(IsAboutCanvasVisible());
        ASSERT_EQ(panel.PendingMsgAction, QStringLiteral("S"));
        ASSERT_EQ(panel.MsgButtonCount, 2);
        SaveWidgetPicture(*Window().AboutCanvas, QStringLiteral("sort_question_") + language_ + QStringLiteral(".png"));
        const OVCanvas& about = *Window().AboutCanvas;
        // The screen drawn again under the question is another test's.
        std::erase_if(drawn_, [&about](const DrawnText& d) { return d.canvas != &about; });
        std::vector<QString> lines;
        for (const DrawnText& d : drawn_) {
            if (d.canvas == &about) {
                lines.push_back(d.text);
            }
        }
        const QStringList badStarts = BadLineStarts(panel.MessageText, lines);
        EXPECT_TRUE(badStarts.isEmpty()) << badStarts.join(u'|').toStdString();
        // A button is whole when its frame's dark left edge runs from its
        // top to its bottom, and no text of the panel stands on it.
        const QImage surface = about.Surface();
        for (const int left : {int(panel.MsgButton1Left), int(panel.MsgButton2Left)}) {
            const QRect button(left, panel.MsgButtonTop, 51, panel.MsgButtonHeight + 1);
            boxes_.push_back({QStringLiteral("sort question"), &about, button});
            for (int y = button.top(); y <= button.bottom(); ++y) {
                EXPECT_EQ(qGray(surface.pixel(left, y)), 0) << "button at " << left << ", row " << y;
            }
            for (const DrawnText& d : drawn_) {
                if (d.canvas == &about && d.needed.intersects(button)) {
                    EXPECT_TRUE(button.contains(d.needed)) << d.text.toStdString() << " stands on a button";
                }
            }
        }
        CloseQuestion();

        Draw(QStringLiteral("import choices"), [this] { ChooseMenuItem(QStringLiteral("Import")); });
        SaveWindowPicture(QStringLiteral("import_choices_") + language_ + QStringLiteral(".png"));
        const QListWidget& list = *Window().LS[0];
        ASSERT_TRUE(list.isVisible());
        ASSERT_GE(list.count(), 3);
        const QStringList cutRows = CutListRows(list);
        EXPECT_TRUE(cutRows.isEmpty()) << cutRows.join(u'|').toStdString();
        PressWizardCloseBox(Window());
        Settle();

        int cut = int(cutRows.size());
        QStringList report;
        for (const auto& [screen, texts] : CutTexts()) {
            cut += int(texts.size());
            report << screen + QStringLiteral(": ") + texts.join(QStringLiteral(" / "));
        }
        std::printf("cut texts %s: %d\n%s\n", c->name, cut, qUtf8Printable(report.join(u'\n')));
        EXPECT_LE(cut, c->cutTexts) << report.join(u'\n').toStdString();
    }
}

// The title lines of the pie and of Report by categories in each
// direction: the period reads from the
// reading start (the first month at the left, right to left at the right),
// the dash standing clear between the two months; and no text of the
// Actions title line reaches down into the header row below it.
TEST_F(LanguageScreensTest, TitleLinesReadFromTheReadingStartAboveTheHeaderRow)
{
    ASSERT_TRUE(StartAndSettle());
    Window().resize(1000, 700);
    Settle();
    for (const char* name : {"English", "German", "Japanese", "Arabic", "Hebrew"}) {
        SCOPED_TRACE(name);
        const LanguageCase& c = LanguageNamed(name);
        language_ = QString::fromLatin1(name);
        ForgetDrawn();
        if (language_ != u"English") {
            ASSERT_NO_FATAL_FAILURE(ChooseOnOptions(language_));
        }
        Draw(QStringLiteral("Actions"), [this] { ChooseMenuItem(QStringLiteral("Actions")); });
        SaveWindowPicture(QStringLiteral("title_actions_") + language_ + QStringLiteral(".png"));
        const int headerRow = LayoutMetrics().ListTop - 1;
        for (const DrawnText& d : drawn_) {
            if (d.canvas == Window().MainCanvas && d.needed.top() < headerRow) {
                const QFontMetrics m(d.font);
                const int inkBottom = d.needed.bottom() - (m.descent() - std::max(0, m.tightBoundingRect(d.text).bottom()));
                EXPECT_LT(inkBottom, headerRow) << d.text.toStdString();
            }
        }
        const QString first = FormatMonthYear(Settings().AnalysisPeriodStart);
        const QString last = FormatMonthYear(Settings().AnalysisPeriodEnd);
        ASSERT_NE(first, last);
        for (const char* item : {"CategoriesPie", "ReportByCategories"}) {
            SCOPED_TRACE(item);
            const QString screen = QString::fromLatin1(item);
            Draw(screen, [this, &screen] { ChooseMenuItem(screen); });
            SaveWindowPicture(QStringLiteral("title_") + screen + QLatin1Char('_') + language_ + QStringLiteral(".png"));
            const DrawnText* start = nullptr;
            const DrawnText* end = nullptr;
            const DrawnText* dash = nullptr;
            for (const DrawnText& d : drawn_) {
                if (d.screen != screen || d.canvas != Window().MainCanvas || d.needed.top() >= headerRow) {
                    continue;
                }
                if (d.text == first) {
                    start = &d;
                } else if (d.text == last) {
                    end = &d;
                } else if (d.text == u"-") {
                    dash = &d;
                }
            }
            ASSERT_TRUE(start != nullptr && end != nullptr && dash != nullptr) << "the period was not drawn";
            const DrawnText& leftDate = c.rightToLeft ? *end : *start;
            const DrawnText& rightDate = c.rightToLeft ? *start : *end;
            EXPECT_LT(leftDate.needed.right(), dash->needed.left())
                << leftDate.text.toStdString() << " " << leftDate.needed.right() << ", dash " << dash->needed.left();
            EXPECT_LT(dash->needed.right(), rightDate.needed.left())
                << "dash " << dash->needed.right() << ", " << rightDate.text.toStdString() << " " << rightDate.needed.left();
        }
    }
}

// The table's own text of a number, read from its source file.
QString TableText(const QString& language, int id)
{
    QFile file(QStringLiteral(COINHARBOR_SOURCE_DIR "/data/lang/") + language + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QString prefix = QString::number(id) + QLatin1Char('\t');
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size());
        }
    }
    return QString();
}

// The fund tables ship empty: the yields comparison asks to load copies and
// says where the yields come from, in the language chosen, not in English.
TEST_F(LanguageScreensTest, WithoutYieldsTheFundWordsAreInTheLanguage)
{
    ASSERT_TRUE(StartAndSettle());
    Window().resize(1000, 700);
    Settle();
    for (const char* name : {"German", "Hebrew"}) {
        SCOPED_TRACE(name);
        const LanguageCase& c = LanguageNamed(name);
        language_ = QString::fromLatin1(name);
        ForgetDrawn();
        ASSERT_NO_FATAL_FAILURE(ChooseOnOptions(language_));
        const QString source = TableText(language_, 61860);
        ASSERT_TRUE(source.contains(QStringLiteral("%1")));
        ListFilterValues().YieldsCountry = kYieldsChartCountry;
        // A minute on since the last ask: the question comes again.
        SetClockForTest(QDateTime(QDate(2026, 5, 4), QTime(10, language_ == u"German" ? 0 : 5)));
        messages_.Clear();
        messages_.QueueAnswer(platform::IdCancel);
        Draw(QStringLiteral("yields comparison"), [this] { ChooseMenuItem(QStringLiteral("CompareYields")); });
        SaveWindowPicture(QStringLiteral("yields_comparison_no_yields_") + language_ + QStringLiteral(".png"));
        ClearClockForTest();
        ASSERT_EQ(messages_.Texts().size(), 1);
        EXPECT_EQ(messages_.Texts()[0], source.arg(FinanceDataPageAddress()) + QLatin1Char(' ') +
                                            TableText(language_, 61861));
        // The wrapped lines, put together, are the table's sentence.
        QStringList words;
        for (const DrawnText& d : drawn_) {
            if (d.canvas == Window().MainCanvas) {
                words << d.text.simplified();
            }
        }
        const QString drawn = words.join(QLatin1Char(' '));
        const QString firstWords = source.section(QLatin1Char(' '), 0, 3);
        EXPECT_TRUE(drawn.contains(firstWords)) << drawn.toStdString();
        EXPECT_TRUE(drawn.contains(FinanceDataPageAddress())) << drawn.toStdString();
        // The file names and the page's address are names, in every language.
        const QStringList left = EnglishLeft(c, {QStringLiteral("KupotGemel"), FinanceDataPageAddress()});
        EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    }
}

}  // namespace
