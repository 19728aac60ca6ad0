// The field editors in the running program: a new account's window opened,
// its fields pressed with the mouse on the detail canvas, a value chosen in
// the popup list that opens, a name typed into the text box.
#include "detail_fixture.h"

#include "detail/detail_lifecycle.h"
#include "detail/detail_state.h"

#include "shell/canvas_accessors.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EditorsProgramTest : public DetailTest {
protected:
    void OpenNewAccount()
    {
        Show(1);
        OpenNewRecordWindow();
        Settle();
        ASSERT_FALSE(Window().DetailedCanvas->isHidden());
    }

    // A press on the field as a user makes it, inside its box.
    void PressField(int index)
    {
        const DetailField& f = Fld(index);
        const DetailPage& p = Page(0);
        QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(f.Left + 4, p.Top + f.Top - p.ScrollOffset + 4));
        Settle();
    }
};

TEST_F(EditorsProgramTest, AnAccountTypeChosenInItsListAndANameTyped)
{
    OpenNewAccount();
    ASSERT_NE(0, Fld(134).Visible);
    PressField(134);
    QListWidget& list = *Window().LS[0];
    ASSERT_FALSE(list.isHidden());
    ASSERT_GT(list.count(), 1);
    EXPECT_EQ(134, Window().PopupListCode);
    // The list lies over the field, just inside its left edge.
    EXPECT_EQ(DetailedCanvasLeft() + Fld(134).Left + 6, list.geometry().left());
    SaveWindowPicture(QStringLiteral("detail_account_type_list.png"));

    // The bank row (ItemData 2) chosen with the mouse.
    int bank = -1;
    for (int i = 0; i < Window().PopupList(0).count(); ++i) {
        if (Window().PopupList(0).itemData(i) == 2) {
            bank = i;
        }
    }
    ASSERT_GE(bank, 0);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(bank)).center());
    Settle();
    EXPECT_EQ(2, Fld(134).Code);
    EXPECT_EQ(Window().PopupList(0).text(bank), Fld(134).Text);
    EXPECT_TRUE(list.isHidden());

    PressField(128);
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    ASSERT_FALSE(box.isHidden());
    QTest::keyClicks(&box, QStringLiteral("Savings"));
    Settle();
    EXPECT_EQ(QStringLiteral("Savings"), Fld(128).Text);
    SaveWindowPicture(QStringLiteral("detail_account_name_box.png"));

    // A press where no field is closes the box and starts a drag.
    QTest::mousePress(Window().DetailedCanvas, Qt::LeftButton, {}, QPoint(DetailedCanvasWidth() / 2, 5));
    EXPECT_TRUE(DetailState().DetailDragging);
    EXPECT_TRUE(box.isHidden());
}

}  // namespace
