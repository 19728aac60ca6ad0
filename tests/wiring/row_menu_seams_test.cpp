// The editor's routines that reach the list screens, the tables and the text
// conversion, as the running program carries them out: row menu commands
// on real tables (a computed payment restored, a favourite's series shown,
// a vendor's texts reversed, a System Status row's tables converted, the
// bank line picker opened at the filter's level), and what the detail
// window reads (the account's name, the record's lines, the bank's site).
#include "program_fixture.h"

#include "detail_window_presses.h"
#include "list_presses.h"
#include "../detail/save_support.h"

#include "wiring/layer_wiring.h"

#include "detail/detail_child_cells.h"
#include "detail/detail_state.h"
#include "detail/list_item_chosen.h"
#include "detail/record_commands.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "shell/frm_main.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QFile>
#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace save_test;

constexpr qint32 kBank = 12;

class RowMenuSeamsTest : public DetailPresses<StartedProgramTest> {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        DetailPresses<StartedProgramTest>::SetUp();
        Money().PaymentHorizon = PaymentHorizonDate;
        Settings().WeeklyDayOff = 0;
        ASSERT_TRUE(WriteAccounts({TestAccount(kBank, 2, 0)}));
        FillAccountsList(Window().PopupList(2));
    }

    // The painted row of that table record (and list cursor); -1 none.
    static int RowOf(qint32 recordId)
    {
        const std::vector<qint32>& ids = ListPage().RowRecordIds;
        for (int r = 0; r < ListPage().RowsPainted && r < int(ids.size()); ++r) {
            if (ids[std::size_t(r)] == recordId && ListsState().RowCursor[std::size_t(r)] == 0) {
                return r;
            }
        }
        return -1;
    }

    // The command chosen in the row menu of the row, as a user does.
    void Command(int row, qint32 command)
    {
        OpenRowMenu(timers_, [this] { Settle(); }, row);
        ASSERT_EQ(Window().PopupListCode, PopupCode::RowMenu);
        ASSERT_TRUE(ChooseRowMenuCommand(Window(), [this] { Settle(); }, command))
            << "the row menu has no command " << command;
    }

    // The first painted record opened in the window with a double press.
    void OpenFirstRecord()
    {
        int row = -1;
        for (int r = 0; r < ListPage().RowsPainted && row < 0; ++r) {
            if (ListsState().RowRecordID[std::size_t(r)] > 0) {
                row = r;
            }
        }
        ASSERT_GE(row, 0);
        DoublePressListRow(timers_, row);
        Settle();
        ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    }

    void ShowPayments()
    {
        ChooseMenuItem(QStringLiteral("Payments"));
        ListPage().PaymentsAccount = kBank;
        ListFilterValues().AccountFilter = kBank;
        ShowScreen();
    }

    // The record added to the table; its record ID.
    template <typename R>
    static qint32 AddRecord(int table, const R& record)
    {
        db::Handle h = 0;
        if (!OpenTableByNumber(table, h, OpenModeReadWrite)) {
            return 0;
        }
        db::AddNew(h);
        WriteRecordFrom(h, record);
        db::UpdateRecord(h);
        const qint32 id = db::CurrentRecordID(h);
        db::CloseDatabase(h);
        return id;
    }

    template <typename R>
    static R ReadRecord(int table, qint32 recordId)
    {
        R record;
        db::Handle h = 0;
        if (OpenTableByNumber(table, h, OpenModeRead)) {
            if (db::GoToRecordID(h, recordId)) {
                ReadRecordInto(h, record);
            }
            db::CloseDatabase(h);
        }
        return record;
    }

    static qint32 StoreAction(ActionRecord& action)
    {
        db::Handle h = 0;
        if (!OpenTableByNumber(TableNumber::Actions, h, OpenModeReadWrite)) {
            return 0;
        }
        const qint32 id = AddNewActionRecord(h, action);
        db::CloseDatabase(h);
        return id;
    }

    static VendorRecord Vendor(qint32 id, const QString& name, const QString& description)
    {
        VendorRecord v;
        v.VendorID = id;
        v.VendorName = name;
        v.VendorDescription = description;
        return v;
    }
};

// A payment of a monthly action whose amount the user changed: "restore"
// in its row menu gives it the computed amount back; the other payments
// stay as computed, and a bank line standing for a month stays linked
// with its own amount, no payment added for its month.
TEST_F(RowMenuSeamsTest, RestoringAComputedPaymentUndoesTheUsersChange)
{
    const double today = TodaySerial();
    const double first = DateSerial(YearOf(today), MonthOf(today), 5);
    ActionRecord rent = MonthlyAction(kBank, 2, first, DateSerial(YearOf(today), MonthOf(today) + 3, 5), 40, "Rent");
    ASSERT_NE(StoreAction(rent), 0);
    RebuildActionPayments(rent, false);
    // The second month's payment is a bank line linked to the action, with
    // the bank's amount; the first one the user changes.
    const double second = DateSerial(YearOf(today), MonthOf(today) + 1, 5);
    const auto changePayment = [&rent](double date, const std::function<void(PaymentRecord&)>& change) {
        qint32 changed = 0;
        const db::Handle h = OpenPaymentsDatabase(kBank, OpenModeReadWrite);
        for (bool on = h != 0 && db::MoveFirst(h); on && changed == 0; on = db::MoveNext(h)) {
            PaymentRecord p;
            ReadRecordInto(h, p);
            if (p.ActionID == rent.ActionID && p.PaymentTime == date) {
                change(p);
                db::EditRecord(h);
                WriteRecordFrom(h, p);
                db::UpdateRecord(h);
                changed = db::CurrentRecordID(h);
            }
        }
        db::CloseDatabase(h);
        return changed;
    };
    ASSERT_NE(changePayment(second,
                            [](PaymentRecord& p) {
                                p.PaymentInfo = StatusMatchedLine * 16;
                                p.PaymentAmount = 41;
                                p.OrigAmount = 41;
                            }),
              0);
    const std::vector<PaymentView> computed = ReadPaymentViews(kBank);
    ASSERT_EQ(computed.size(), 4u);

    const qint32 edited = changePayment(first, [](PaymentRecord& p) {
        p.PaymentAmount = 55;
        p.PaymentInfo = StatusAmountEdited * 16;
    });
    ASSERT_NE(edited, 0);
    ASSERT_NE(ReadPaymentViews(kBank), computed);

    ShowPayments();
    const int row = RowOf(edited);
    ASSERT_GE(row, 0) << "the changed payment in this month's list";
    ASSERT_NO_FATAL_FAILURE(Command(row, 12));
    EXPECT_EQ(ReadPaymentViews(kBank), computed);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::Payments);
    SaveWindowPicture(QStringLiteral("computed_payment_restored.png"));
}

// "Show" on a favourite of the kinds with a chosen series: the Finance
// values screen of that kind on the favourite's series.
TEST_F(RowMenuSeamsTest, AFavouritesSeriesIsShownOnTheFinanceValuesScreen)
{
    constexpr quint8 kStocks = 4;
    CurrencyRecord stock;
    stock.CurrencyID = 9001;
    stock.CurrencyType = kStocks;
    stock.CurrencyName = QStringLiteral("Test stock");
    const qint32 recordId = AddRecord(TableNumber::Currencies, stock);
    ASSERT_NE(recordId, 0);
    ListPage().MyFavoritesSubScreen = kStocks;
    Show(ScreenType::MyFavorites);
    const int row = RowOf(recordId);
    ASSERT_GE(row, 0);

    ASSERT_NO_FATAL_FAILURE(Command(row, 17));
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::FinanceValues);
    EXPECT_EQ(Shell().CurrentScreenSubType, kStocks);
    EXPECT_EQ(ListFilterValues().FinanceItemIDs[kStocks], 9001);
}

// A bank line's window names its account as the accounts list does; the
// category picker of the line starts at the level of the list's category
// filter: a leaf shows its brothers, not the top of the tree.
TEST_F(RowMenuSeamsTest, ABankLinesWindowAndCategoryPicker)
{
    WriteCategoryTree({{1000, 0}, {1001, 1000}, {1002, 1000}, {27, 0}});
    const qint32 line = AddBankLine(kBank, TodaySerial(), -30, QStringLiteral("Shop"));
    ASSERT_NE(line, 0);
    ShowPayments();
    int row = RowOf(line);
    ASSERT_GE(row, 0);
    DoublePressListRow(timers_, row);
    Settle();
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Fld(180).Code, kBank);
    EXPECT_EQ(Fld(180).Text, QStringLiteral("Account %1").arg(kBank));
    ShellServices().CancelDetailedWindow();
    Settle();

    row = RowOf(line);
    ASSERT_GE(row, 0);
    ListFilterValues().CategoryFilter = 1001;

    ASSERT_NO_FATAL_FAILURE(Command(row, 21));
    ASSERT_TRUE(Window().LS[0]->isVisible());
    EXPECT_EQ(Window().PopupListCode, PopupCode::BankLineCategory);
    QList<qint32> ids;
    for (int i = 0; i < Window().PopupList(0).count(); ++i) {
        ids << Window().PopupList(0).itemData(i);
    }
    EXPECT_TRUE(ids.contains(1002)) << "the brothers of the filter's category";
    EXPECT_FALSE(ids.contains(27)) << "no top-level category";
}

// "Reverse" on a vendor (a diagnostic command) puts its name and
// description into visual order; another vendor keeps its texts.
TEST_F(RowMenuSeamsTest, ReversingAVendorsTextsTouchesThatVendorOnly)
{
    Settings().DebugText = QStringLiteral("5");
    const QString alefBetGimel = QStringLiteral("\u05d0\u05d1\u05d2");
    const QString daletHeVav = QStringLiteral("\u05d3\u05d4\u05d5");
    const qint32 hebrew = AddRecord(TableNumber::UserVendors, Vendor(501, alefBetGimel, daletHeVav));
    const qint32 latin =
        AddRecord(TableNumber::UserVendors, Vendor(502, QStringLiteral("Blue"), QStringLiteral("Corner")));
    ASSERT_NE(hebrew, 0);
    ASSERT_NE(latin, 0);
    Show(ScreenType::Vendors);
    const int row = RowOf(hebrew);
    ASSERT_GE(row, 0);

    ASSERT_NO_FATAL_FAILURE(Command(row, 34));
    const auto reversed = ReadRecord<VendorRecord>(TableNumber::UserVendors, hebrew);
    EXPECT_EQ(reversed.VendorName, QStringLiteral("\u05d2\u05d1\u05d0"));
    EXPECT_EQ(reversed.VendorDescription, QStringLiteral("\u05d5\u05d4\u05d3"));
    const auto other = ReadRecord<VendorRecord>(TableNumber::UserVendors, latin);
    EXPECT_EQ(other.VendorName, QStringLiteral("Blue"));
    EXPECT_EQ(other.VendorDescription, QStringLiteral("Corner"));
}

// The three conversions of a System Status row (diagnostic commands) on the
// vendors' row, in Hebrew: reverse, to code-page letters and back to
// Unicode; the persons' table, another row, is left alone.
TEST_F(RowMenuSeamsTest, ASystemStatusRowsConversionsRewriteThatRowsTable)
{
    Settings().DebugText = QStringLiteral("6");
    const QString kept = Settings().LanguageName;
    Settings().LanguageName = QStringLiteral("Hebrew");
    const qint32 vendor =
        AddRecord(TableNumber::UserVendors, Vendor(501, QStringLiteral("\u05d0\u05d1\u05d2"), QString()));
    PersonRecord person;
    person.PersonID = 7;
    person.PersonName = QStringLiteral("\u05d0\u05d1\u05d2");
    const qint32 personRow = AddRecord(TableNumber::Persons, person);
    ASSERT_NE(vendor, 0);
    ASSERT_NE(personRow, 0);
    constexpr qint32 kVendorsStatusRow = 16;
    struct Case {
        qint32 command;
        QString name;
    };
    // Alef to gimel are 0xE0 to 0xE2 in the Hebrew code page.
    const Case cases[] = {
        {31, QStringLiteral("\u05d2\u05d1\u05d0")},
        {32, QStringLiteral("\u00e2\u00e1\u00e0")},
        {33, QStringLiteral("\u05d2\u05d1\u05d0")},
    };
    for (const Case& c : cases) {
        ChooseMenuItem(QStringLiteral("SystemStatus"));
        const int row = RowOf(kVendorsStatusRow);
        ASSERT_GE(row, 0);
        ASSERT_NO_FATAL_FAILURE(Command(row, c.command));
        EXPECT_EQ(ReadRecord<VendorRecord>(TableNumber::UserVendors, vendor).VendorName, c.name) << c.command;
    }
    EXPECT_EQ(ReadRecord<PersonRecord>(TableNumber::Persons, personRow).PersonName,
              QStringLiteral("\u05d0\u05d1\u05d2"));
    Settings().LanguageName = kept;
}

// An action opened from its row shows its own category line: the window
// knows which record it shows.
TEST_F(RowMenuSeamsTest, AnOpenedActionShowsItsCategoryLines)
{
    WriteCategoryTree({{1000, 0}, {1001, 1000}});
    ActionRecord shopping = OneTimeAction(kBank, 2, TodaySerial(), 25, "Shopping");
    const qint32 actionId = StoreAction(shopping);
    ASSERT_NE(actionId, 0);
    AddLine(ChildTableKind::CategoryLines, Line{actionId, WorkEria::Committed, 1001, 25.0});
    Show(ScreenType::Actions, 2);
    ASSERT_NO_FATAL_FAILURE(OpenFirstRecord());
    ASSERT_EQ(Lookups().ScreenRecordBuffer.Action.ActionID, actionId);
    bool lineShown = false;
    for (int e = kFirstChildCell; e <= kLastChildCell; ++e) {
        lineShown = lineShown || Fld(e).Code == 1001;
    }
    EXPECT_TRUE(lineShown) << "a cell of the action's category line";
    SaveWindowPicture(QStringLiteral("action_with_its_line.png"));
}

// The help of an account's window names the site of the account's bank,
// from the program's table of bank sites.
TEST_F(RowMenuSeamsTest, AnAccountsHelpNamesItsBanksSite)
{
    QFile sites(QDir(DataStore().ProgramFolder).filePath(QStringLiteral("BankSites.txt")));
    ASSERT_TRUE(sites.open(QIODevice::WriteOnly | QIODevice::Text));
    sites.write("# type\tissuer\thost\n2\t5\tbank-five.example\n");
    sites.close();
    AccountRecord bank = TestAccount(kBank, 2, 0);
    bank.InternetAccessID = 5;
    ASSERT_TRUE(WriteAccounts({bank}));
    FillAccountsList(Window().PopupList(2));
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_NO_FATAL_FAILURE(OpenFirstRecord());

    // The site's login fields stand below the first screenful.
    ScrollTo(164);
    QStringList written;
    QObject::connect(Window().AboutCanvas, &OVCanvas::TextDrawn,
                     [&written](const QRect&, const QString& line) { written << line; });
    ChooseMenuItem(QStringLiteral("ThisScreenHelp"));
    // The panel's next page, from the arrow at the right of its title.
    QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {}, QPoint(Window().AboutCanvas->width() - 30, 5));
    Settle();
    EXPECT_TRUE(written.join(QLatin1Char(' ')).contains(QStringLiteral("bank-five.example")))
        << written.join(QLatin1Char('|')).toStdString();
    SaveWindowPicture(QStringLiteral("account_help_bank_site.png"));
}

}  // namespace
