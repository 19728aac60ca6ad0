// The list screens read off the X server's picture: each step shown and
// its picture kept when asked, the lines of a list under its header, the
// texts of a column, amounts as the lists write them, and the presses that
// reach an account's Payments and another month of it.
#pragma once

#include "display_fixture.h"
#include "screen_reader.h"

#include "../wiring/detail_window_presses.h"

#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/shell_state.h"
#include "lists/lists_state.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace list_screens {

// The texts read on each line of a list, by line from the first under the
// header.
using Rows = std::vector<std::vector<ShownText>>;

inline constexpr qint32 kPaymentsCommand = 15;

inline QStringList Texts(const std::vector<ShownText>& line)
{
    QStringList out;
    for (const ShownText& t : line) {
        out << t.text;
    }
    return out;
}

inline QString Describe(const Rows& rows)
{
    QStringList lines;
    for (const auto& line : rows) {
        lines << Texts(line).join(QStringLiteral(" | "));
    }
    return lines.join(QStringLiteral("\n"));
}

// A whole amount to the cent, as Payments and Balances write it: a cut one
// would read as another figure.
inline bool IsWholeAmount(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^-?[0-9][0-9,]*\\.[0-9]{2}$"));
    return whole.match(text).hasMatch();
}

// An amount as the lists write it: "." decimals, "," grouping; none when the
// text is not a number ("?" among them).
inline std::optional<qint64> Cents(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return std::llround(value * 100);
}

inline qint64 Cents(double amount)
{
    return std::llround(amount * 100);
}

// The texts of the line that stand in the column [left, right).
inline std::vector<QString> InColumn(const std::vector<ShownText>& line, int left, int right)
{
    std::vector<QString> out;
    for (const ShownText& t : line) {
        if (t.box.left() >= left && t.box.right() < right) {
            out.push_back(t.text);
        }
    }
    return out;
}

// The program on the X server in a 1000x700 window, its main canvas read.
class ListScreensTest : public DetailPresses<DisplayTest> {
protected:
    explicit ListScreensTest(QString pictureStem) : pictureStem_(std::move(pictureStem)) {}

    void SetUp() override
    {
        DetailPresses<DisplayTest>::SetUp();
        ResizeWindow(1000, 700);
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
        reader_ = std::make_unique<ScreenReader>(*Window().MainCanvas);
    }

    void TearDown() override
    {
        reader_.reset();
        DetailPresses<DisplayTest>::TearDown();
    }

    // The step shown on the server, its picture kept when asked, the main
    // canvas read off it.
    std::vector<ShownText> Step(const QString& name)
    {
        const ::testing::AssertionResult shown = Shows(name);
        if (!shown) {
            ADD_FAILURE() << shown.message();
            return {};
        }
        KeepPicture(LastShown(), QStringLiteral("%1_%2_%3").arg(pictureStem_).arg(++steps_, 2, 10, QLatin1Char('0')).arg(name));
        const QPoint origin = Window().MainCanvas->mapTo(&Window(), Window().MainCanvas->contentsRect().topLeft());
        return reader_->Read(LastShown(), origin);
    }

    // The list's lines under the header as read, down to the first line
    // that shows nothing (below it the hints and the currency line).
    Rows ListRows(const QString& name)
    {
        const std::vector<ShownText> texts = Step(name);
        Rows rows;
        for (int line = 1; line <= ListPage().MaxRecInPage; ++line) {
            std::vector<ShownText> row;
            for (const ShownText& t : texts) {
                if (t.box.top() >= ListRowTop(line) && t.box.top() < ListRowTop(line) + ListRowHeight()) {
                    row.push_back(t);
                }
            }
            if (row.empty()) {
                break;
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The line (from 1) that reads the text, -1 when none does.
    static int LineReading(const Rows& rows, const QString& text)
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (Texts(rows[i]).contains(text)) {
                return int(i) + 1;
            }
        }
        return -1;
    }

    // The account's row on Accounts pressed, its menu's Payments chosen.
    void ShowPayments(const QString& account)
    {
        ChooseMenuItem(QStringLiteral("Accounts"));
        const int line = LineReading(ListRows(QStringLiteral("accounts_for_") + account), account);
        ASSERT_GT(line, 0) << account.toStdString() << " not listed";
        ClickMainCanvas(QPoint(60, ListRowTop(line) + ListRowHeight() / 2));
        timers_.Advance(300);
        ASSERT_GE(OpenPopup(), 0) << "no row menu";
        Choose(kPaymentsCommand);
    }

    // Started again on the same folders in the same window size, the
    // canvas read anew.
    void RestartShown()
    {
        reader_.reset();
        Restart();
        ASSERT_TRUE(StartAndSettle());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window(), kWindowWaitMs));
        ResizeWindow(1000, 700);
        reader_ = std::make_unique<ScreenReader>(*Window().MainCanvas);
    }

    const QString& PictureStem() const { return pictureStem_; }

    std::unique_ptr<ScreenReader> reader_;

private:
    QString pictureStem_;
    int steps_ = 0;
};

}  // namespace list_screens
