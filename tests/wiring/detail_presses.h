// A person's presses on the program's real window to make records: the
// bottom bar's New button, the detail window's fields, popups, text box and
// buttons; and the accounts the folder holds, read back.
#pragma once

#include "program_fixture.h"

#include "list_presses.h"

#include "wiring/layer_wiring.h"

#include "detail/detail_child_cells.h"
#include "detail/detail_layout.h"
#include "detail/detail_state.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "language/fonts_state.h"
#include "shell/frm_main.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

class DetailPressesTest : public ProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void PressNew()
    {
        PressNewButton(Window());
        Settle();
        ReleaseToolbarButton(3);
        ASSERT_TRUE(Window().DetailedCanvas->isVisible()) << "the New button opens the window";
    }

    // A press inside the field's box, where it stands on the canvas.
    void PressField(int index)
    {
        const DetailField& f = Fld(index);
        ASSERT_NE(f.Visible, 0) << "field " << index << " is not shown";
        const DetailPage& p = Page(0);
        QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(f.Left + 4, p.Top + f.Top - p.ScrollOffset + 4));
        Settle();
    }

    // The popup list open now (LS(0) to LS(2)), -1 when none is.
    int OpenPopup()
    {
        for (int n = 0; n < 3; ++n) {
            if (Window().LS[std::size_t(n)]->isVisible()) {
                return n;
            }
        }
        return -1;
    }

    // The row of the open popup whose item data is code, pressed.
    void Choose(qint32 code)
    {
        const int n = OpenPopup();
        ASSERT_GE(n, 0) << "no popup open";
        QListWidget& list = *Window().LS[std::size_t(n)];
        int row = -1;
        for (int i = 0; i < Window().PopupList(n).count(); ++i) {
            if (Window().PopupList(n).itemData(i) == code) {
                row = i;
            }
        }
        ASSERT_GE(row, 0) << "no row " << code;
        list.scrollToItem(list.item(row));
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
        Settle();
    }

    // The first row of the open popup that names an item (not the row that
    // goes back up a level), pressed; its text.
    QString ChooseFirst()
    {
        const int n = OpenPopup();
        const platform::ListControl& rows = Window().PopupList(n < 0 ? 0 : n);
        for (int i = 0; n >= 0 && i < rows.count(); ++i) {
            if (rows.itemData(i) > 0 && !rows.text(i).startsWith(QLatin1Char('<'))) {
                const QString text = rows.text(i);
                Choose(rows.itemData(i));
                return text;
            }
        }
        ADD_FAILURE() << "no popup open with a row to choose";
        return QString();
    }

    // A press inside a cell of the action's lines, on the lines' page.
    void PressCell(int index)
    {
        const DetailField& f = Fld(index);
        ASSERT_NE(f.Visible, 0) << "cell " << index << " is not shown";
        const DetailPage& p = Page(1);
        QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(f.Left + 4, p.Top + f.Top - p.ScrollOffset + 4));
        Settle();
    }

    void Type(int index, const QString& text)
    {
        PressField(index);
        QPlainTextEdit& box = *Window().AFTextboxDetailed;
        ASSERT_FALSE(box.isHidden()) << "no text box for field " << index;
        box.selectAll();
        QTest::keyClicks(&box, text);
        Settle();
    }

    void PressOk()
    {
        const DetailEditorState& s = DetailState();
        QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(s.OkButtonLeft + Fonts().DetailButtonWidth / 2, s.DetailButtonsTop + 4));
        Settle();
        ASSERT_FALSE(Window().DetailedCanvas->isVisible())
            << "the window stayed open: " << messages_.Texts().join('|').toStdString();
    }

    void PressMore()
    {
        const DetailEditorState& s = DetailState();
        ASSERT_TRUE(s.ThirdButtonShown) << "no More button";
        QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(s.ThirdButtonLeft + Fonts().DetailButtonWidth / 2, s.DetailButtonsTop + 4));
        Settle();
    }

    // A new account of the type (the code of its row in the type list) made
    // on the Accounts screen shown; its AccountID, 0 when none was stored.
    qint32 MakeAccount(qint32 type, const QString& name)
    {
        const std::size_t before = Accounts().size();
        PressNew();
        PressField(134);
        Choose(type);
        Type(128, name);
        PressOk();
        const std::vector<AccountRecord> now = Accounts();
        for (const AccountRecord& a : now) {
            if (a.Name == name && now.size() == before + 1) {
                return a.AccountID;
            }
        }
        return 0;
    }

    static std::vector<AccountRecord> Accounts()
    {
        std::vector<AccountRecord> out;
        if (OpenAccountsDatabase(OpenModeRead)) {
            const AFCoreDatabase::Handle h = DataStore().AccountsHandle;
            for (bool on = AFCoreDatabase::MoveFirst(h); on && !AFCoreDatabase::IsEOF(h); on = AFCoreDatabase::MoveNext(h)) {
                AccountRecord a;
                ReadRecordInto(h, a);
                out.push_back(a);
            }
            CloseAccountsDatabase();
        }
        return out;
    }
};
