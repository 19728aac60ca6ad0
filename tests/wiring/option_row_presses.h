// Presses a person makes on the Options screen of the running program: a
// row opened with two quick presses, a press on its value, a row of the
// value list that opens. Mixed into a fixture that runs the program.
#pragma once

#include "list_presses.h"

#include "detail/detail_state.h"
#include "lists/lists_state.h"
#include "shell/frm_main.h"
#include "shell/settings_screens.h"

#include <QListWidget>
#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

template <class Fixture>
class OptionRowPresses : public Fixture {
protected:
    static constexpr int kValueField = 174;

    void OpenOptionRow(int option)
    {
        this->ChooseMenuItem(QStringLiteral("Options"));
        ShowOptionsAtOption(option);
        this->Settle();
        int row = -1;
        const ListPageState& p = ListPage();
        for (int r = 0; r < p.RowsPainted && r < int(p.RowRecordIds.size()); ++r) {
            if (p.RowRecordIds[std::size_t(r)] == option) {
                row = r;
            }
        }
        ASSERT_GE(row, 0) << "row " << option << " is not painted";
        DoublePressListRow(this->timers_, row);
        this->Settle();
        ASSERT_TRUE(this->Window().DetailedCanvas->isVisible());
    }

    void PressOptionValue()
    {
        const DetailField& f = Fld(kValueField);
        const DetailPage& p = Page(0);
        QTest::mouseClick(this->Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(f.Left + 4, p.Top + f.Top - p.ScrollOffset + 4));
        this->Settle();
    }

    // The row of the open value list whose text is this, pressed.
    void ChooseValueText(const QString& text)
    {
        QListWidget& list = *this->Window().LS[0];
        ASSERT_FALSE(list.isHidden()) << "no list open";
        int chosen = -1;
        for (int i = 0; i < list.count(); ++i) {
            if (this->Window().PopupList(0).text(i) == text) {
                chosen = i;
            }
        }
        ASSERT_GE(chosen, 0) << "the list does not offer " << text.toStdString();
        list.scrollToItem(list.item(chosen));
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(chosen)).center());
        this->Settle();
    }
};
