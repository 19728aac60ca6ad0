// The Payments month view on generated accounts: paging forward from the
// first month and back from the last, jumps to dates, and export and print
// runs all show the merged rows (payments, stored balances and one computed
// balance row after each day's last payment) each exactly once and in
// order, a page never running into the next month; every computed balance
// is the account's balance at the end of its day.
#include "lists_test_support.h"

#include "lists/date_selection.h"
#include "lists/payments_month.h"

#include "foundation/dates.h"
#include "money/account_tables.h"
#include "money/balances.h"

#include <algorithm>
#include <map>
#include <random>

using namespace lists_test;

namespace {

constexpr qint32 kAccount = 4;
// 2026-01-01 as a day number.
constexpr double kJan2026 = 46023;

struct MadePayment {
    double day;
    double amount;
    bool free;
    bool deleted;
};
struct MadeBalance {
    double day;
    double balance;
    bool deleted;
};

class PaymentsMonthTest : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {});
        MakeTable(QStringLiteral("ActionCategories"), ActionCategoriesSchema, {}, QStringLiteral("0,1"));
        ListPage().PaymentsAccount = kAccount;
        ListsState().PaymentsAccountCurrencyID = 1;
        ListsState().PaymentsDisplayCurrencyID = 1;
        const auto collect = [this](int row, quint8 cursor) {
            const ListsStateRecord& st = ListsState();
            const qint32 id = st.RowRecordID[std::size_t(row)];
            if (cursor == 1 && id < 0) {
                computed_[-id] = Lookups().ScreenRecordBuffer.Balance.Balance;
                rows_ << QStringLiteral("C%1").arg(-id);
                shapes_ << QStringLiteral("C%1").arg(DayOf(-id));
            } else {
                rows_ << QStringLiteral("%1%2").arg(cursor == 0 ? QLatin1Char('P') : QLatin1Char('B')).arg(id);
                const ScreenRecordBuffers& rb = Lookups().ScreenRecordBuffer;
                shapes_ << QStringLiteral("%1%2")
                               .arg(cursor == 0 ? QLatin1Char('P') : QLatin1Char('B'))
                               .arg(DayOf(cursor == 0 ? rb.Payment.PaymentTime : rb.Balance.Date));
            }
            const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
            dates_ << (cursor == 0 ? b.Payment.PaymentTime : b.Balance.Date);
        };
        ListSeams& s = ListServices();
        // The painter's own step for a stored balance row: the running
        // balance its difference is shown against.
        s.DrawListRow = [this, collect](int row, quint8 cursor) {
            collect(row, cursor);
            const ListsStateRecord& st = ListsState();
            const qint32 id = st.RowRecordID[std::size_t(row)];
            if (cursor == 1 && id > 0) {
                StartRunningBalanceAtStoredBalance(Lookups().ScreenRecordBuffer.Balance.Date);
                shownAgainst_[id].push_back(st.RunningBalanceKnown ? st.RunningBalance : kUnknown);
            }
        };
        s.WriteExportRow = collect;
        s.PrintPaymentRow = collect;
    }

    // Written in the order given; the store sorts them by date (ties in the
    // order of addition, which the expected rows follow).
    void Write(const std::vector<MadePayment>& payments, const std::vector<MadeBalance>& balances)
    {
        db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
        ASSERT_NE(h, 0);
        ASSERT_TRUE(db::DeleteAllRecords(h));
        for (const MadePayment& m : payments) {
            PaymentRecord p;
            p.PaymentTime = m.day;
            p.PaymentAmount = m.amount;
            p.PaymentInfo = m.free ? FreePaymentInfo : InfoFixed;
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(WriteRecordFrom(h, p));
            ASSERT_TRUE(db::UpdateRecord(h));
            if (m.deleted) {
                ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
            }
        }
        SortPaymentsDatabase(h);
        db::CloseDatabase(h);
        h = OpenBalancesDatabase(kAccount, OpenModeReadWrite);
        ASSERT_NE(h, 0);
        ASSERT_TRUE(db::DeleteAllRecords(h));
        for (const MadeBalance& m : balances) {
            BalanceRecord b;
            b.Date = m.day;
            b.Balance = m.balance;
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(WriteRecordFrom(h, b));
            ASSERT_TRUE(db::UpdateRecord(h));
            if (m.deleted) {
                ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
            }
        }
        SortBalancesDatabase(h);
        db::CloseDatabase(h);
    }

    // The rows the list must show, read back from the tables in their order
    // with the merge rule: a day's payments, then its stored balances, and
    // a computed row after a day's last payment unless a stored balance of
    // that day follows.
    QStringList ExpectedRows(QList<double>* days = nullptr)
    {
        struct Rec {
            double day;
            QString key;
            bool payment;
        };
        std::vector<Rec> pays;
        std::vector<Rec> bals;
        for (int c = 0; c < 2; ++c) {
            const db::Handle h = c == 0 ? OpenPaymentsDatabase(kAccount, OpenModeRead)
                                        : OpenBalancesDatabase(kAccount, OpenModeRead);
            for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
                const double day = db::GetField(h, 0).toDouble();
                const bool deleted = (db::RecordAttributes(h) & db::AttrDeleted) != 0;
                const bool free = c == 0 && IsFreeStatus(quint8(db::GetField(h, pfPaymentInfo).toInt()));
                if (!deleted && !free) {
                    const QString key = QStringLiteral("%1%2").arg(c == 0 ? 'P' : 'B').arg(db::CurrentRecordID(h));
                    (c == 0 ? pays : bals).push_back({day, key, c == 0});
                }
            }
            db::CloseDatabase(h);
        }
        std::vector<Rec> merged;
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < pays.size() || j < bals.size()) {
            if (j >= bals.size() || (i < pays.size() && pays[i].day <= bals[j].day)) {
                merged.push_back(pays[i++]);
            } else {
                merged.push_back(bals[j++]);
            }
        }
        QStringList rows;
        for (std::size_t k = 0; k < merged.size(); ++k) {
            rows << merged[k].key;
            if (days != nullptr) {
                *days << merged[k].day;
            }
            if (merged[k].payment && (k + 1 == merged.size() || merged[k + 1].day != merged[k].day)) {
                rows << QStringLiteral("C%1").arg(qint32(merged[k].day));
                if (days != nullptr) {
                    *days << merged[k].day;
                }
            }
        }
        return rows;
    }

    // Random payments and balances over up to six months from December
    // 2025, some months left empty, shared and separate days, free and
    // deleted records.
    void MakeRandomAccount(std::mt19937& random)
    {
        std::vector<double> days;
        const int months = int(random() % 6) + 1;
        for (int m = 0; m < months; ++m) {
            if (random() % 4 == 0) {
                continue;
            }
            const int n = int(random() % 12);
            const double first = DateSerial(2025, 12 + m, 1);
            const double last = DateSerial(2025, 13 + m, 0);
            for (int k = 0; k < n; ++k) {
                days.push_back(random() % 3 == 0 ? (random() % 2 == 0 ? first : last)
                                                 : first + double(random() % int(last - first + 1)));
            }
        }
        std::vector<MadePayment> payments;
        std::vector<MadeBalance> balances;
        for (double d : days) {
            if (random() % 4 == 0) {
                balances.push_back({d, double(random() % 1000), random() % 6 == 0});
            } else {
                payments.push_back({d, double(int(random() % 200) - 100), random() % 7 == 0, random() % 8 == 0});
            }
        }
        Write(payments, balances);
    }

    void ShowAtMonth(double date, int rowsPerPage)
    {
        Show(ScreenType::Payments, rowsPerPage);
        ListsState().ShownMonth = quint8(MonthOf(date));
        ListsState().ShownYear = YearOf(date);
        ListsState().KnownBalance = 0;
        ListsState().KnownBalanceDate = 18264;
        ListsState().PageOfMonth = 1;
        ListsState().PendingBalanceRow = false;
        ListsState().RunningBalanceSet = false;
    }

    QStringList TakeRows()
    {
        QStringList rows = rows_;
        rows_ = QStringList();
        dates_ = QList<double>();
        return rows;
    }

    // Each row as its kind and day of the month.
    QString TakeShapes()
    {
        const QString shapes = shapes_.join(QLatin1Char(' '));
        shapes_ = QStringList();
        rows_ = QStringList();
        dates_ = QList<double>();
        return shapes;
    }

    // What each visible stored balance must be compared with: the balance
    // the rows above it carry, read back from the tables (an earlier stored
    // balance of its day, else the day before plus the day's payments).
    std::map<qint32, double> RunningBeforeStoredBalances()
    {
        std::map<qint32, double> expected;
        const db::Handle b = OpenBalancesDatabase(kAccount, OpenModeRead);
        double lastDay = -1;
        double lastBalance = 0;
        for (bool on = db::MoveFirst(b); on; on = db::MoveNext(b)) {
            BalanceRecord r;
            EXPECT_TRUE(ReadRecordInto(b, r));
            if ((db::RecordAttributes(b) & db::AttrDeleted) != 0) {
                continue;
            }
            const qint32 id = db::CurrentRecordID(b);
            if (r.Date == lastDay) {
                expected[id] = lastBalance;
            } else {
                double before = 0;
                EXPECT_TRUE(SafeFindBalance(r.Date - 1, kAccount, before));
                double dayPayments = 0;
                const db::Handle p = OpenPaymentsDatabase(kAccount, OpenModeRead);
                for (bool more = db::MoveFirst(p); more; more = db::MoveNext(p)) {
                    PaymentRecord pr;
                    EXPECT_TRUE(ReadRecordInto(p, pr));
                    if (pr.PaymentTime == r.Date && (db::RecordAttributes(p) & db::AttrDeleted) == 0 &&
                        !IsFreeStatus(pr.PaymentInfo)) {
                        dayPayments += pr.PaymentAmount;
                    }
                }
                db::CloseDatabase(p);
                expected[id] = before + dayPayments;
            }
            lastDay = r.Date;
            lastBalance = r.Balance;
        }
        db::CloseDatabase(b);
        return expected;
    }

    static constexpr double kUnknown = -1e300;

    QStringList rows_;
    QStringList shapes_;
    std::map<qint32, std::vector<double>> shownAgainst_;
    QList<double> dates_;
    std::map<qint32, double> computed_;
};

TEST_F(PaymentsMonthTest, RandomAccountsPageForwardAndBackAndJumpToAnyDayShowingEveryRowOnce)
{
    std::mt19937 random(25122026);
    for (int round = 0; round < 40; ++round) {
        MakeRandomAccount(random);
        const int perPage = 2 + int(random() % 9);
        SCOPED_TRACE(QStringLiteral("round %1, %2 rows a page").arg(round).arg(perPage).toStdString());
        QList<double> days;
        const QStringList expected = ExpectedRows(&days);
        computed_.clear();
        shownAgainst_.clear();

        // Forward from the first month.
        ShowAtMonth(DateSerial(2025, 12, 1), perPage);
        ShowPaymentsMonth(1, kNoPaymentsDate);
        QList<QStringList> pages;
        QStringList joined;
        int guard = 0;
        for (;;) {
            const QList<double> pageDates = dates_;
            const QStringList page = TakeRows();
            ASSERT_LE(page.size(), perPage);
            for (double d : pageDates) {
                EXPECT_EQ(MonthOf(d), MonthOf(pageDates.first())) << "a page ran into the next month";
            }
            pages << page;
            joined << page;
            // Drawn again from its own anchors: the same rows, and the
            // computed rows' balances (checked below) the same too.
            RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
            EXPECT_EQ(TakeRows(), page) << "page " << pages.size() << " drawn again";
            if (ListsState().ListAtEnd || ++guard > 500) {
                break;
            }
            NextPageCommand();
        }
        EXPECT_EQ(joined.join(' ').toStdString(), expected.join(' ').toStdString());
        if (expected.isEmpty()) {
            continue;
        }

        // Every computed row is the account's balance at the end of its day.
        for (const auto& [day, shown] : computed_) {
            double balance = 0;
            ASSERT_TRUE(SafeFindBalance(day, kAccount, balance));
            EXPECT_DOUBLE_EQ(shown, balance) << "day " << day;
        }

        // Back from the last page to the first.
        for (int p = pages.size() - 2; p >= 0; --p) {
            PreviousPageCommand();
            ASSERT_EQ(TakeRows(), pages[p]) << "page " << p;
        }

        // Any day of the shown months: the page holding the first record on
        // or after it, one of the pages paged forward.
        for (int k = 0; k < 4; ++k) {
            const double day = DateSerial(2025, 12, 1) + double(random() % 190);
            GoToDate(day, true);
            const QStringList page = TakeRows();
            EXPECT_TRUE(pages.contains(page)) << "day " << day;
            const auto first = std::find_if(days.begin(), days.end(), [day](double d) { return d >= day; });
            if (first != days.end() && MonthOf(*first) == MonthOf(day) && YearOf(*first) == YearOf(day)) {
                EXPECT_TRUE(page.contains(expected[int(first - days.begin())])) << "day " << day;
            }
        }

        // A stored balance's difference is the same wherever its page
        // starts: paged onto, paged back to, or jumped to.
        const std::map<qint32, double> against = RunningBeforeStoredBalances();
        for (const auto& [id, shown] : shownAgainst_) {
            ASSERT_TRUE(against.count(id) == 1) << "stored balance " << id;
            for (double value : shown) {
                EXPECT_DOUBLE_EQ(value, against.at(id)) << "stored balance " << id;
            }
        }

        // An export and a printout get the pages concatenated, the last
        // computed row included.
        for (const quint8 mode : {DrawListMode::ExportRow, DrawListMode::PrintRow}) {
            ShowAtMonth(DateSerial(2025, 12, 1), perPage);
            ListsState().RunningBalanceSet = false;
            ListsState().PendingBalanceRow = false;
            RefreshList(ListStartMode::FromTop, mode);
            int g = 0;
            while (!ListsState().ListAtEnd && ++g < 500) {
                ReloadCurrentPage(mode);
            }
            EXPECT_EQ(TakeRows(), expected) << "output mode " << int(mode);
        }
    }
}

// A page that fills exactly after a day's last payment: that day's balance
// opens the next page, even when no record follows.
TEST_F(PaymentsMonthTest, ABalanceRowThePageHadNoRoomForOpensTheNextPage)
{
    const double d = kJan2026 + 9;
    struct Case {
        const char* name;
        std::vector<MadePayment> payments;
        std::vector<MadeBalance> balances;
        QStringList pages;
    };
    const std::vector<Case> cases = {
        {"three payments of a day, then the computed row",
         {{d, 1, false, false}, {d, 2, false, false}, {d, 3, false, false}}, {}, {"P10 P10 P10", "C10"}},
        {"the next day follows the pending row",
         {{d, 1, false, false}, {d, 2, false, false}, {d, 3, false, false}, {d + 1, 4, false, false}}, {},
         {"P10 P10 P10", "C10 P11 C11"}},
        {"the pending row and then the month ends",
         {{d, 1, false, false}, {d, 2, false, false}, {d, 3, false, false}, {d + 40, 4, false, false}}, {},
         {"P10 P10 P10", "C10", "P19 C19"}},
        {"a stored balance of the day needs no computed row",
         {{d, 1, false, false}, {d, 2, false, false}}, {{d, 50, false}}, {"P10 P10 B10"}},
        {"a payment, a stored balance of its day, a later payment",
         {{d, 1, false, false}, {d + 2, 2, false, false}}, {{d, 50, false}}, {"P10 B10 P12", "C12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.payments, c.balances);
        ShowAtMonth(kJan2026, 3);
        ShowPaymentsMonth(1, kNoPaymentsDate);
        QStringList pages{TakeShapes()};
        while (!ListsState().ListAtEnd && pages.size() < 10) {
            NextPageCommand();
            pages << TakeShapes();
        }
        EXPECT_EQ(pages.join(QStringLiteral(" | ")).toStdString(), c.pages.join(QStringLiteral(" | ")).toStdString());
    }
}

// A stored balance opening page 2 is compared with what the rows above it
// carry, whether page 2 is paged onto or drawn from its own start.
TEST_F(PaymentsMonthTest, AStoredBalanceOpeningAPageIsComparedWithTheRowsAboveIt)
{
    const double d = kJan2026 + 9;
    struct Case {
        const char* name;
        std::vector<MadePayment> payments;
        std::vector<MadeBalance> balances;
        double against;
    };
    const std::vector<Case> cases = {
        {"after its day's payments", {{d, 1, false, false}, {d, 2, false, false}}, {{d, 50, false}}, 3},
        {"after an earlier stored balance of its day", {{d, 1, false, false}}, {{d, 50, false}, {d, 70, false}}, 50},
        {"a deleted earlier balance of its day is passed over",
         {{d, 1, false, false}, {d, 2, false, false}}, {{d, 50, true}, {d, 70, false}}, 3},
        {"after the day before's balance row", {{d - 1, 5, false, false}}, {{d, 9, false}}, 5},
        {"after a stored balance of the day before",
         {{d - 2, 4, false, false}, {d, 6, false, false}, {d, 1, false, false}}, {{d - 1, 30, false}, {d, 9, false}},
         37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.payments, c.balances);
        const int perPage = int(ExpectedRows().size()) - 1;
        shownAgainst_.clear();
        ShowAtMonth(kJan2026, perPage);
        ShowPaymentsMonth(1, kNoPaymentsDate);
        NextPageCommand();
        const qint32 id = ListsState().RowRecordID[std::size_t(FirstDataRow())];
        ASSERT_GT(id, 0) << TakeShapes().toStdString();
        ASSERT_EQ(ListsState().RowCursor[std::size_t(FirstDataRow())], 1);
        ShowAtMonth(kJan2026, perPage);
        ListsState().PageOfMonth = 2;
        ShowPaymentsMonth(1, kNoPaymentsDate);
        ASSERT_EQ(ListsState().RowRecordID[std::size_t(FirstDataRow())], id);
        ASSERT_EQ(shownAgainst_[id].size(), 2u);
        EXPECT_EQ(shownAgainst_[id][0], c.against) << "paged onto";
        EXPECT_EQ(shownAgainst_[id][1], c.against) << "drawn from its own start";
    }
}

TEST_F(PaymentsMonthTest, MonthsWithoutRecordsAndThePreviousPageOnTheFirstPage)
{
    const double dec = DateSerial(2025, 12, 5);
    const double mar = DateSerial(2026, 3, 7);
    struct Case {
        const char* name;
        std::vector<MadePayment> payments;
        double shown;
        int mode;
        double date;
        QString rows;
        int month;
    };
    const std::vector<Case> cases = {
        {"an empty account shows the month empty", {}, kJan2026, 1, kNoPaymentsDate, "", 1},
        {"a month after the last record shows the last month with records", {{dec, 5, false, false}},
         DateSerial(2026, 6, 1), 2, DateSerial(2026, 6, 1), "P5 C5", 12},
        {"previous from page 1 goes to the last earlier month with records, over an empty month",
         {{dec, 5, false, false}, {mar, 6, false, false}}, mar, 3, kNoPaymentsDate, "P5 C5", 12},
        {"previous with no earlier month keeps the month", {{mar, 6, false, false}}, mar, 3, kNoPaymentsDate,
         "P7 C7", 3},
        {"a free payment is not a record of its month", {{dec, 5, false, false}, {kJan2026 + 3, 6, true, false}},
         kJan2026, 2, kJan2026, "P5 C5", 12},
        {"a deleted payment is not one either", {{dec, 5, false, false}, {kJan2026 + 3, 6, false, true}},
         kJan2026, 2, kJan2026, "P5 C5", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.payments, {});
        ShowAtMonth(c.shown, 10);
        ShowPaymentsMonth(c.mode, c.date);
        EXPECT_EQ(TakeShapes().toStdString(), c.rows.toStdString());
        EXPECT_EQ(ListsState().ShownMonth, c.month);
    }
}

// Going to a date in the middle of a long month opens the page holding the
// first record on or after it; the page number counts from the month's
// first page.
TEST_F(PaymentsMonthTest, ADateInTheMiddleOfALongMonthOpensItsPage)
{
    std::vector<MadePayment> payments;
    for (int day = 0; day < 20; ++day) {
        payments.push_back({kJan2026 + day, 1, false, false});
    }
    Write(payments, {});
    struct Case {
        double date;
        QString page;
        int pageOfMonth;
    };
    // Four rows a page: each day is a payment and its balance row.
    const std::vector<Case> cases = {
        {kJan2026, "P1 C1 P2 C2", 1},
        {kJan2026 + 2, "P3 C3 P4 C4", 2},
        {kJan2026 + 3, "P3 C3 P4 C4", 2},
        {kJan2026 + 19, "P19 C19 P20 C20", 10},
        {kJan2026 + 25, "P19 C19 P20 C20", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DayOf(c.date));
        ShowAtMonth(kJan2026, 4);
        GoToDate(c.date, true);
        EXPECT_EQ(TakeShapes().toStdString(), c.page.toStdString());
        EXPECT_EQ(ListsState().PageOfMonth, c.pageOfMonth);
    }
}

// A stored balance restarts the running balance as known: a payment that
// cannot be valued shows "?" in the computed rows after it only until then,
// and the stored row keeps its own value.
TEST_F(PaymentsMonthTest, AStoredBalanceRestartsTheRunningBalanceAsKnown)
{
    const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
    ASSERT_TRUE(db::DeleteAllRecords(h));
    PaymentRecord p;
    p.PaymentTime = kJan2026 + 1;
    p.OrigAmount = 10;
    p.CurrencyID = 77;  // no rate to the account's currency
    ASSERT_TRUE(db::AddNew(h) && WriteRecordFrom(h, p) && db::UpdateRecord(h));
    p = PaymentRecord();
    p.PaymentTime = kJan2026 + 5;
    p.PaymentAmount = 3;
    p.PaymentInfo = InfoFixed;
    ASSERT_TRUE(db::AddNew(h) && WriteRecordFrom(h, p) && db::UpdateRecord(h));
    SortPaymentsDatabase(h);
    db::CloseDatabase(h);
    const db::Handle b = OpenBalancesDatabase(kAccount, OpenModeReadWrite);
    BalanceRecord r;
    r.Date = kJan2026 + 3;
    r.Balance = 100;
    ASSERT_TRUE(db::AddNew(b) && WriteRecordFrom(b, r) && db::UpdateRecord(b));
    SortBalancesDatabase(b);
    db::CloseDatabase(b);

    ShowAtMonth(kJan2026, 10);
    ShowPaymentsMonth(1, kNoPaymentsDate);
    EXPECT_EQ(TakeShapes().toStdString(), "P2 C2 B4 P6 C6");
    const ListsStateRecord& st = ListsState();
    ASSERT_EQ(ListPage().RowsPainted, 5);
    EXPECT_FALSE(st.RowAmountKnown[1]) << "the balance after a payment without a rate";
    EXPECT_TRUE(st.RowAmountKnown[2]);
    EXPECT_EQ(st.RowAmount[2], 100);
    EXPECT_TRUE(st.RowAmountKnown[4]) << "the stored balance started the running balance again";
    EXPECT_EQ(st.RowAmount[4], 103);
}

// A page drawn again from its own anchors (a failed row read, a record
// gone, a title choice) shows the rows and balances it showed before: the
// running balance starts where it started the first time, not where the
// last draw left it, and a pending balance row opens the page again.
TEST_F(PaymentsMonthTest, APageRedrawnFromItsAnchorsShowsTheSameBalances)
{
    const double d = kJan2026 + 9;
    Write({{d, 5, false, false}, {d, 3, false, false}, {d, 2, false, false}, {d + 1, 4, false, false},
           {d + 2, 7, false, false}},
          {});
    const auto page = [] {
        const ListsStateRecord& st = ListsState();
        QStringList cells;
        for (int r = FirstDataRow(); r < ListPage().RowsPainted; ++r) {
            const auto i = std::size_t(r);
            cells << QStringLiteral("%1:%2%3")
                         .arg(st.RowCursor[i])
                         .arg(st.RowAmount[i])
                         .arg(st.RowAmountKnown[i] ? "" : "?");
        }
        return cells.join(QLatin1Char(' ')).toStdString();
    };
    ShowAtMonth(kJan2026, 3);
    ShowPaymentsMonth(1, kNoPaymentsDate);
    const std::string first = page();
    EXPECT_EQ(first, "0:5 0:3 0:2");
    for (int again = 0; again < 2; ++again) {
        RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
        EXPECT_EQ(page(), first) << "page 1, drawn again " << again + 1;
    }
    NextPageCommand();
    const std::string second = page();
    EXPECT_EQ(second, "1:10 0:4 1:14");
    for (int again = 0; again < 2; ++again) {
        RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
        EXPECT_EQ(page(), second) << "page 2, drawn again " << again + 1;
    }
    NextPageCommand();
    EXPECT_EQ(page(), "0:7 1:21") << "the page after a redrawn one carries on from it";
}

}  // namespace
