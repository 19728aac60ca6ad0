// Page 0 shown by screenfuls with the more button (every screen, the card
// screenful skipped for bank and cash accounts, the wrap, the notices), the
// title with the screenful's name, a child page scrolled by its bar, and a
// payment's action opened from Payments.
#include "detail_fixture.h"

#include "detail/detail_child_cells.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_defaults.h"
#include "detail/detail_fields.h"
#include "detail/detail_layout.h"
#include "detail/detail_pages.h"
#include "detail/detail_save.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_visibility.h"
#include "detail/detail_window.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// Checks how NextDetailPage() moves through page 0, and what the same button does for a card
// charge and on Payments, together with the title strip and the scroll bar of child page 1. A test
// lays out a window, adjusts shared fields, pages or settings, and then reads back ScreenCounter,
// ScrollOffset and VisibleBottom or compares canvas pixels. PageThrough() presses the button until
// the counter returns to 0 and collects which fields fitted on the way, using Shown() for each
// screenful. The derived fixtures add what their tests need: a child table long enough to scroll,
// or a stored action that a payment can point to.
class PagesTest : public DetailTest {
protected:
    // An accountType of -1 leaves field 134 as the layout set it. The recorded calls are cleared
    // last, so that a later check does not see calls made while laying out the window.
    void Lay(qint32 screen, qint32 accountType = -1)
    {
        LayNewRecordWindow(screen);
        if (accountType >= 0) {
            Fld(134).Code = accountType;
        }
        RecordedDetailCalls().clear();
    }

    // The fields of page 0 the current screenful holds.
    static std::set<int> Shown()
    {
        std::set<int> out;
        const DetailPage& p = Page(0);
        for (int i = p.FirstField; i <= p.LastField; ++i) {
            const DetailField& f = Fld(i);
            // A field counts only when it lies wholly inside the screenful; one cut by either edge
            // is left out. Kinds 254 and 255 are lines, not fields.
            if (f.Kind != 254 && f.Kind != 255 && f.Top >= p.ScrollOffset && f.Bottom <= p.VisibleBottom) {
                out.insert(i);
            }
        }
        return out;
    }

    struct Cycle {
        std::vector<int> counters;  // ScreenCounter of each screenful, the first again at the end
        std::map<int, int> shown;   // how many screenfuls held each field
    };

    // More pressed until page 0 is back at its first screenful.
    static Cycle PageThrough()
    {
        // The checks in here are EXPECT, since gtest's ASSERT returns without a value and cannot
        // be used in a function that returns a Cycle.
        Cycle c;
        auto count = [&c] {
            const std::set<int> now = Shown();
            EXPECT_FALSE(now.empty()) << "screenful " << int(Page(0).ScreenCounter);
            for (int i : now) {
                ++c.shown[i];
            }
        };
        c.counters.push_back(Page(0).ScreenCounter);
        count();
        // Twelve presses are a limit, so a counter that does not come back to 0 ends the loop
        // instead of hanging it; the caller then finds a last counter other than 0. The break
        // comes before count(), so fields of the first screenful are not counted a second time
        // after the wrap.
        for (int press = 0; press < 12; ++press) {
            // Taken before the press, because the press changes VisibleBottom.
            const qint16 previousBottom = Page(0).VisibleBottom;
            NextDetailPage();
            c.counters.push_back(Page(0).ScreenCounter);
            if (Page(0).ScreenCounter == 0) {
                EXPECT_EQ(0, Page(0).ScrollOffset);
                break;
            }
            EXPECT_GE(Page(0).ScrollOffset, previousBottom) << "screenfuls never overlap";
            count();
        }
        return c;
    }
};

TEST_F(PagesTest, EveryScreenPagesThroughItsScreenfulsAndWrapsToTheFirst)
{
    struct Case {
        const char* name;
        qint32 screen;
        qint32 accountType;
        std::vector<int> counters;  // empty: only the wrap is checked
    };
    // Counter 1 is the card screenful: a card account goes 0, 1, 2 and back to 0, while bank and
    // cash accounts go straight from 0 to 2.
    const Case cases[] = {
        {"card account", 1, 1, {0, 1, 2, 0}},
        {"bank account", 1, 2, {0, 2, 0}},
        {"cash account", 1, 3, {0, 2, 0}},
        {"vendor", 2, -1, {}},
        {"action", 3, -1, {}},
        {"category", 4, -1, {}},
        {"person", 8, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lay(c.screen, c.accountType);
        const Cycle cycle = PageThrough();
        // Two entries are the least possible result: the starting counter and the one after the
        // first press.
        ASSERT_GE(cycle.counters.size(), 2u);
        EXPECT_EQ(0, cycle.counters.back()) << "the last screenful wraps to the first";
        if (!c.counters.empty()) {
            EXPECT_EQ(c.counters, cycle.counters);
        }
        // Every field the record shows is on exactly one screenful, except
        // the card fields of a bank or cash account, which none shows. (The
        // hidden field groups of an action share rows with the shown one.)
        const bool skipsCards = c.screen == 1 && c.accountType >= 2;
        for (int i = Page(0).FirstField; i <= Page(0).LastField; ++i) {
            const DetailField& f = Fld(i);
            // Accounts are checked even for fields whose Visible is 0; on the other screens such
            // fields are passed over.
            if (f.Kind == 254 || f.Kind == 255 || (f.Visible == 0 && c.screen != 1)) {
                continue;
            }
            // The card fields are found by position, strictly between the tops of fields 143 and
            // 159, so moving either of those fields changes which ones this test treats as card
            // fields.
            const bool cardField = c.screen == 1 && f.Top > Fld(143).Top && f.Top < Fld(159).Top;
            const int times = cycle.shown.count(i) ? cycle.shown.at(i) : 0;
            EXPECT_EQ(skipsCards && cardField ? 0 : 1, times) << "field " << i << " at " << f.Top << "-" << f.Bottom;
        }
    }
}

TEST_F(PagesTest, APageThatFitsWrapsOntoItselfAndLinesEndAScreenfulEarly)
{
    // Vendors: a short page of three fields, and a line between them.
    Lay(2);
    // The page is cut down to fields 225 to 228, whose places are set by hand so that the expected
    // offsets can be worked out from the numbers below.
    DetailPage& p = Page(0);
    p.FirstField = 225;
    p.LastField = 228;
    auto place = [](int i, int top, int bottom, quint8 kind) {
        DetailField& f = Fld(i);
        // Starting from an empty field drops whatever the vendor layout had left in it.
        f = DetailField{};
        f.Left = 10;
        f.Right = 100;
        f.Top = qint16(top);
        f.Bottom = qint16(bottom);
        f.Kind = kind;
        f.Visible = kTrue16;
        f.Active = kTrue16;
    };
    place(225, 0, 20, 100);
    place(226, 30, 50, 100);
    // A line of kind 255 does not end the screenful, so the page runs on to the bottom of field
    // 228 at 90.
    place(227, 60, 60, 255);
    place(228, 70, 90, 100);
    ResetDetailPageScroll();
    EXPECT_EQ(90, p.VisibleBottom) << "all fit";
    NextDetailPage();
    EXPECT_EQ(0, p.ScreenCounter);
    EXPECT_EQ(0, p.ScrollOffset);
    EXPECT_EQ(90, p.VisibleBottom);

    // A line of kind 254 shown inside the screenful ends it at its top.
    place(227, 60, 60, 254);
    // Works out the screenful again at the same offset, so changing the line's kind alone moves
    // VisibleBottom from 90 to 60.
    ShowDetailPage();
    EXPECT_EQ(60, p.VisibleBottom);
    NextDetailPage();
    EXPECT_EQ(1, p.ScreenCounter);
    // The second screenful starts at the top of field 228, not at the line: the line at 60 and the
    // gap below it are skipped.
    EXPECT_EQ(70, p.ScrollOffset);
    EXPECT_EQ(90, p.VisibleBottom);
    NextDetailPage();
    EXPECT_EQ(0, p.ScreenCounter) << "the last screenful wraps";
}

TEST_F(PagesTest, NoticesAndTheCardChargeFollowTheScreenful)
{
    // An account's internet-access screenful tells that more fields follow
    // unless a site is chosen and shown: the page drawn again without
    // notices differs only where the notice was.
    for (const bool siteChosen : {false, true}) {
        SCOPED_TRACE(siteChosen ? "a site chosen" : "no site");
        // With a bank account one press is enough to reach screenful 2, as the card screenful is
        // passed over.
        Lay(1, 2);
        Fld(163).Code = siteChosen ? 1 : 0;
        Fld(163).Visible = kTrue16;
        NextDetailPage();
        ASSERT_EQ(2, Page(0).ScreenCounter);
        // A deep copy is needed, because ShowDetailPage() draws over the same surface before the
        // two pictures are compared.
        const QImage withNotices = DetailCanvas().Surface().copy();
        if (!siteChosen) {
            SaveCanvasPicture(QStringLiteral("detail_pages_account_notice.png"));
        }
        ShowDetailPage();
        // The two pictures must be equal when a site is chosen and must differ when none is, so a
        // notice shown at the wrong time fails as well as one left out.
        EXPECT_EQ(siteChosen, withNotices == DetailCanvas().Surface());
    }

    // The card-charge entry sends its transaction with the more button;
    // an ordinary action does not.
    for (quint8 sub : {quint8(0), quint8(5)}) {
        // Lay() has no parameter for the sub-mode, so the window is laid out directly and the
        // recorded calls are cleared here.
        LayNewRecordWindow(3, sub);
        RecordedDetailCalls().clear();
        NextDetailPage();
        EXPECT_EQ(sub == 5, RecordedDetailCalls().contains(QStringLiteral("CommitCreditCard(2)"))) << int(sub);
    }
}

TEST_F(PagesTest, TheTitleNamesTheScreenfulInTheReadingOrder)
{
    const int strip = FoundationUi().EditRowHeight;
    auto titleStrip = [strip] { return DetailCanvas().Surface().copy(0, 0, DetailCanvas().MyWidth(), strip); };
    struct Case {
        bool rtl;
        quint8 counter;
    };
    for (const Case c : {Case{false, 0}, Case{false, 1}, Case{true, 1}}) {
        SCOPED_TRACE(testing::Message() << "rtl " << c.rtl << " screenful " << int(c.counter));
        SetRightToLeft(c.rtl);
        Lay(1, 1);
        // The counter is set by hand, without paging, since the title depends on it and not on the
        // scroll offset.
        Page(0).ScreenCounter = c.counter;
        DrawDetailPageTitle();
        const QImage drawn = titleStrip();
        const QString title = GetDetailWindowTitle();
        const QString name = c.counter == 0 ? QString() : GetResourceText(101, c.counter);
        ASSERT_EQ(c.counter == 0, name.isEmpty());
        // The expected text is drawn into the same strip and compared pixel by pixel: the title
        // alone on screenful 0, otherwise title and name joined by a dash, with the name first
        // when reading right to left.
        DrawDetailFrame(name.isEmpty() ? title
                        : c.rtl   ? name + QStringLiteral(" - ") + title
                                  : title + QStringLiteral(" - ") + name);
        EXPECT_EQ(titleStrip(), drawn);
        // A slightly different text must change the pixels; without this check, two blank strips
        // would also pass as equal.
        DrawDetailFrame(title + QStringLiteral(" - "));
        EXPECT_NE(titleStrip(), drawn) << "the strip shows the title's text";
    }
    // The reading direction is shared state, so it is put back for the tests that follow.
    SetRightToLeft(false);
}

// Gives child page 1 of an action ten records, more than its height can show, so that its bar can
// be tried out. A row is 27 pixels high, and the offsets expected are whole rows.
class ChildScrollTest : public PagesTest {
protected:
    static constexpr qint32 kOwner = 7;
    static constexpr int kRow = 27;

    void SetUp() override
    {
        PagesTest::SetUp();
        Lay(3);
        DetailState().DetailMode = 1;
        Lookups().ScreenRecordBuffer.Action.ActionID = kOwner;
        DetailPage& p = Page(1);
        p.Top = 60;
        // Room for six rows: the page runs from 60 to 222.
        p.Bottom = qint16(60 + 6 * kRow);
        p.Left = 4;
        p.Right = 346;
        p.ScrollOffset = 0;
        db::Handle h = 0;
        ASSERT_TRUE(OpenChildTable(1, h));
        // Emptied first, so that the number of rows built below depends on these ten records
        // alone.
        db::DeleteAllRecords(h);
        for (int i = 1; i <= 10; ++i) {
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(db::WriteRecord(h, {kOwner, qint16(i), qint16(0), qint32(50), double(i), 1.0F, qint32(0),
                                            qint32(0), qint32(0)}));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        db::CloseDatabase(h);
        DetailState().DetailFocus[1] = 1;
        BuildDetailCells(1, kOwner);
        // Ten records give eleven rows, numbered 0 to 10, so the largest offset is 10 * 27 = 270.
        ASSERT_EQ(11, p.ContentRows);
        ASSERT_NE(0, p.NeedsScroll);
    }

    // The thumb of the bar is drawn where the offset puts it.
    static bool ThumbAt(int offset)
    {
        const DetailPage& p = Page(1);
        const int height = p.Bottom - p.Top + 1;
        // The thumb travels the height less 15 pixels, in proportion to the first row shown. The
        // height is 163, so an offset of 135, five rows of ten, gives 0.5 * 148 = 74, and the
        // pixel tested is at 60 + 74 + 7 = 141.
        const int thumb = int(std::lround(double(offset) / kRow / (p.ContentRows - 1) * (height - 15)));
        const int x = p.Right - p.Left - 5;
        return DetailCanvas().Pixel(x + 3, p.Top + thumb + 7) == PaletteColour(11);
    }
};

TEST_F(ChildScrollTest, TheBarsEndsMoveOneLineAndItsMiddleJumps)
{
    const DetailPage& p = Page(1);
    const int span = p.Bottom - p.Top - 8;  // 154: ten lines over it
    struct Press {
        const char* name;
        int y;
        int offset;
    };
    // The presses build on one another, so their order matters. The strip runs from Top + 4 to
    // Bottom - 4; a press above it goes back one row and one below it goes on one row. Inside it
    // the place is rounded to the nearest row: 154 * 3 / 10 is 46, and 46 / 154 * 10 is about
    // 2.99, which gives row 3.
    const Press presses[] = {
        {"the up end at the first line stays", p.Top + 2, 0},
        {"the down end", p.Bottom - 2, kRow},
        {"the down end again", p.Bottom - 3, 2 * kRow},
        {"the middle jumps in proportion", p.Top + 4 + span / 2, 5 * kRow},
        {"a third of the way", p.Top + 4 + span * 3 / 10, 3 * kRow},
        {"the up end", p.Top + 3, 2 * kRow},
        {"the bottom of the strip is the last line", p.Bottom - 4, 10 * kRow},
        {"the down end at the last line stays", p.Bottom, 10 * kRow},
        {"the top of the strip is the first line", p.Top + 4, 0},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        ScrollDetailPage(press.y);
        EXPECT_EQ(press.offset, p.ScrollOffset);
        EXPECT_TRUE(ThumbAt(press.offset));
    }
    SaveCanvasPicture(QStringLiteral("detail_pages_child_scroll.png"));
}

// Stores an action for a payment to refer to, then follows the way from Payments to that action
// and back.
class PaymentActionTest : public PagesTest {
protected:
    // An action of the normal set and its record identifier.
    static qint32 AddAction(qint32 actionId)
    {
        EXPECT_TRUE(OpenActionsDatabase(OpenModeReadWrite, TransactionSetSelector::NormalSet));
        // The handle is read after the opening call, which sets it.
        const db::Handle h = DataStore().ActionsHandle;
        ActionRecord a;
        a.ActionID = actionId;
        a.Description = QStringLiteral("Rent");
        EXPECT_TRUE(db::AddNew(h));
        EXPECT_TRUE(WriteRecordFrom(h, a));
        EXPECT_TRUE(db::UpdateRecord(h));
        // The identifier is taken while the new record is still the current one, before the
        // database is closed.
        const qint32 record = db::CurrentRecordID(h);
        CloseActionsDatabase();
        return record;
    }
};

TEST_F(PaymentActionTest, MoreOnAPaymentOpensItsActionAndCancelGoesBack)
{
    const qint32 record = AddAction(41);
    struct Case {
        const char* name;
        quint8 cursor;
        qint32 actionId;
        bool opens;
    };
    // The first two cases must leave Payments as it was, each for its own reason: cursor 1 is a
    // balance row even though action 41 exists, and no action 42 is stored.
    const Case cases[] = {
        {"a balance row", 1, 41, false},
        {"a payment whose action is gone", 0, 42, false},
        {"a payment", 0, 41, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window().DetailedCanvas->hide();
        SetScreen(9, 2);
        ListPage().ReturnScreen = 0;
        // The second set is made active on purpose, so that the check below shows the command
        // going back to the main set, where AddAction() stored the record.
        Settings().SecondSetActive[0] = true;
        DetailState().DetailCursor = c.cursor;
        // An empty buffer means that the 41 found later was loaded from the table and is not left
        // over from an earlier case.
        Lookups().ScreenRecordBuffer.Action = ActionRecord{};
        Lookups().ScreenRecordBuffer.Payment.ActionID = c.actionId;
        NextDetailPage();
        Settle();
        if (!c.opens) {
            EXPECT_EQ(9, Shell().CurrentScreenType);
            EXPECT_TRUE(Window().DetailedCanvas->isHidden());
            continue;
        }
        EXPECT_EQ(3, Shell().CurrentScreenType);
        EXPECT_EQ(0, Shell().CurrentScreenSubType);
        EXPECT_FALSE(Settings().SecondSetActive[0]) << "the main set is in use";
        EXPECT_EQ(41, Lookups().ScreenRecordBuffer.Action.ActionID);
        EXPECT_EQ(record, DetailState().DetailRecordID);
        EXPECT_EQ(1, DetailState().DetailMode);
        EXPECT_EQ(9, ListPage().ReturnScreen);
        EXPECT_TRUE(DetailState().TextChangeArmed);
        EXPECT_FALSE(Window().DetailedCanvas->isHidden());
        SaveCanvasPicture(QStringLiteral("detail_pages_payment_action.png"));
        // ReturnScreen, set to 9 when the action was opened, leads the cancel back to Payments;
        // sub-mode 2 has to return as well, though the action was shown in sub-mode 0.
        CancelDetailedWindow();
        EXPECT_EQ(9, Shell().CurrentScreenType);
        EXPECT_EQ(2, Shell().CurrentScreenSubType);
    }
}

}  // namespace
