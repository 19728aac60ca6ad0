// Presses a person makes on the Options screen shown: a line's row menu and
// one of its commands. Mixed into a fixture that runs the program on the X
// server.
#pragma once

#include "../wiring/detail_window_presses.h"

#include "datastore/settings_state.h"
#include "shell/shell_seams.h"

#include <vector>

template <class Fixture>
class OptionsPresses : public DetailPresses<Fixture> {
protected:
    static constexpr qint32 kEditCommand = 1;
    static constexpr qint32 kHelpCommand = 99;

    // The option rows of the page shown, by line.
    std::vector<qint32> PageRows()
    {
        std::vector<qint32> out;
        const ListPageState& page = ListPage();
        for (int i = 0; i < page.RowsPainted && i < int(page.RowRecordIds.size()); ++i) {
            out.push_back(page.RowRecordIds[std::size_t(i)]);
        }
        return out;
    }

    // A press on the line that shows the option row, then the command of
    // the row menu it opens.
    void OptionRowCommand(qint32 row, qint32 command)
    {
        const std::vector<qint32> rows = PageRows();
        int line = -1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            line = rows[i] == row ? int(i) : line;
        }
        ASSERT_GE(line, 0) << "option row " << row << " is not on the page";
        const int rowHeight = LayoutMetrics().RowMetrics[0];
        this->ClickMainCanvas(QPoint(60, LayoutMetrics().ListTop + line * rowHeight + rowHeight / 2));
        this->timers_.Advance(300);
        this->Settle();
        ASSERT_GE(this->OpenPopup(), 0) << "no row menu on option row " << row;
        this->Choose(command);
    }

    void EditOptionRow(qint32 row)
    {
        OptionRowCommand(row, kEditCommand);
        ASSERT_TRUE(this->Window().DetailedCanvas->isVisible()) << "no edit box for option row " << row;
    }
};
