// The payments bar and the timelines drawn on the real DetailedCanvas,
// probed pixel by pixel: segments and their colours, the fixed count text,
// occurrence and payment marks, a card's pay day and the axis ticks by scale.
#include "detail_fixture.h"

#include "detail/detail_payments_bar.h"
#include "detail/detail_paint.h"
#include "detail/detail_state.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/color_values.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"
#include "foundation/widgets/canvas.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "platform/tablestore/tablestore.h"

#include <gtest/gtest.h>

namespace {

namespace db = AFCoreDatabase;

constexpr qint32 kWhite = RGB(255, 255, 255);
constexpr qint32 kBlack = RGB(0, 0, 0);
constexpr qint32 kRed = RGB(255, 0, 0);
constexpr qint32 kGreen = RGB(0, 255, 0);
constexpr qint32 kBlue = RGB(0, 0, 255);
constexpr qint32 kYellow = RGB(255, 255, 0);

constexpr qint32 kAccount = 7;
constexpr qint32 kAction = 40;

DetailField& F(int i)
{
    return DetailState().DetailFieldTable[std::size_t(i)];
}

double Day(int y, int m, int d)
{
    return DateSerial(y, m, d);
}

struct Pay {
    qint16 num;
    quint8 info;
    qint32 actionId = kAction;
    bool deleted = false;
};

class PaymentsBarTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        ClearCanvas();
        // The bar: 242 pixels wide, so 24 payments make segments of 10.
        SetBox(124, 10, 100, 252, 116);
        SetBox(123, 260, 100, 340, 116);
    }

    static void ClearCanvas()
    {
        OVCanvas& c = DetailCanvas();
        c.SetBrushStyle(0);
        c.SetBrushColor(kWhite);
        c.SetPenColor(kWhite);
        c.DrawRectangle(0, 0, c.MyWidth(), c.MyHeight());
    }

    static void SetBox(int index, int left, int top, int right, int bottom)
    {
        F(index).Left = qint16(left);
        F(index).Top = qint16(top);
        F(index).Right = qint16(right);
        F(index).Bottom = qint16(bottom);
    }

    static void AddAccount(qint32 id, quint8 type, quint8 balanceDay)
    {
        ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
        AccountRecord a;
        a.AccountID = id;
        a.AccountTypeID = type;
        a.BalanceDay = balanceDay;
        a.Name = QStringLiteral("Account %1").arg(id);
        const db::Handle h = DataStore().AccountsHandle;
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, a));
        ASSERT_TRUE(db::UpdateRecord(h));
        CloseAccountsDatabase();
    }

    static void AddPayments(const QList<Pay>& payments)
    {
        const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
        ASSERT_GT(h, 0);
        for (const Pay& p : payments) {
            PaymentRecord r;
            r.PaymentTime = Day(2021, 1, 1) + p.num;
            r.ActionTime = r.PaymentTime;
            r.ActionID = p.actionId;
            r.PaymentInfo = p.info;
            r.PaymentNum = p.num;
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(WriteRecordFrom(h, r));
            ASSERT_TRUE(db::UpdateRecord(h));
            if (p.deleted) {
                ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
            }
        }
        SortPaymentsDatabase(h);
        db::CloseDatabase(h);
    }

    static void SetAction(qint32 id, quint8 special, qint16 numPayments)
    {
        ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
        a.ActionID = id;
        a.AccountID = kAccount;
        a.SpecialID = special;
        a.NumPayments = numPayments;
    }

    static qint32 At(int x, int y) { return DetailCanvas().Pixel(x, y); }

    // Separate runs of the colour along row y from x0 to x1.
    static int Runs(qint32 colour, int y, int x0, int x1)
    {
        int runs = 0;
        bool inside = false;
        for (int x = x0; x <= x1; ++x) {
            const bool hit = At(x, y) == colour;
            runs += (hit && !inside) ? 1 : 0;
            inside = hit;
        }
        return runs;
    }
};

TEST_F(PaymentsBarTest, InstalmentSegmentsTakeTheColourOfTheirPaymentAndAreClosedByLines)
{
    QList<Pay> payments;
    for (qint16 m = 1; m <= 24; ++m) {
        if (m == 7) {
            payments << Pay{m, FreePaymentInfo};
        } else if (m == 8) {
            payments << Pay{m, 0, kAction, true};
        } else if (m == 9) {
            payments << Pay{m, 0, kAction + 1};
        } else {
            payments << Pay{m, quint8((m == 2 || m == 5 || m == 24) ? InfoFixed : 0)};
        }
    }
    AddPayments(payments);
    SetAction(kAction, 1, 24);

    DrawPaymentsBar(124, 100);

    EXPECT_EQ(DetailState().PaymentsFixedCount, 3);
    EXPECT_EQ(F(123).Text, QStringLiteral("3/24"));
    // Each segment's middle: green for fixed, blue for the others, the
    // bar's red where a payment is free, deleted or another action's.
    for (int m = 1; m <= 24; ++m) {
        const qint32 expected = (m == 2 || m == 5 || m == 24) ? kGreen
                                : (m >= 7 && m <= 9)          ? kRed
                                                              : kBlue;
        EXPECT_EQ(At(10 + 1 + (m - 1) * 10 + 5, 108), expected) << "segment " << m;
        // The closing line on its right, over the whole height.
        EXPECT_EQ(At(11 + m * 10, 100), kBlack) << "line " << m;
        EXPECT_EQ(At(11 + m * 10, 115), kBlack) << "line " << m;
    }
    // The bar's black outline and its red frame row above the segments.
    EXPECT_EQ(At(10, 108), kBlack);
    EXPECT_EQ(At(15, 100), kBlack);
    SaveCanvasPicture(QStringLiteral("payments_bar_instalments.png"));
}

struct BarCase {
    const char* name;
    qint32 actionId;
    quint8 special;
    qint16 numPayments;
    QList<Pay> payments;
    QString text;
    qint16 fixed;
    qint32 barPixel;  // the colour in the first segment's place
};

class PaymentsBarCases : public PaymentsBarTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(PaymentsBarCases, CountsAndText)
{
    const BarCase& k = GetParam();
    AddPayments(k.payments);
    SetAction(k.actionId, k.special, k.numPayments);
    F(123).Text = QStringLiteral("kept");
    DetailState().PaymentsFixedCount = 9;

    DrawPaymentsBar(124, 100);

    EXPECT_EQ(F(123).Text, k.text);
    EXPECT_EQ(DetailState().PaymentsFixedCount, k.fixed);
    EXPECT_EQ(At(11, 108), k.barPixel);
}

INSTANTIATE_TEST_SUITE_P(
    Bars, PaymentsBarCases,
    ::testing::Values(
        // A new action draws nothing and its count text stays.
        BarCase{"NewAction", 0, 1, 3, {{1, InfoFixed}}, QStringLiteral("kept"), 0, kWhite},
        // A repeating action counts its payments but draws no segments.
        BarCase{"Repeating", kAction, 4, 0, {{1, InfoFixed}, {2, 0}, {3, 0}, {4, FreePaymentInfo}},
                QStringLiteral("1/3"), 1, kWhite},
        // Too many instalments for lines: the records are counted instead.
        BarCase{"ManyInstalments", kAction, 1, 150, {{1, InfoFixed}, {2, 0}},
                QStringLiteral("1/2"), 1, kGreen},
        // Instalments without a count have nothing to divide the bar by.
        BarCase{"NoCount", kAction, 1, 0, {{1, 0}}, QStringLiteral("0/1"), 0, kRed},
        // No payments at all: the bare red bar, all its instalments open.
        BarCase{"NoPayments", kAction, 1, 12, {}, QStringLiteral("0/12"), 0, kRed}),
    [](const auto& info) { return std::string(info.param.name); });

class TimelineTest : public PaymentsBarTest {
protected:
    static constexpr int kLeft = 10;
    static constexpr int kTop = 200;
    static constexpr int kBottom = 240;
    // Row height 27: the text line, where payment marks hang, is at 226.
    static constexpr int kLineY = kTop + 27 - 1;

    static void SetFields(double actionDate, double endDate, quint8 special, qint32 account)
    {
        F(1).Text = FormatDate(actionDate);
        F(65).Text = endDate == EmptyDate ? QString() : FormatDate(endDate);
        F(61).Code = special;
        F(3).Code = account;
    }

    static int X(double day, double start, double scale)
    {
        return kLeft + int(RoundHalfEven((day - start) * scale));
    }
};

TEST_F(TimelineTest, EveryThreeMonthsMarksEachOccurrenceAndItsPaymentUpToTheEnd)
{
    AddAccount(kAccount, 2, 0);
    SetFields(Day(2021, 1, 10), Day(2021, 12, 15), 4, kAccount);
    const double start = Day(2021, 1, 1);  // 365 days to 1 January 2022
    DrawActionTimeline(kLeft, kTop, kLeft + 365, kBottom, true, false);

    EXPECT_EQ(Runs(kGreen, kBottom - 2, kLeft, kLeft + 365), 4);
    EXPECT_EQ(Runs(kYellow, kLineY + 2, kLeft, kLeft + 365), 4);
    for (int month : {1, 4, 7, 10}) {
        const int x = X(Day(2021, month, 10), start, 1.0);
        EXPECT_EQ(At(x, kBottom - 2), kGreen) << month;
        EXPECT_EQ(At(x, kLineY + 2), kYellow) << month;
    }
    SaveCanvasPicture(QStringLiteral("timeline_quarterly.png"));
}

TEST_F(TimelineTest, YearlyAndOneTimeActionsShowTheirFirstOccurrenceOnly)
{
    AddAccount(kAccount, 2, 0);
    for (quint8 special : {quint8(13), quint8(0), quint8(255)}) {
        ClearCanvas();
        SetFields(Day(2021, 3, 5), Day(2023, 3, 5), special, kAccount);
        DrawActionTimeline(kLeft, kTop, kLeft + 300, kBottom, true, false);
        EXPECT_EQ(Runs(kGreen, kBottom - 2, kLeft, kLeft + 300), 1) << int(special);
        EXPECT_EQ(Runs(kYellow, kLineY + 2, kLeft, kLeft + 300), 0) << int(special);
    }
}

TEST_F(TimelineTest, ACardChargeOnThe20thIsPaidOnThe10thOfTheNextMonth)
{
    AddAccount(kAccount, 1, 10);
    SetFields(Day(2021, 1, 20), Day(2021, 1, 31), 2, kAccount);
    // January to the 1st of March, two months after: 59 days of 4 pixels.
    const double start = Day(2021, 1, 1);
    DrawActionTimeline(kLeft, kTop, kLeft + 236, kBottom, true, false);

    EXPECT_EQ(At(X(Day(2021, 1, 20), start, 4), kBottom - 2), kGreen);
    EXPECT_EQ(At(X(Day(2021, 2, 10), start, 4), kLineY + 2), kYellow);
    EXPECT_EQ(Runs(kYellow, kLineY + 2, kLeft, kLeft + 236), 1);
    EXPECT_NE(At(X(Day(2021, 1, 20), start, 4), kLineY + 2), kYellow);
    SaveCanvasPicture(QStringLiteral("timeline_card.png"));
}

TEST_F(TimelineTest, InstalmentsMarkEachMonthlyPaymentFromTheFirstPaymentDate)
{
    AddAccount(kAccount, 2, 0);
    SetFields(Day(2021, 1, 5), EmptyDate, 1, kAccount);
    F(67).Text = FormatDate(Day(2021, 2, 15));
    F(69).Text = FormatDate(Day(2021, 4, 15));
    F(7).Text = QStringLiteral("3");
    // 1 January to 1 May: 120 days of 2 pixels.
    const double start = Day(2021, 1, 1);
    DrawActionTimeline(kLeft, kTop, kLeft + 240, kBottom, true, false);

    EXPECT_EQ(Runs(kGreen, kBottom - 2, kLeft, kLeft + 240), 1);
    EXPECT_EQ(At(X(Day(2021, 1, 5), start, 2), kBottom - 2), kGreen);
    EXPECT_EQ(Runs(kYellow, kLineY + 2, kLeft, kLeft + 240), 3);
    for (int month : {2, 3, 4}) {
        EXPECT_EQ(At(X(Day(2021, month, 15), start, 2), kLineY + 2), kYellow) << month;
    }
}

TEST_F(TimelineTest, TheStatisticsPeriodWidensTheScaleAndIsFilled)
{
    AddAccount(kAccount, 2, 0);
    SetFields(Day(2021, 6, 10), EmptyDate, 0, kAccount);
    // Statistics from March to August 2021.
    F(73).Code = 3;
    F(74).Code = 2021;
    F(76).Code = 8;
    F(77).Code = 2021;
    // The axis ends with the period's last day, 31 August: 183 days.
    const double start = Day(2021, 3, 1);
    DrawActionTimeline(kLeft, kTop, kLeft + 183, kBottom, false, true);

    EXPECT_EQ(At(X(Day(2021, 6, 10), start, 1), kBottom - 2), kGreen);
    EXPECT_EQ(At(kLeft, kLineY + 2), kYellow);
    EXPECT_EQ(At(X(Day(2021, 8, 30), start, 1), kLineY + 2), kYellow);
    EXPECT_NE(At(kLeft + 183, kLineY + 2), kYellow);
    EXPECT_EQ(Runs(kYellow, kLineY + 4, kLeft - 5, kLeft + 190), 1);
    SaveCanvasPicture(QStringLiteral("timeline_statistics.png"));
}

struct AxisCase {
    const char* name;
    int width;
    bool sundays;
    bool months;
    bool januaries;
};

class TimeAxisCases : public PaymentsBarTest, public ::testing::WithParamInterface<AxisCase> {};

// 1 December 2020 to 1 March 2021 (90 days); below the text line (226)
// only January ticks reach row 227, month ticks row 230, Sunday ticks row 236.
TEST_P(TimeAxisCases, TicksByScale)
{
    const AxisCase& k = GetParam();
    const int left = 10;
    const double start = Day(2020, 12, 1);
    const double end = Day(2021, 3, 1);
    DrawTimeAxis(start, end, left, 200, left + k.width, 260);
    const double scale = double(k.width) / (end - start);
    auto x = [&](double d) { return left + int(RoundHalfEven((d - start) * scale)); };

    EXPECT_EQ(At(left, 243), kBlack);  // the axis line
    EXPECT_EQ(At(x(Day(2021, 1, 1)), 227) == kBlack, k.januaries);
    EXPECT_EQ(At(x(Day(2021, 2, 1)), 230) == kBlack, k.months);
    EXPECT_EQ(At(x(Day(2020, 12, 6)), 236) == kBlack, k.sundays);  // the first Sunday
    EXPECT_EQ(At(x(Day(2021, 2, 28)), 236) == kBlack, k.sundays);  // the last one
    EXPECT_NE(At(x(Day(2021, 2, 24)), 236), kBlack);              // a Wednesday
}

INSTANTIATE_TEST_SUITE_P(
    Scales, TimeAxisCases,
    ::testing::Values(AxisCase{"OnePixelADay", 90, true, true, true},
                      AxisCase{"ThreeQuartersAndLess", 67, false, true, true},
                      AxisCase{"ExactlyATenth", 9, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaymentsBarTest, AScaleOfFourThousandthsDrawsNoTickAtAll)
{
    const int left = 10;
    const double start = Day(2020, 12, 1);
    for (int width : {4, 5}) {
        ClearCanvas();
        DrawTimeAxis(start, start + 1000, left, 200, left + width, 260);
        // January 2021 lies 31 days in: x = left either way.
        EXPECT_EQ(At(left, 227) == kBlack, width == 5) << width;
        EXPECT_EQ(At(left, 243), kBlack) << width;
    }
}

}  // namespace
