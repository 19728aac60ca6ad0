// The Options screen on the X server: after an option was edited on one
// page and the user turned to another, Edit and Help act on the row pressed
// there, never on the row that stood at the same place before; every row
// shown has a name a user can read.
#include "display_fixture.h"
#include "screen_reader.h"

#include "options_presses.h"

#include "detail/list_item_chosen.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "datastore/settings_state.h"
#include "lists/lists_state.h"
#include "shell/option_rows.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kOptionRowCount = 128;

class OptionsRowsTest : public OptionsPresses<DisplayTest> {
protected:
    void SetUp() override
    {
        OptionsPresses<DisplayTest>::SetUp();
        ResizeWindow(1000, 500);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
        ChooseMenuItem(QStringLiteral("Options"));
        ASSERT_TRUE(Shows(QStringLiteral("options")));
    }

    void PressToolbarButton(int button)
    {
        ClickMainCanvas(QPoint((ToolbarButtonLeft(button) + ToolbarButtonRight(button)) / 2, ToolbarTop() + 5));
    }

    // The row's value as Options shows it, and the setting it edits.
    struct OptionRow {
        QString text;
        qint32 setting = 0;
    };
    static OptionRow ReadOptionRow(qint32 row)
    {
        OptionRow out;
        qint32 value = 0;
        qint32 section = 0;
        quint8 editor = 0;
        GetOptionRow(row, out.text, out.setting, value, section, editor);
        return out;
    }
};

TEST_F(OptionsRowsTest, EditAndHelpAfterAPageTurnActOnTheRowPressed)
{
    // The third page; its second row edited and kept with OK.
    PressToolbarButton(7);
    PressToolbarButton(7);
    ASSERT_TRUE(Shows(QStringLiteral("page 3")));
    const std::vector<qint32> third = PageRows();
    ASSERT_GE(third.size(), 4u);
    const int editedLine = int(third.size()) - 2;
    OptionRowCommand(third[std::size_t(editedLine)], kEditCommand);
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Window().EditedOptionID, ReadOptionRow(third[std::size_t(editedLine)]).setting);
    PressOk();
    ASSERT_TRUE(Shows(QStringLiteral("edited")));

    // Back one page, another line pressed: Edit opens that line's row.
    PressToolbarButton(2);
    ASSERT_TRUE(Shows(QStringLiteral("page 2")));
    const std::vector<qint32> second = PageRows();
    ASSERT_NE(second, third);
    const int line = 1;
    ASSERT_NE(line, editedLine);
    const qint32 pressed = second[std::size_t(line)];
    OptionRowCommand(pressed, kEditCommand);
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Window().EditedOptionID, ReadOptionRow(pressed).setting)
        << "Edit on " << GetResourceText(10, pressed).toStdString() << " opened another option";
    EXPECT_TRUE(Shows(QStringLiteral("edit box")));
    SaveServerPicture(QStringLiteral("options_edit_box"));
    // Its title strip is not empty: white letters on the strip's colour,
    // left of the close box.
    const QPoint at = Window().Inner->pos() + Window().DetailedCanvas->pos();
    const QRect strip(at + QPoint(2, 2), QSize(Window().DetailedCanvas->width() - 30, FoundationUi().EditRowHeight - 4));
    int letters = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) {
            letters += LastShown().pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(letters, 20) << "the edit box's title strip is empty";
    const DetailEditorState& s = DetailState();
    QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                      QPoint(s.CancelButtonLeft + Fonts().DetailButtonWidth / 2, s.DetailButtonsTop + 4));
    Settle();
    ASSERT_FALSE(Window().DetailedCanvas->isVisible());

    // Help on yet another line names that row on the panel shown.
    const int helpLine = 2;
    const qint32 helped = PageRows()[std::size_t(helpLine)];
    ScreenReader panel(*Window().AboutCanvas);
    OptionRowCommand(helped, kHelpCommand);
    ASSERT_TRUE(IsAboutCanvasVisible());
    ASSERT_TRUE(Shows(QStringLiteral("help")));
    SaveServerPicture(QStringLiteral("options_help"));
    QStringList read;
    for (const ShownText& t : panel.Read(LastShown(), Window().Inner->pos() + Window().AboutCanvas->pos())) {
        read << t.text;
    }
    EXPECT_TRUE(read.join(QLatin1Char(' ')).contains(GetResourceText(10, helped)))
        << "the help panel shows: " << read.join(QLatin1Char('|')).toStdString();
}

// No row shown is named as a placeholder, and each has a help text.
TEST_F(OptionsRowsTest, EveryRowShownHasANameAndAHelp)
{
    static const QRegularExpression placeholder(
        QStringLiteral("^(Option( text)? [0-9]+|Reserved option)$"));
    QStringList unnamed;
    QStringList withoutHelp;
    for (int row = 1; row <= kOptionRowCount; ++row) {
        if (ReadOptionRow(row).text == RowNotShownText()) {
            continue;
        }
        const QString name = GetResourceText(10, row);
        if (name.trimmed().isEmpty() || placeholder.match(name).hasMatch()) {
            unnamed << QStringLiteral("%1 '%2'").arg(row).arg(name);
        }
        if (OptionHelpText(row).trimmed().isEmpty()) {
            withoutHelp << QStringLiteral("%1 %2").arg(row).arg(name);
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1String(", ")).toStdString();
    EXPECT_TRUE(withoutHelp.isEmpty()) << withoutHelp.join(QLatin1String(", ")).toStdString();
    // The date forms tell how a form is written.
    for (const qint32 row : {98, 99}) {
        EXPECT_TRUE(OptionHelpText(row).contains(QStringLiteral("yyyy"))) << GetResourceText(10, row).toStdString();
    }
}

}  // namespace
