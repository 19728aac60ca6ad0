// Households written by other finance programs imported whole through the
// import run: each transaction in the account its file names, accounts of
// the file's kinds, dates read in the file's own order, names as written,
// categories under their parents, payees as vendors, splits with their
// transfers adding up, what was not read named; files in legacy code pages;
// and the program's own QIF export read back into an emptied profile.
// Expected sums come from a small reading of the fixtures in this file.
#include "exchange_fixture.h"
#include "table_test_support.h"

#include "exchange/export_run.h"
#include "exchange/import_run.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "export/export_state.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "lists/lists_state.h"
#include "shell/shell_seams.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <map>

namespace {

using namespace exchange_test;
using T = ImportExportFileType;
using Code = ImportExportTableCode;
namespace db = AFCoreDatabase;

constexpr qint32 kTransferCategory = 27;
constexpr qint32 kGroceries = 13;
constexpr qint32 kFuel = 34;

QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(COINHARBOR_EXPORT_FIXTURES "/household/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name.toStdString();
        return {};
    }
    return file.readAll();
}

// What a fixture holds, read here line by line: per account of a
// transaction section, its transaction count and the sum of its "T" lines
// (amounts in the file's decimal convention), and the records of sections
// that hold no transactions of this program.
struct FileSums {
    std::map<QString, int> count;
    std::map<QString, double> sum;
    int investments = 0;
};

double AmountOf(QString text, bool decimalComma)
{
    if (decimalComma) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        text.remove(QLatin1Char(','));
    }
    return text.toDouble();
}

FileSums SumsOf(const QString& text, bool decimalComma)
{
    FileSums sums;
    QString blockAccount;
    QString account;
    QString section;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line.startsWith(QLatin1String("!Account"))) {
            section = QStringLiteral("account");
        } else if (line.startsWith(QLatin1String("!Type:"))) {
            section = line.mid(6).toLower();
            account = blockAccount;
        } else if (section == QLatin1String("account") && line.startsWith(QLatin1Char('N'))) {
            blockAccount = line.mid(1);
        } else if (line == QLatin1String("^")) {
            if (section == QLatin1String("invst")) {
                ++sums.investments;
            } else if (section == QLatin1String("bank") || section == QLatin1String("cash") ||
                       section == QLatin1String("ccard") || section.startsWith(QLatin1String("oth"))) {
                ++sums.count[account];
            }
        } else if (line.startsWith(QLatin1Char('T')) && section != QLatin1String("account") &&
                   section != QLatin1String("invst") && section != QLatin1String("memorized")) {
            sums.sum[account] += AmountOf(line.mid(1), decimalComma);
        }
    }
    return sums;
}

template <typename R>
QList<R> Records(int tableNumber)
{
    QList<R> out;
    db::Handle h = 0;
    if (!OpenTableByNumber(tableNumber, h, OpenModeRead)) {
        ADD_FAILURE() << "table " << tableNumber;
        return out;
    }
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
        R r;
        if (ReadRecordInto(h, r)) {
            out << r;
        }
    }
    db::CloseDatabase(h);
    return out;
}

QString CategoryName(qint32 id)
{
    return GetCategoryName(id);
}

qint32 FatherOf(qint32 id)
{
    for (const CategoryRecord& c : Records<CategoryRecord>(TableNumber::Categories)) {
        if (c.CategoryID == id) {
            return c.CategoryFatherID;
        }
    }
    return -1;
}

// The categories of the name with their parents' names.
QStringList PathsNamed(const QString& name)
{
    QStringList paths;
    for (const CategoryRecord& c : Records<CategoryRecord>(TableNumber::Categories)) {
        if (CategoryName(c.CategoryID).compare(name, Qt::CaseInsensitive) == 0) {
            paths << CategoryName(c.CategoryFatherID) + QLatin1Char(':') + CategoryName(c.CategoryID);
        }
    }
    paths.sort();
    return paths;
}

class QifHouseholdTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        Settings().TextFieldSeparator = QStringLiteral(",");
        Settings().ImportDatePattern.clear();
        // A day-first country: the files' own orders must win.
        Foundation().DateOrder = 1;
        ListPage().PaymentsAccount = kBank;
        WizardState().Kind = kImportWizardKind;
        FillAccountsList(LS(2));
    }

    QStringList Import(const QString& name, const QByteArray& bytes, Code code = Code::QifEverything)
    {
        MakeFile(name, bytes);
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = T::Qif;
        s.TransferTableCode = code;
        s.ExportFilePath = TempPath() + QLatin1Char('/') + name;
        LS(1).clear();
        messages_.Clear();
        return RunOnPage(TransferWizardServices().RunImport);
    }

    static qint32 AccountId(const QString& name, quint8* type = nullptr)
    {
        for (const AccountRecord& a : Records<AccountRecord>(TableNumber::Accounts)) {
            if (a.Name == name) {
                if (type != nullptr) {
                    *type = a.AccountTypeID;
                }
                return a.AccountID;
            }
        }
        return 0;
    }

    static QList<ActionRecord> ActionsOf(qint32 account)
    {
        QList<ActionRecord> out;
        for (const ActionRecord& a : Records<ActionRecord>(TableNumber::Actions)) {
            if (a.AccountID == account) {
                out << a;
            }
        }
        return out;
    }

    static QList<ActionCategoryRecord> LinesOf(qint32 action)
    {
        QList<ActionCategoryRecord> out;
        for (const ActionCategoryRecord& l : Records<ActionCategoryRecord>(TableNumber::ActionCategories)) {
            if (l.ActionID == action) {
                out << l;
            }
        }
        return out;
    }

    // Each imported account holds the fixture's transactions of it.
    static void ExpectAccountsHold(const FileSums& sums)
    {
        for (const auto& [name, count] : sums.count) {
            SCOPED_TRACE(name.toStdString());
            const qint32 id = AccountId(name);
            ASSERT_NE(id, 0);
            const QList<ActionRecord> actions = ActionsOf(id);
            EXPECT_EQ(actions.size(), count);
            double total = 0;
            for (const ActionRecord& a : actions) {
                total += a.Amount;
                // Every action's lines add up to it.
                const QList<ActionCategoryRecord> lines = LinesOf(a.ActionID);
                if (!lines.isEmpty()) {
                    double linesTotal = 0;
                    for (const ActionCategoryRecord& l : lines) {
                        linesTotal += l.Amount;
                    }
                    EXPECT_NEAR(linesTotal, a.Amount, 0.005) << a.Description.toStdString();
                }
            }
            EXPECT_NEAR(total, sums.sum.at(name), 0.005);
        }
    }

    static bool HasLine(const QStringList& lines, const QString& text)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
    }
};

TEST_F(QifHouseholdTest, AnotherProgramsHouseholdArrivesInItsAccountsWithItsDatesNamesAndSplits)
{
    const QByteArray bytes = Fixture(QStringLiteral("household_us.qif"));
    const FileSums sums = SumsOf(QString::fromLatin1(bytes), false);
    ASSERT_EQ(sums.count.size(), 4u);
    const QStringList lines = Import(QStringLiteral("household.qif"), bytes);
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join('\n').toStdString();

    int transactions = 0;
    for (const auto& [name, count] : sums.count) {
        transactions += count;
    }
    EXPECT_EQ(lines.value(2), TransferCountMessage(transactions, 83)) << lines.join('\n').toStdString();
    // Month-first is the only order that reads 12/28'97; the investments and
    // the memorised transaction are named as not read; the transfer to an
    // account the file does not have is said.
    EXPECT_TRUE(lines.contains(GetResourceText(61, 701))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(GetResourceText(61, 709) + QStringLiteral(" Invst 3, Memorized 1.")))
        << lines.join('\n').toStdString();
    EXPECT_EQ(sums.investments, 3);
    EXPECT_TRUE(lines.contains(GetResourceText(61, 710) + QStringLiteral(" 1")));

    // The accounts as the file names them, of the file's kinds.
    struct Kind {
        const char* name;
        quint8 type;
    };
    for (const Kind& k : {Kind{"Everyday Checking", 2}, Kind{"Wallet", 3}, Kind{"Travel Card", 1},
                          Kind{"Brokerage", 2}, Kind{"Car Loan", 2}}) {
        quint8 type = 0;
        EXPECT_NE(AccountId(QString::fromLatin1(k.name), &type), 0) << k.name;
        EXPECT_EQ(type, k.type) << k.name;
    }
    ExpectAccountsHold(sums);
    for (const ActionRecord& a : Records<ActionRecord>(TableNumber::Actions)) {
        EXPECT_NE(a.AccountID, 0) << a.Description.toStdString();
    }

    // Dates as the file means them, names and memos as written, payees as
    // vendors.
    const QList<ActionRecord> checking = ActionsOf(AccountId(QStringLiteral("Everyday Checking")));
    const auto find = [&](const QList<ActionRecord>& actions, double amount) {
        for (const ActionRecord& a : actions) {
            if (qAbs(a.Amount - amount) < 0.005) {
                return a;
            }
        }
        ADD_FAILURE() << "no action of " << amount;
        return ActionRecord{};
    };
    EXPECT_EQ(find(checking, 1000).ActionTime, DateSerial(1997, 12, 28));
    const ActionRecord shopping = find(checking, -84.15);
    EXPECT_EQ(shopping.ActionTime, DateSerial(1998, 1, 2));
    EXPECT_EQ(shopping.Description, QStringLiteral("Weekly shopping - Week 1"));
    EXPECT_EQ(shopping.CheckNum, QStringLiteral("1001"));
    qint32 vendor = 0;
    ASSERT_TRUE(FindVendorID(QStringLiteral("City Market"), vendor, false));
    EXPECT_EQ(shopping.ActionWhereID, vendor);
    EXPECT_TRUE(FindVendorID(QStringLiteral("Acme Corp"), vendor, false));
    EXPECT_EQ(find(ActionsOf(AccountId(QStringLiteral("Wallet"))), -12.5).Description,
              QStringLiteral("bread AND Cake"));

    // The paycheck's split: salary, state tax under Tax, and the transfer
    // to the wallet, adding up to the 960.00 it paid in.
    const ActionRecord paycheck = find(checking, 960);
    std::map<QString, double> split;
    for (const ActionCategoryRecord& l : LinesOf(paycheck.ActionID)) {
        const qint32 father = FatherOf(l.CategoryID);
        split[(father > 0 && (father < 995 || father > 999) ? CategoryName(father) + QLatin1Char(':') : QString()) +
              CategoryName(l.CategoryID)] += l.Amount;
    }
    EXPECT_EQ(split.size(), 3u);
    EXPECT_DOUBLE_EQ(split[QStringLiteral("Salary")], 1200);
    EXPECT_DOUBLE_EQ(split[QStringLiteral("Tax:State")], -40);
    EXPECT_DOUBLE_EQ(split[CategoryName(kTransferCategory)], -200);

    // Sub-categories of one name under two parents stay two; a built-in
    // category named in lower case is the built-in one, not a copy.
    EXPECT_EQ(PathsNamed(QStringLiteral("State")),
              (QStringList{QStringLiteral("Business:State"), QStringLiteral("Tax:State")}));
    EXPECT_TRUE(PathsNamed(QStringLiteral("Fuel")).contains(QStringLiteral("Auto:Fuel")));
    EXPECT_EQ(PathsNamed(QStringLiteral("Fuel")).size(), 2) << PathsNamed(QStringLiteral("Fuel")).join('|').toStdString();
    EXPECT_EQ(PathsNamed(QStringLiteral("Groceries")).size(), 1);
    const ActionRecord groceries = find(ActionsOf(AccountId(QStringLiteral("Travel Card"))), -19.99);
    ASSERT_EQ(LinesOf(groceries.ActionID).size(), 1);
    EXPECT_EQ(LinesOf(groceries.ActionID).first().CategoryID, kGroceries);
    EXPECT_NE(FatherOf(kFuel), AccountId(QStringLiteral("Auto")));
}

TEST_F(QifHouseholdTest, DayFirstFilesAndLegacyCodePagesReadAsTheirWritersMeantThem)
{
    struct Case {
        const char* file;
        bool decimalComma;
        const char* codec;
        int dateOrderText;
        const char* account;
        const char* payee;
        const char* encoding;
    };
    const Case cases[] = {
        {"household_eu.qif", true, "windows-1252", 700, "Girokonto", "Stadtwerke", nullptr},
        {"hebrew_1255.qif", false, "windows-1255", 701, "חשבוןעו\"ש", "סופר השכונה", "Windows-1255"},
        {"cyrillic_1251.qif", false, "windows-1251", 700, "Карта Мир", "Аптека", "Windows-1251"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = Fixture(QString::fromLatin1(c.file));
        QStringDecoder decoder(c.codec);
        const QString text = decoder.decode(bytes);
        const FileSums sums = SumsOf(text, c.decimalComma);
        const QStringList lines = Import(QString::fromLatin1(c.file), bytes);
        EXPECT_TRUE(lines.contains(GetResourceText(61, c.dateOrderText))) << lines.join('\n').toStdString();
        if (c.encoding != nullptr) {
            EXPECT_TRUE(lines.contains(GetResourceText(61, 711) + QLatin1Char(' ') + QString::fromLatin1(c.encoding)))
                << lines.join('\n').toStdString();
        }
        EXPECT_NE(AccountId(QString::fromUtf8(c.account)), 0) << lines.join('\n').toStdString();
        ExpectAccountsHold(sums);
        qint32 vendor = 0;
        EXPECT_TRUE(FindVendorID(QString::fromUtf8(c.payee), vendor, false));
    }
    // The day-first file's parents: Wohnen holds Miete and Strom.
    EXPECT_EQ(PathsNamed(QStringLiteral("Miete")), QStringList{QStringLiteral("Wohnen:Miete")});
}

TEST_F(QifHouseholdTest, DatesThatReadInSeveralOrdersOrInNoneAreSaidSo)
{
    const QByteArray either = "!Account\nNHoliday Fund\nTBank\n^\n!Type:Bank\nD3/4/24\nT-1\n^\nD5/6/24\nT-2\n^\n";
    {
        SCOPED_TRACE("no country chosen: the system's order");
        Settings().CountryID = 0;
        const QStringList lines = Import(QStringLiteral("a.qif"), either);
        EXPECT_TRUE(lines.contains(GetResourceText(61, 700) + QLatin1Char(' ') + GetResourceText(61, 713)))
            << lines.join('\n').toStdString();
        const QList<ActionRecord> actions = ActionsOf(AccountId(QStringLiteral("Holiday Fund")));
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0].ActionTime, DateSerial(2024, 4, 3));
    }
    {
        SCOPED_TRACE("the import date pattern's order");
        Settings().ImportDatePattern = QStringLiteral("mm/dd/yy");
        const QStringList lines = Import(QStringLiteral("b.qif"), either);
        EXPECT_TRUE(lines.contains(GetResourceText(61, 701) + QLatin1Char(' ') + GetResourceText(61, 703)))
            << lines.join('\n').toStdString();
        Settings().ImportDatePattern.clear();
    }
    {
        SCOPED_TRACE("no one order");
        const int before = table_test::RecordCountOf(TableNumber::Actions);
        const QStringList lines =
            Import(QStringLiteral("c.qif"), "!Type:Bank\nD13/1/24\nT-1\n^\nD1/13/24\nT-2\n^\nD2024-01-05\nT-3\n^\n");
        EXPECT_EQ(lines.value(0), GetResourceText(61, 705));
        EXPECT_TRUE(lines.contains(GetResourceText(61, 707) + QStringLiteral(" 2: 13/1/24")))
            << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(GetResourceText(61, 706) + QStringLiteral(" 5: 1/13/24")));
        EXPECT_TRUE(lines.contains(GetResourceText(61, 708) + QStringLiteral(" 2: 13/1/24")));
        EXPECT_EQ(table_test::RecordCountOf(TableNumber::Actions), before);
    }
}

// The system's short dates say day-first (a C locale, say); the country of
// Options decides: a US statement of the first twelve days reads month-first.
TEST_F(QifHouseholdTest, DatesThatReadBothWaysFollowTheCountryOfOptionsNotTheSystem)
{
    struct Case {
        qint32 country;
        const char* account;
        int orderText;
        // The days of the -40.00, -12.50 and 1500.00 lines.
        std::array<double, 3> days;
    };
    const Case cases[] = {
        {1, "Checking US", 701, {DateSerial(2026, 4, 3), DateSerial(2026, 4, 2), DateSerial(2026, 4, 9)}},
        {17, "Current UK", 700, {DateSerial(2026, 3, 4), DateSerial(2026, 2, 4), DateSerial(2026, 9, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        Settings().CountryID = c.country;
        const QByteArray statement = "!Account\nN" + QByteArray(c.account) +
                                     "\nTBank\n^\n!Type:Bank\nD04/02/2026\nT-12.50\n^\n"
                                     "D04/03/2026\nT-40.00\n^\nD04/09/2026\nT1500.00\n^\n";
        const QStringList lines = Import(QString::fromLatin1(c.account) + QStringLiteral(".qif"), statement);
        EXPECT_TRUE(lines.contains(GetResourceText(61, c.orderText) + QLatin1Char(' ') + GetResourceText(61, 704)))
            << lines.join('\n').toStdString();
        QList<ActionRecord> actions = ActionsOf(AccountId(QString::fromLatin1(c.account)));
        ASSERT_EQ(actions.size(), 3);
        std::sort(actions.begin(), actions.end(),
                  [](const ActionRecord& a, const ActionRecord& b) { return a.Amount < b.Amount; });
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(actions[i].ActionTime, c.days[size_t(i)]) << i;
        }
    }
}

TEST_F(QifHouseholdTest, TheProgramsOwnQifExportReadsBackIntoAnEmptiedProfile)
{
    Import(QStringLiteral("household.qif"), Fixture(QStringLiteral("household_us.qif")));
    // What the profile holds, by names: per account its actions' dates,
    // amounts, memos, payees and category paths.
    const auto snapshot = [this] {
        QStringList rows;
        for (const AccountRecord& account : Records<AccountRecord>(TableNumber::Accounts)) {
            for (const ActionRecord& a : ActionsOf(account.AccountID)) {
                QStringList categories;
                for (const ActionCategoryRecord& l : LinesOf(a.ActionID)) {
                    const qint32 father = FatherOf(l.CategoryID);
                    categories << (father > 0 && (father < 995 || father > 999) ? CategoryName(father) + QLatin1Char(':') : QString()) +
                                      CategoryName(l.CategoryID) + QLatin1Char('=') + QString::number(l.Amount, 'f', 2);
                }
                categories.sort();
                rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(account.Name)
                            .arg(account.AccountTypeID)
                            .arg(a.ActionTime)
                            .arg(a.Amount, 0, 'f', 2)
                            .arg(a.Description, a.CheckNum, FindVendorName(a.ActionWhereID, false),
                                 categories.join(QLatin1Char(',')));
            }
        }
        rows.sort();
        return rows;
    };
    // Only the imported household: the profile's own accounts emptied first.
    const QStringList before = snapshot();
    ASSERT_GE(before.size(), 13);

    ExportStateRecord& s = ExportState();
    s.ExportFormatType = T::Qif;
    s.TransferTableCode = Code::Actions;
    s.ExportFilePath = TempPath() + QStringLiteral("/back.qif");
    LS(1).clear();
    for (const qint32 column : {11, 0, 1, 9, 10, 32, 2, 3, 33}) {
        LS(1).addItem(QStringLiteral("c%1").arg(column), column);
    }
    Settings().ExportPeriodStart = DateSerial(1990, 1, 1);
    Settings().ExportPeriodEnd = DateSerial(2030, 12, 31);
    RunOnPage(TransferWizardServices().RunExport);
    QFile written(s.ExportFilePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray exported = written.readAll();
    // Only tagged lines: no bare column text to be read as a tag.
    for (const QByteArray& line : exported.split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(QByteArray("!DTLNMPS$^").contains(line.at(0))) << line.toStdString();
        }
    }

    for (const int table : {TableNumber::Actions, TableNumber::ActionCategories, TableNumber::ActionPersons,
                            TableNumber::UserVendors, TableNumber::Accounts, TableNumber::UserCategories}) {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(table, h, OpenModeReadWrite));
        db::DeleteAllRecords(h);
        db::CloseDatabase(h);
    }
    // The user categories' tree rows go with their names.
    db::Handle h = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::Categories, h, OpenModeReadWrite));
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h);) {
        if (db::GetField(h, 0).toInt() > 1000) {
            db::DeleteRecord(h);
            more = db::MoveFirst(h);
        } else {
            more = db::MoveNext(h);
        }
    }
    db::CloseDatabase(h);
    ASSERT_TRUE(snapshot().isEmpty());

    const QStringList lines = Import(QStringLiteral("back.qif"), exported);
    EXPECT_TRUE(lines.contains(GetResourceText(61, 702))) << lines.join('\n').toStdString();
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
