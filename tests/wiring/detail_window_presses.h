// Presses a person makes on the detail window of the running program: on a
// field where it stands, on a row of the popup list that opens, on the
// window's More button. Mixed into a fixture that runs the program
// (ProgramTest or one built on it).
#pragma once

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "detail/detail_child_cells.h"
#include "detail/detail_state.h"

#include "list_presses.h"

#include "language/fonts_state.h"
#include "lists/toolbar.h"
#include "money/account_tables.h"
#include "platform/ui/list_control.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

template <class Fixture>
class DetailPresses : public Fixture {
protected:
    // The bottom bar's New button pressed and let go: the window opens.
    void PressNew()
    {
        PressNewButton(this->Window());
        this->Settle();
        ReleaseToolbarButton(3);
        ASSERT_TRUE(this->Window().DetailedCanvas->isVisible()) << "the New button opens the window";
    }

    // The Actions screen through its menu, then its New button; the first
    // new action's usage tip answered with its OK.
    void OpenNewAction()
    {
        this->ChooseMenuItem(QStringLiteral("Actions"));
        PressNew();
        if (IsAboutCanvasVisible() && MessagePanel().MsgButtonCount > 0) {
            QTest::mouseClick(this->Window().AboutCanvas, Qt::LeftButton, {},
                              QPoint(MessagePanel().MsgButton1Left + 25, MessagePanel().MsgButtonTop + 4));
            this->Settle();
        }
        ASSERT_FALSE(IsAboutCanvasVisible());
    }

    // A press inside the field's box on the page it stands on.
    void PressField(int index, int page = 0)
    {
        const DetailField& f = Fld(index);
        ASSERT_NE(f.Visible, 0) << "field " << index << " is not shown";
        const DetailPage& p = Page(page);
        QTest::mouseClick(this->Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(f.Left + 4, p.Top + f.Top - p.ScrollOffset + 4));
        this->Settle();
    }

    // A press inside a cell of the action's lines, on the lines' page.
    void PressCell(int index) { PressField(index, 1); }

    // The new action's one line: the first category of the line's list (a
    // category with sub-categories opens their list in turn), the amount
    // typed beside it. The category's text.
    QString FillOneLine(const QString& amount)
    {
        const int categoryCell = FirstCategoryCell();
        if (categoryCell < 0) {
            ADD_FAILURE() << "no category cell";
            return QString();
        }
        PressCell(categoryCell);
        QString category = ChooseFirst();
        for (int level = 0; level < 3 && OpenPopup() >= 0; ++level) {
            category = ChooseFirst();
        }
        PressCell(categoryCell + 1);
        QPlainTextEdit& box = *this->Window().AFTextboxDetailed;
        EXPECT_FALSE(box.isHidden()) << "no text box for the line's amount";
        QTest::keyClicks(&box, amount);
        this->Settle();
        return category;
    }

    // The first category cell shown among the action's lines, -1 when none.
    static int FirstCategoryCell()
    {
        for (int i = kFirstChildCell; i <= kLastChildCell; ++i) {
            if (Fld(i).Visible != 0 && Fld(i).Kind == 2) {
                return i;
            }
        }
        return -1;
    }

    // The popup list open now (LS(0) to LS(2)), -1 when none is.
    int OpenPopup()
    {
        for (int n = 0; n < 3; ++n) {
            if (this->Window().LS[std::size_t(n)]->isVisible()) {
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
        const platform::ListControl& rows = this->Window().PopupList(n);
        int row = -1;
        for (int i = 0; i < rows.count(); ++i) {
            if (rows.itemData(i) == code) {
                row = i;
            }
        }
        ASSERT_GE(row, 0) << "no row " << code;
        PressPopupRow(n, row);
    }

    // The first row of the open popup that names an item (not the row that
    // goes back up a level), pressed; its text.
    QString ChooseFirst()
    {
        const int n = OpenPopup();
        const platform::ListControl& rows = this->Window().PopupList(n < 0 ? 0 : n);
        for (int i = 0; n >= 0 && i < rows.count(); ++i) {
            if (rows.itemData(i) > 0 && !rows.text(i).startsWith(QLatin1Char('<'))) {
                const QString text = rows.text(i);
                PressPopupRow(n, i);
                return text;
            }
        }
        ADD_FAILURE() << "no popup open with a row to choose";
        return QString();
    }

    // The field's text box opened with a press, its text replaced by keys.
    void Type(int index, const QString& text)
    {
        PressField(index);
        QPlainTextEdit& box = *this->Window().AFTextboxDetailed;
        ASSERT_FALSE(box.isHidden()) << "no text box for field " << index;
        box.selectAll();
        QTest::keyClicks(&box, text);
        this->Settle();
    }

    // OK pressed: the record is saved and the window closes.
    void PressOk()
    {
        const DetailEditorState& s = DetailState();
        QTest::mouseClick(this->Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(s.OkButtonLeft + Fonts().DetailButtonWidth / 2, s.DetailButtonsTop + 4));
        this->Settle();
        ASSERT_FALSE(this->Window().DetailedCanvas->isVisible())
            << "the window stayed open: " << this->messages_.Texts().join('|').toStdString();
    }

    void PressMore()
    {
        const DetailEditorState& s = DetailState();
        ASSERT_TRUE(s.ThirdButtonShown) << "no More button";
        QTest::mouseClick(this->Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(s.ThirdButtonLeft + Fonts().DetailButtonWidth / 2, s.DetailButtonsTop + 4));
        this->Settle();
    }

    // The screenful of the window that shows the field, through More.
    void ScrollTo(int index)
    {
        const auto onScreen = [index] {
            const DetailField& f = Fld(index);
            return f.Visible != 0 && f.Top >= Page(0).ScrollOffset && f.Bottom <= Page(0).VisibleBottom;
        };
        for (int presses = 0; presses < 4 && !onScreen(); ++presses) {
            PressMore();
        }
        ASSERT_TRUE(onScreen()) << "More never showed field " << index;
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

    // The accounts the folder holds, read back.
    static std::vector<AccountRecord> Accounts()
    {
        std::vector<AccountRecord> out;
        if (OpenAccountsDatabase(OpenModeRead)) {
            const AFCoreDatabase::Handle h = DataStore().AccountsHandle;
            for (bool on = AFCoreDatabase::MoveFirst(h); on && !AFCoreDatabase::IsEOF(h);
                 on = AFCoreDatabase::MoveNext(h)) {
                AccountRecord a;
                ReadRecordInto(h, a);
                out.push_back(a);
            }
            CloseAccountsDatabase();
        }
        return out;
    }

    // The actions of the active set, read back.
    static std::vector<ActionRecord> Actions()
    {
        std::vector<ActionRecord> out;
        if (OpenActionsDatabase(OpenModeRead, TransactionSetSelector::ActiveSet)) {
            const AFCoreDatabase::Handle h = DataStore().ActionsHandle;
            for (bool on = AFCoreDatabase::MoveFirst(h); on && !AFCoreDatabase::IsEOF(h);
                 on = AFCoreDatabase::MoveNext(h)) {
                ActionRecord a;
                ReadRecordInto(h, a);
                out.push_back(a);
            }
            CloseActionsDatabase();
        }
        return out;
    }

    // The account's payments as readers see them (neither free nor marked
    // deleted), in the table's order.
    static std::vector<PaymentRecord> ShownPayments(qint32 account)
    {
        std::vector<PaymentRecord> out;
        const AFCoreDatabase::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
        if (h == 0) {
            return out;
        }
        for (bool on = AFCoreDatabase::MoveFirst(h); on && !AFCoreDatabase::IsEOF(h);
             on = AFCoreDatabase::MoveNext(h)) {
            PaymentRecord p;
            ReadRecordInto(h, p);
            if (!IsFreeStatus(p.PaymentInfo) && (AFCoreDatabase::RecordAttributes(h) & AFCoreDatabase::AttrDeleted) == 0) {
                out.push_back(p);
            }
        }
        AFCoreDatabase::CloseDatabase(h);
        return out;
    }

private:
    void PressPopupRow(int n, int row)
    {
        QListWidget& list = *this->Window().LS[std::size_t(n)];
        list.scrollToItem(list.item(row));
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
        this->Settle();
    }
};
