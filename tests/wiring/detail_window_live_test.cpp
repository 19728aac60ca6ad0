// The detail window in the running program, used with the mouse: a new
// action's group selector names its groups and opens the payment fields, a
// repeating action's fields are drawn as a fresh drawing of the window
// draws them, and a card's payoff is chosen from its list.
#include "detail_window_presses.h"
#include "save_fixture.h"

#include "detail/detail_redraw.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "shell/language_change.h"

#include <QImage>

namespace {

using namespace save_test;

class DetailWindowTest : public DetailPresses<SaveTest> {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        // Started again on the folder, so the program knows its accounts.
        Restart();
        ASSERT_TRUE(StartAndSettle());
    }

    void ChooseRepeatsAndCompare(const QString& picture);

    static QImage CanvasPicture() { return MainWindow()->DetailedCanvas->Surface().copy(); }

    // What the canvas shows against the whole window drawn again from its
    // fields, below the title bar (whose title names the screenful after
    // More): the rows that differ, as "top..bottom".
    static QString RowsUnlikeAFreshDrawing()
    {
        const QImage shown = CanvasPicture();
        RedrawDetailWindow();
        const QImage fresh = CanvasPicture();
        int first = -1;
        int last = -1;
        for (int y = FoundationUi().EditRowHeight; y < std::min(shown.height(), fresh.height()); ++y) {
            for (int x = 0; x < std::min(shown.width(), fresh.width()); ++x) {
                if (shown.pixel(x, y) != fresh.pixel(x, y)) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        return first < 0 ? QString() : QStringLiteral("%1..%2").arg(first).arg(last);
    }
};

TEST_F(DetailWindowTest, TheGroupListNamesEachGroupAndOpensTheOneChosen)
{
    OpenNewAction();
    ScrollTo(20);
    PressField(20);
    const int n = OpenPopup();
    ASSERT_GE(n, 0) << "the group selector opens no list";
    const platform::ListControl& rows = Window().PopupList(n);
    ASSERT_GE(rows.count(), 9);
    for (int i = 0; i < rows.count(); ++i) {
        const qint32 group = rows.itemData(i);
        EXPECT_EQ(GetResourceText(201, group), rows.text(i)) << "group " << group;
    }
    SaveWindowPicture(QStringLiteral("action_group_list.png"));

    Choose(5);
    EXPECT_EQ(5, Fld(20).Code);
    EXPECT_EQ(GetResourceText(201, 5), Fld(20).Text);
    for (int field : {61, 63, 65, 67, 71}) {
        EXPECT_EQ(field != 63 && field != 65, Fld(field).Visible != 0) << "field " << field;
    }
}

// Every month chosen on the payments group, then a single action again:
// the dates each choice shows are drawn with their labels, and the
// timeline with them.
void DetailWindowTest::ChooseRepeatsAndCompare(const QString& picture)
{
    OpenNewAction();
    ScrollTo(20);
    PressField(20);
    Choose(5);
    ScrollTo(61);
    PressField(61);
    Choose(2);
    EXPECT_EQ(2, Fld(61).Code);
    for (int field : {62, 63, 64, 65}) {
        EXPECT_NE(0, Fld(field).Visible) << "field " << field;
    }
    for (int field : {66, 67, 68, 69}) {
        EXPECT_EQ(0, Fld(field).Visible) << "field " << field;
    }
    SaveWindowPicture(picture);
    EXPECT_EQ(QString(), RowsUnlikeAFreshDrawing()) << "after every month";

    PressField(61);
    Choose(1);
    EXPECT_NE(0, Fld(67).Visible);
    EXPECT_EQ(0, Fld(63).Visible);
    EXPECT_EQ(QString(), RowsUnlikeAFreshDrawing()) << "after a single action";
}

TEST_F(DetailWindowTest, ARepeatChosenRedrawsItsDatesAndTimeline)
{
    ChooseRepeatsAndCompare(QStringLiteral("action_every_month.png"));
}

TEST_F(DetailWindowTest, ARepeatChosenRedrawsItsDatesAndTimelineRightToLeft)
{
    FoundationUi().RightToLeftLayout = true;
    ResetDetailLayoutCache();
    ChooseRepeatsAndCompare(QStringLiteral("action_every_month_rtl.png"));
}

TEST_F(DetailWindowTest, ACardsPayoffIsChosenFromItsList)
{
    ChooseMenuItem(QStringLiteral("Accounts"));
    PressNew();
    PressField(134);
    Choose(1);
    Type(128, QStringLiteral("Store card"));
    EXPECT_EQ(1, Fld(145).Code);
    EXPECT_EQ(GetResourceText(179, 1), Fld(145).Text);
    ScrollTo(145);
    PressField(145);
    const int n = OpenPopup();
    ASSERT_GE(n, 0) << "Payoff opens no list";
    const platform::ListControl& rows = Window().PopupList(n);
    ASSERT_EQ(2, rows.count());
    for (int i = 0; i < rows.count(); ++i) {
        EXPECT_EQ(i, rows.itemData(i));
        EXPECT_FALSE(rows.text(i).isEmpty());
        EXPECT_EQ(i == 1, rows.isSelected(i));
    }
    SaveWindowPicture(QStringLiteral("card_payoff_list.png"));
    Choose(0);
    EXPECT_EQ(0, Fld(145).Code);
    EXPECT_EQ(GetResourceText(179, 0), Fld(145).Text);
    PressField(147);
    Choose(kBank);
    PressOk();

    AccountRecord stored;
    ASSERT_TRUE(OpenAccountsDatabase(OpenModeRead));
    const db::Handle h = DataStore().AccountsHandle;
    for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
        AccountRecord a;
        ReadRecordInto(h, a);
        if (a.Name == QStringLiteral("Store card")) {
            stored = a;
        }
    }
    CloseAccountsDatabase();
    EXPECT_EQ(1, stored.AccountTypeID);
    EXPECT_EQ(0, stored.Payoff);
}

}  // namespace
