// Households written by other finance programs imported whole through the
// import run: each transaction in the account its file names, accounts of
// the file's kinds, dates read in the file's own order, names as written,
// categories under their parents, payees as vendors, splits with their
// transfers adding up, transfers between the profile's accounts on both
// sides and once, what was not read named; files in legacy code pages; and
// the program's own QIF export, transfers naming their other account, read
// back into an emptied profile. Transfers named "[Account]" in the category
// column of the table sources, and the program's own table exports carrying
// them out and back; the run page's counts.
// Expected sums come from a small reading of the fixtures in this file.
#include "import_sources.h"
#include "round_trip_support.h"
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
#include <cmath>
#include <map>
#include <set>

namespace {

using namespace exchange_test;

QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(COINHARBOR_EXPORT_FIXTURES "/household/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name.toStdString();
        return {};
    }
    return file.readAll();
}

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

// What a QIF file gives each account once its transfers are stored on both
// sides, read here apart from the import: the transactions of the
// account's own sections (or of the account the run was told, for a file
// that names none); and for a transfer ("L[Name]", or "S[Name]" with its
// "$") to a known account other than its own, that account's record of it
// in the file (same day text, naming this account, the amount negated),
// else a side there of the negated amount. A transfer to its own account
// or to an unknown one is one-sided. Amounts in cents. Beside them the
// file's own transactions per account, and the records of the investment
// sections, which hold none of this program's.
struct TransferSums {
    std::map<QString, int> count;
    std::map<QString, qint64> cents;
    int oneSided = 0;
    int pairs = 0;
    std::map<QString, int> written;
    int investments = 0;
};

TransferSums TransferSumsOf(const QString& text, const QString& givenAccount, const QStringList& profileAccounts,
                            bool decimalComma = false)
{
    struct Part {
        QString to;  // empty: a category
        qint64 cents = 0;
        bool matched = false;
    };
    struct Record {
        QString account;
        QString day;
        qint64 cents = 0;
        QList<Part> parts;
        bool split = false;
    };
    const auto cents = [decimalComma](const QString& amount) {
        return std::llround(AmountOf(amount, decimalComma) * 100);
    };
    // "[Name]/Class" names the account.
    const auto transferTo = [](const QString& value) {
        const QString name = value.section(QLatin1Char('/'), 0, 0);
        return name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')) ? name.mid(1, name.size() - 2)
                                                                                    : QString();
    };
    QList<Record> records;
    int investments = 0;
    std::set<QString> known(profileAccounts.begin(), profileAccounts.end());
    QString blockAccount = givenAccount;
    QString section;
    Record r;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line.startsWith(QLatin1String("!Account"))) {
            section = QStringLiteral("account");
        } else if (line.startsWith(QLatin1String("!Type:"))) {
            section = line.mid(6).toLower();
            r = Record();
            r.account = blockAccount;
        } else if (line.startsWith(QLatin1Char('!'))) {
        } else if (section == QLatin1String("account")) {
            if (line.startsWith(QLatin1Char('N'))) {
                blockAccount = line.mid(1);
                known.insert(blockAccount);
            }
        } else if (section == QLatin1String("invst")) {
            investments += line == QLatin1String("^") ? 1 : 0;
        } else if (section == QLatin1String("bank") || section == QLatin1String("cash") ||
                   section == QLatin1String("ccard") || section.startsWith(QLatin1String("oth"))) {
            if (line == QLatin1String("^")) {
                records << r;
                r = Record();
                r.account = blockAccount;
            } else if (line.startsWith(QLatin1Char('D'))) {
                r.day = line.mid(1);
            } else if (line.startsWith(QLatin1Char('T'))) {
                r.cents = cents(line.mid(1));
            } else if (line.startsWith(QLatin1Char('L'))) {
                r.parts.append({transferTo(line.mid(1)), 0});
            } else if (line.startsWith(QLatin1Char('S'))) {
                r.split = true;
                r.parts.append({transferTo(line.mid(1)), 0});
            } else if (line.startsWith(QLatin1Char('$'))) {
                r.parts.last().cents = cents(line.mid(1));
            }
        }
    }
    TransferSums sums;
    sums.investments = investments;
    for (Record& rec : records) {
        ++sums.written[rec.account];
        ++sums.count[rec.account];
        sums.cents[rec.account] += rec.cents;
        if (!rec.split) {
            for (Part& part : rec.parts) {
                part.cents = rec.cents;
            }
        }
    }
    for (Record& rec : records) {
        for (Part& part : rec.parts) {
            if (part.to.isEmpty() || part.matched) {
                continue;
            }
            if (part.to == rec.account || known.count(part.to) == 0) {
                ++sums.oneSided;
                continue;
            }
            ++sums.pairs;
            part.matched = true;
            bool inFile = false;
            for (Record& other : records) {
                for (Part& back : other.parts) {
                    if (!inFile && !back.matched && other.account == part.to && back.to == rec.account &&
                        other.day == rec.day && back.cents == -part.cents) {
                        back.matched = inFile = true;
                    }
                }
            }
            if (!inFile) {
                ++sums.count[part.to];
                sums.cents[part.to] -= part.cents;
            }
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

class QifHouseholdTest : public RoundTripFixture {
protected:
    void SetUp() override
    {
        RoundTripFixture::SetUp();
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

    // Each imported account holds what the file gives it: its count of
    // actions and their sum; every action's lines and payments add up to it.
    static void ExpectAccountsHold(const TransferSums& sums)
    {
        for (const auto& [name, count] : sums.count) {
            SCOPED_TRACE(name.toStdString());
            const qint32 id = AccountId(name);
            ASSERT_NE(id, 0);
            const QList<ActionRecord> actions = ActionsOf(id);
            EXPECT_EQ(actions.size(), count);
            qint64 total = 0;
            for (const ActionRecord& a : actions) {
                const qint64 amount = std::llround(a.Amount * 100);
                total += amount;
                const QList<ActionCategoryRecord> lines = LinesOf(a.ActionID);
                if (!lines.isEmpty()) {
                    double linesTotal = 0;
                    for (const ActionCategoryRecord& l : lines) {
                        linesTotal += l.Amount;
                    }
                    EXPECT_EQ(std::llround(linesTotal * 100), amount) << a.Description.toStdString();
                }
                EXPECT_EQ(std::llround(PaidFor(a) * 100), amount) << a.Description.toStdString();
            }
            EXPECT_EQ(total, sums.cents.at(name));
        }
    }

    // The sum of the action's payments that are not free records.
    static double PaidFor(const ActionRecord& a)
    {
        const db::Handle h = OpenPaymentsDatabase(a.AccountID, OpenModeRead);
        if (h == 0) {
            ADD_FAILURE() << "no payments table of account " << a.AccountID;
            return 0;
        }
        double paid = 0;
        for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
            PaymentRecord p;
            if ((db::RecordAttributes(h) & db::AttrDeleted) == 0 && ReadRecordInto(h, p) && p.ActionID == a.ActionID &&
                !IsFreeStatus(p.PaymentInfo)) {
                paid += p.OrigAmount;
            }
        }
        db::CloseDatabase(h);
        return paid;
    }

    // The transfer lines of the profile, as "account:amount" in cents.
    static QStringList TransferLines()
    {
        QHash<qint32, QString> accountOf;
        for (const AccountRecord& account : Records<AccountRecord>(TableNumber::Accounts)) {
            for (const ActionRecord& a : ActionsOf(account.AccountID)) {
                accountOf.insert(a.ActionID, account.Name);
            }
        }
        QStringList lines;
        for (const ActionCategoryRecord& l : Records<ActionCategoryRecord>(TableNumber::ActionCategories)) {
            if (l.CategoryID == kTransferCategory) {
                lines << accountOf.value(l.ActionID) + QLatin1Char(':') + QString::number(std::llround(l.Amount * 100));
            }
        }
        lines.sort();
        return lines;
    }

    // What the profile holds, by names: per account its actions' dates,
    // amounts, memos, payees and category paths.
    static QStringList Snapshot()
    {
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
    }

    // The program's own QIF export of every action.
    QByteArray ExportActions()
    {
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
        EXPECT_TRUE(written.open(QIODevice::ReadOnly));
        return written.readAll();
    }

    // The profile's accounts, actions, their lines, vendors and user
    // categories gone, as in a fresh profile.
    static void EmptyProfile()
    {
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
    }

    static bool HasLine(const QStringList& lines, const QString& text)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
    }

    // The page's line of what each table got names the table with the count.
    static bool MadeInTable(const QStringList& lines, Code table, int made)
    {
        const QString entry = GetResourceText(100, qint32(table)) + QLatin1Char(' ') + QString::number(made);
        return HasLine(lines, entry + QLatin1Char(',')) || HasLine(lines, entry + QLatin1Char('.'));
    }
};

TEST_F(QifHouseholdTest, AnotherProgramsHouseholdArrivesInItsAccountsWithItsDatesNamesAndSplits)
{
    const QByteArray bytes = Fixture(QStringLiteral("household_us.qif"));
    const TransferSums sums = TransferSumsOf(QString::fromLatin1(bytes), QString(), {});
    ASSERT_EQ(sums.written.size(), 4u);
    const QStringList lines = Import(QStringLiteral("household.qif"), bytes);
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join('\n').toStdString();

    int transactions = 0;
    for (const auto& [name, count] : sums.written) {
        transactions += count;
    }
    // The transactions counted apart from the import are the actions it made.
    EXPECT_TRUE(MadeInTable(lines, Code::Actions, transactions)) << lines.join('\n').toStdString();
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
    // Every transfer of the file has its other side in the file.
    EXPECT_EQ(sums.pairs, 3);
    EXPECT_EQ(sums.oneSided, 1);
    EXPECT_EQ(sums.count, sums.written);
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
        const TransferSums sums = TransferSumsOf(text, QString(), {}, c.decimalComma);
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
    // Only the imported household: the profile's own accounts emptied first.
    const QStringList before = Snapshot();
    ASSERT_GE(before.size(), 13);

    const QByteArray exported = ExportActions();
    // Only tagged lines: no bare column text to be read as a tag.
    for (const QByteArray& line : exported.split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(QByteArray("!DTLNMPS$^").contains(line.at(0))) << line.toStdString();
        }
    }

    EmptyProfile();
    ASSERT_TRUE(Snapshot().isEmpty());

    const QStringList lines = Import(QStringLiteral("back.qif"), exported);
    EXPECT_TRUE(lines.contains(GetResourceText(61, 702))) << lines.join('\n').toStdString();
    EXPECT_EQ(Snapshot(), before);
}

// What a run adds is found by the records after it, through the run's
// indexes: a payee met again is the vendor made for it (one written in
// another letter case is another vendor, as the search finds names), and
// an account the file's list made takes its transfer's other side.
TEST_F(QifHouseholdTest, PayeesAndAccountsTheRunAddsAreFoundByTheRecordsAfterThem)
{
    const QByteArray file =
        "!Option:AutoSwitch\n!Account\nNHarbor Checking\nTBank\n^\nNHarbor Savings\nTBank\n^\n"
        "!Clear:AutoSwitch\n!Account\nNHarbor Checking\nTBank\n^\n!Type:Bank\n"
        "D03/02/2026\nT-12.00\nPCorner Shop\n^\n"
        "D03/03/2026\nT-7.50\nPcorner shop\n^\n"
        "D03/04/2026\nT-3.25\nPCorner Shop\n^\n"
        "D03/05/2026\nT-100.00\nL[Harbor Savings]\n^\n";
    Import(QStringLiteral("run.qif"), file);
    const qint32 checking = AccountId(QStringLiteral("Harbor Checking"));
    const qint32 savings = AccountId(QStringLiteral("Harbor Savings"));
    ASSERT_NE(checking, 0);
    ASSERT_NE(savings, 0);
    std::map<QString, int> vendorsNamed;
    for (const VendorRecord& v : Records<VendorRecord>(TableNumber::UserVendors)) {
        ++vendorsNamed[v.VendorName];
    }
    EXPECT_EQ(vendorsNamed[QStringLiteral("Corner Shop")], 1);
    EXPECT_EQ(vendorsNamed[QStringLiteral("corner shop")], 1);
    std::map<qint64, qint32> vendorOf;
    for (const ActionRecord& a : ActionsOf(checking)) {
        vendorOf[std::llround(a.Amount * 100)] = a.ActionWhereID;
    }
    ASSERT_EQ(vendorOf.size(), 4u);
    EXPECT_NE(vendorOf[-1200], 0);
    EXPECT_EQ(vendorOf[-325], vendorOf[-1200]);
    EXPECT_NE(vendorOf[-750], vendorOf[-1200]);
    const QList<ActionRecord> legs = ActionsOf(savings);
    ASSERT_EQ(legs.size(), 1);
    EXPECT_EQ(std::llround(legs.first().Amount * 100), 10000);
}

// The household's accounts hold transactions of interleaved days: the
// export writes each account once, an "!Account" block (its name and kind)
// then its "!Type:" section with its transactions in date order, and
// begins with the first of those blocks.
TEST_F(QifHouseholdTest, TheQifExportWritesEachAccountsTransactionsUnderOneBlockInDateOrder)
{
    Import(QStringLiteral("household.qif"), Fixture(QStringLiteral("household_us.qif")));
    std::map<QString, int> held;
    std::map<QString, QString> kinds;
    for (const AccountRecord& account : Records<AccountRecord>(TableNumber::Accounts)) {
        const int count = int(ActionsOf(account.AccountID).size());
        if (count > 0) {
            held[account.Name] = count;
            kinds[account.Name] = account.AccountTypeID == 1 || account.AccountTypeID == 4 ? QStringLiteral("CCard")
                                  : account.AccountTypeID == 3 ? QStringLiteral("Cash")
                                                               : QStringLiteral("Bank");
        }
    }
    ASSERT_GE(held.size(), 3u);

    const QList<QByteArray> lines = ExportActions().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QByteArray("!Account"));
    std::map<QString, int> written;
    std::map<QString, int> blocks;
    QString account;
    QString lastDay;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        if (line == QLatin1String("!Account")) {
            ASSERT_LT(i + 4, lines.size());
            account = QString::fromUtf8(lines[i + 1]).mid(1);
            ++blocks[account];
            EXPECT_EQ(lines[i + 2], "T" + kinds[account].toUtf8()) << account.toStdString();
            EXPECT_EQ(lines[i + 3], QByteArray("^"));
            EXPECT_EQ(lines[i + 4], "!Type:" + kinds[account].toUtf8()) << account.toStdString();
            lastDay.clear();
            i += 4;
        } else if (line.startsWith(QLatin1Char('D'))) {
            // Year first: the text orders as the days do.
            EXPECT_GE(line.mid(1), lastDay) << account.toStdString();
            lastDay = line.mid(1);
        } else if (line == QLatin1String("^")) {
            ++written[account];
        }
    }
    for (const auto& [name, count] : blocks) {
        EXPECT_EQ(count, 1) << name.toStdString();
    }
    EXPECT_EQ(written, held);
}

// A transfer to an account of the profile, or to one the file makes, is
// stored on both sides: the other account gets the entry's second leg.
// One to an unknown account or to its own account stays one-sided.
TEST_F(QifHouseholdTest, TransfersToTheProfilesAccountsAreStoredOnBothSides)
{
    // An account list as another program writes it, then the checking
    // account's transactions alone: the card and the cash get their sides
    // from here.
    const QByteArray made =
        "!Option:AutoSwitch\n!Account\nNHousehold Checking\nTBank\n^\nNSlaveCardt\nTCCard\n^\n"
        "Npocket cash\nTCash\n^\n!Clear:AutoSwitch\n"
        "!Account\nNHousehold Checking\nTBank\n^\n!Type:Bank\n"
        "D03/14/2026\nT-445.00\nPCard Services\nMCard bill\nL[SlaveCardt]\n^\n"
        "D03/16/2026\nT-45.00\nMCash for the week\nL[pocket cash]\n^\n"
        "D03/18/2026\nT-100.00\nPSuper Market\nSGroceries\n$-60.00\nS[pocket cash]\n$-40.00\n^\n"
        "D03/20/2026\nT-30.00\nL[Old Savings]\n^\n"
        "D03/21/2026\nT2,500.00\nLSalary\n^\n"
        "D03/22/2026\nT-5.00\nL[Household Checking]\n^\n";
    // A statement of the checking account alone, the savings account and
    // the card being the profile's own.
    const QByteArray given =
        "!Type:Bank\n"
        "D02/13/2026\nT-100.00\nMTo savings\nL[Savings]\n^\n"
        "D02/14/2026\nT-20.00\nLGroceries\n^\n"
        "D02/16/2026\nT-75.50\nMCard payment\nL[Travel Visa]\n^\n";
    struct Case {
        const char* name;
        const QByteArray& file;
        Code code;
        int pairs;
        int oneSided;
    };
    for (const Case& c : {Case{"accounts the file makes", made, Code::QifEverything, 3, 2},
                          Case{"accounts of the profile", given, Code::Actions, 2, 0}}) {
        SCOPED_TRACE(c.name);
        EmptyProfile();
        constexpr qint32 kChecking = 31;
        constexpr qint32 kSavings = 32;
        constexpr qint32 kVisa = 33;
        AccountRecord visa = save_test::TestAccount(kVisa, 1, 0);
        visa.Name = QStringLiteral("Travel Visa");
        visa.BalanceDay = 12;
        AccountRecord checking = save_test::TestAccount(kChecking, 2, 0);
        checking.Name = QStringLiteral("Checking");
        AccountRecord savings = save_test::TestAccount(kSavings, 2, 0);
        savings.Name = QStringLiteral("Savings");
        ASSERT_TRUE(save_test::WriteAccounts({checking, savings, visa}));
        ExportState().ImportActionsAccount = kChecking;
        const QStringList profile{QStringLiteral("Checking"), QStringLiteral("Savings"), QStringLiteral("Travel Visa")};

        const QString text = QString::fromLatin1(c.file);
        const TransferSums sums = TransferSumsOf(text, QStringLiteral("Checking"), profile);
        ASSERT_EQ(sums.pairs, c.pairs);
        ASSERT_EQ(sums.oneSided, c.oneSided);
        const QStringList lines = Import(QStringLiteral("transfers.qif"), c.file, c.code);
        EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join('\n').toStdString();
        ExpectAccountsHold(sums);
        if (sums.oneSided > 0) {
            EXPECT_TRUE(lines.contains(GetResourceText(61, 710) + QStringLiteral(" %1").arg(sums.oneSided)))
                << lines.join('\n').toStdString();
        } else {
            EXPECT_FALSE(HasLine(lines, GetResourceText(61, 710))) << lines.join('\n').toStdString();
        }
        // Every transfer of two sides has a line of each, the one-sided a
        // line of their own.
        EXPECT_EQ(TransferLines().size(), 2 * sums.pairs + sums.oneSided) << TransferLines().join(' ').toStdString();
    }

    // The second leg as the entry makes it: on the card, with the card's
    // type, pay type and pay day, the amount negated in one payment, the
    // first side's day and text, one line of the transfer category.
    const QList<ActionRecord> onCard = ActionsOf(AccountId(QStringLiteral("Travel Visa")));
    ASSERT_EQ(onCard.size(), 1);
    const ActionRecord& leg = onCard.first();
    EXPECT_EQ(leg.AccountTypeID, 1);
    EXPECT_EQ(leg.PayTypeID, AccountTypeToPayType(1));
    EXPECT_EQ(leg.PayDay, 12);
    EXPECT_DOUBLE_EQ(leg.Amount, 75.5);
    EXPECT_DOUBLE_EQ(leg.FirstPayment, 75.5);
    EXPECT_EQ(leg.ActionTime, DateSerial(2026, 2, 16));
    EXPECT_EQ(leg.Description, QStringLiteral("Card payment"));
    const QList<ActionCategoryRecord> legLines = LinesOf(leg.ActionID);
    ASSERT_EQ(legLines.size(), 1);
    EXPECT_EQ(legLines.first().CategoryID, kTransferCategory);
    EXPECT_DOUBLE_EQ(legLines.first().Amount, 75.5);
    const QList<ActionRecord> onSavings = ActionsOf(AccountId(QStringLiteral("Savings")));
    ASSERT_EQ(onSavings.size(), 1);
    EXPECT_EQ(onSavings.first().AccountTypeID, 2);
    EXPECT_EQ(onSavings.first().PayTypeID, AccountTypeToPayType(2));
}

// A file holding both sides of its transfers (each account's own record
// of it) gives one pair per transfer: the second side is matched to the
// leg the first made, whether either is a split or both are whole, and two
// equal transfers of one day stay two; a transfer whose other record the
// file left out gets its side. After a restart the profile holds the same.
TEST_F(QifHouseholdTest, AFileHoldingBothSidesGivesOnePairPerTransfer)
{
    const QByteArray both =
        "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
        "D04/13/2026\nT-100.00\nMMonthly saving\nL[Savings]\n^\n"
        "D04/13/2026\nT-100.00\nMMonthly saving\nL[Savings]\n^\n"
        "D04/15/2026\nT-250.00\nPLandlord\nSRent\n$-200.00\nS[Savings]\n$-50.00\n^\n"
        "D04/17/2026\nT-80.00\nL[Savings]\n^\n"
        "D04/18/2026\nT-12.00\nLFees\n^\n"
        "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
        "D04/13/2026\nT100.00\nMMonthly saving\nL[Checking]\n^\n"
        "D04/13/2026\nT100.00\nMMonthly saving\nL[Checking]\n^\n"
        "D04/15/2026\nT50.00\nPLandlord\nL[Checking]\n^\n"
        "D04/17/2026\nT95.00\nSInterest\n$15.00\nS[Checking]\n$80.00\n^\n"
        "D04/20/2026\nT-30.00\nMBack to checking\nL[Checking]\n^\n";
    const TransferSums sums = TransferSumsOf(QString::fromLatin1(both), QString(), {});
    ASSERT_EQ(sums.pairs, 5);
    ASSERT_EQ(sums.count.at(QStringLiteral("Checking")), 6);
    const QStringList lines = Import(QStringLiteral("both.qif"), both);
    EXPECT_TRUE(MadeInTable(lines, Code::Accounts, 2)) << lines.join('\n').toStdString();
    // The actions the table got: Checking's five and the side made on it,
    // Savings' split and -30.00, and the four sides made there, less the
    // one the split replaced; the three records that were sides already add
    // none.
    EXPECT_TRUE(MadeInTable(lines, Code::Actions, 11)) << lines.join('\n').toStdString();
    EXPECT_FALSE(HasLine(lines, GetResourceText(61, 710))) << lines.join('\n').toStdString();
    ExpectAccountsHold(sums);
    const QStringList pairs{QStringLiteral("Checking:-10000"), QStringLiteral("Checking:-10000"),
                            QStringLiteral("Checking:-5000"),  QStringLiteral("Checking:-8000"),
                            QStringLiteral("Checking:3000"),   QStringLiteral("Savings:10000"),
                            QStringLiteral("Savings:10000"),   QStringLiteral("Savings:5000"),
                            QStringLiteral("Savings:8000"),    QStringLiteral("Savings:-3000")};
    QStringList expected = pairs;
    expected.sort();
    EXPECT_EQ(TransferLines(), expected) << TransferLines().join(' ').toStdString();

    // The monthly sums count each transfer line once: the leg made for the
    // 80.00 and replaced by the savings account's split left none behind.
    ASSERT_TRUE(OpenMSumDatabase(1));
    const db::Handle sumsTable = DataStore().MonthlySumsHandle;
    qint32 counted = 0;
    double summed = 0;
    for (bool more = db::MoveFirst(sumsTable); more && !db::IsEOF(sumsTable); more = db::MoveNext(sumsTable)) {
        MSumRecord m;
        if ((db::RecordAttributes(sumsTable) & db::AttrDeleted) == 0 && ReadRecordInto(sumsTable, m) &&
            m.ID == kTransferCategory && m.Date == DateSerial(2026, 4, 1)) {
            counted += m.TotalActions;
            summed += m.TotalAmountFunction.toDouble();
        }
    }
    CloseMSumDatabase();
    EXPECT_EQ(counted, 10);
    EXPECT_NEAR(summed, 0, 0.005);

    const QStringList held = Snapshot();
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Snapshot(), held) << Snapshot().join('\n').toStdString();
    EXPECT_EQ(TransferLines(), expected) << TransferLines().join(' ').toStdString();
}

// The export writes a transfer's line as "[Account]" of its other side
// (a transfer kept on one side as its category's name), and its own file
// read back into an emptied profile gives both legs once.
TEST_F(QifHouseholdTest, TheQifExportNamesEachTransfersOtherAccountAndReadsBackAsOnePair)
{
    const QByteArray file =
        "!Option:AutoSwitch\n!Account\nNEveryday\nTBank\n^\nNRainy Day\nTBank\n^\nNWallet\nTCash\n^\n"
        "!Clear:AutoSwitch\n!Account\nNEveryday\nTBank\n^\n!Type:Bank\n"
        "D05/14/2026\nT-300.00\nMTo the rainy day fund\nL[Rainy Day]\n^\n"
        "D05/14/2026\nT-300.00\nMTo the wallet\nL[Wallet]\n^\n"
        "D05/15/2026\nT-90.00\nPCorner Shop\nSGroceries\n$-70.00\nS[Wallet]\n$-20.00\n^\n"
        "D05/16/2026\nT-10.00\nL[Closed Account]\n^\n";
    Import(QStringLiteral("out.qif"), file);
    const QStringList before = Snapshot();
    ASSERT_EQ(TransferLines().size(), 7);

    const QByteArray exported = ExportActions();
    QStringList categories;
    for (const QByteArray& line : exported.split('\n')) {
        if (line.startsWith('L') || line.startsWith('S')) {
            categories << QString::fromLatin1(line).trimmed();
        }
    }
    categories.sort();
    const QString oneSided = CategoryName(kTransferCategory);
    QStringList expected{QStringLiteral("L[Everyday]"), QStringLiteral("L[Everyday]"), QStringLiteral("L[Everyday]"),
                         QStringLiteral("L[Rainy Day]"), QStringLiteral("L[Wallet]"),   QStringLiteral("SGroceries"),
                         QStringLiteral("S[Wallet]"),    QStringLiteral("L") + oneSided};
    expected.sort();
    EXPECT_EQ(categories, expected) << categories.join(' ').toStdString() << "\n" << exported.toStdString();

    EmptyProfile();
    const QStringList lines = Import(QStringLiteral("back.qif"), exported);
    EXPECT_EQ(Snapshot(), before) << lines.join('\n').toStdString() << "\n"
                                  << Snapshot().join('\n').toStdString() << "\nbefore:\n"
                                  << before.join('\n').toStdString();
    EXPECT_EQ(TransferLines().size(), 7);
}

// A transfer both of whose sides the file holds is one pair, each side
// with its own record's payee, memo and check number, whichever account the
// file gives first.
TEST_F(QifHouseholdTest, BothSidesOfATransferKeepTheirOwnTexts)
{
    const QByteArray checking = "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                                "D04/13/2026\nT-100.00\nN1001\nPFirst Bank\nMMonthly saving\nL[Savings]\n^\n";
    const QByteArray savings = "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
                               "D04/13/2026\nT100.00\nN77\nPSavings Desk\nMFrom checking\nL[Checking]\n^\n";
    const QStringList expected{QStringLiteral("Checking|Monthly saving|1001|First Bank"),
                               QStringLiteral("Savings|From checking|77|Savings Desk")};
    for (const auto& [name, file] : {std::pair{"checking first", checking + savings},
                                     std::pair{"savings first", savings + checking}}) {
        SCOPED_TRACE(name);
        EmptyProfile();
        const QStringList lines = Import(QStringLiteral("both.qif"), file);
        QStringList texts;
        for (const QString& account : {QStringLiteral("Checking"), QStringLiteral("Savings")}) {
            for (const ActionRecord& a : ActionsOf(AccountId(account))) {
                texts << QStringList{account, a.Description, a.CheckNum, FindVendorName(a.ActionWhereID, false)}.join(
                    QLatin1Char('|'));
            }
        }
        EXPECT_EQ(texts, expected) << lines.join('\n').toStdString();
        EXPECT_EQ(TransferLines(), (QStringList{QStringLiteral("Checking:-10000"), QStringLiteral("Savings:10000")}));
    }
}

// The run page's figures: the records read, the records put in the tables
// (a found record written again, the other sides made), and each table's
// new records, which add up to them. A category that is there already is
// not stored again; a record that is a side made already is not added.
TEST_F(QifHouseholdTest, TheRunPagesCountsAddUp)
{
    // Worked out by hand, pass by pass:
    // accounts: 2 read, 2 new;
    // categories: 2 read; Food new, Salary the built-in (unchanged); the
    // transactions name Food (there), Food:Snacks (new), Income (the root),
    // Income:Salary (the built-in) and Interest (new): 3 new;
    // actions: 8 read; the two of Food:Snacks and Salary 2; three whole
    // transfers of Checking, each with its other side made, 6; Savings'
    // record of the 04/03 transfer is that side already, 0; Savings' -30.00
    // with its side 2; Savings' split stands for the side made for the
    // 04/06 transfer, which goes: 1 - 1.
    // Read 2 + 2 + 8 = 12; stored 2 + 3 + 10 = 15.
    const QByteArray file = "!Type:Cat\nNFood\nE\n^\nNSalary\nI\n^\n"
                            "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
                            "D04/01/2026\nT-20.00\nLFood:Snacks\n^\n"
                            "D04/02/2026\nT1,000.00\nLIncome:Salary\n^\n"
                            "D04/03/2026\nT-100.00\nL[Savings]\n^\n"
                            "D04/04/2026\nT-50.00\nL[Savings]\n^\n"
                            "D04/06/2026\nT-80.00\nL[Savings]\n^\n"
                            "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
                            "D04/03/2026\nT100.00\nL[Checking]\n^\n"
                            "D04/05/2026\nT-30.00\nL[Checking]\n^\n"
                            "D04/06/2026\nT95.00\nSInterest\n$15.00\nS[Checking]\n$80.00\n^\n";
    EmptyProfile();
    const qsizetype categoriesBefore = Records<CategoryRecord>(TableNumber::Categories).size();
    const QStringList lines = Import(QStringLiteral("counts.qif"), file);
    const QString all = lines.join('\n');
    EXPECT_TRUE(lines.contains(GetResourceText(61, 88) + QStringLiteral(" 12 ") + GetResourceText(61, 84) + '.'))
        << all.toStdString();
    EXPECT_TRUE(lines.contains(TransferCountMessage(15, 83))) << all.toStdString();
    EXPECT_TRUE(lines.contains(GetResourceText(61, 770) + QStringLiteral(" %1 2, %2 3, %3 10.")
                                                              .arg(GetResourceText(100, qint32(Code::Accounts)),
                                                                   GetResourceText(100, qint32(Code::Categories)),
                                                                   GetResourceText(100, qint32(Code::Actions)))))
        << all.toStdString();
    // The figures are what the tables hold.
    EXPECT_EQ(Records<AccountRecord>(TableNumber::Accounts).size(), 2);
    EXPECT_EQ(Records<CategoryRecord>(TableNumber::Categories).size() - categoriesBefore, 3);
    EXPECT_EQ(Records<ActionRecord>(TableNumber::Actions).size(), 10);
}

// "[Account]" in the category column of a statement as other programs write
// it (delimited text, a sheet, XML, a database table) is a transfer to that
// account of the profile, on both sides: a split's part too; the other
// account's own record of it is that side, not a second one; an unknown
// account's stays one-sided.
TEST_F(QifHouseholdTest, AnAccountInBracketsIsATransferInEveryTableSource)
{
    const QList<QStringList> rows{
        {QStringLiteral("14/03/2026"), QStringLiteral("Checking"), QStringLiteral("-100.00"), QStringLiteral("To savings"),
         QString(), QStringLiteral("[Savings]")},
        {QStringLiteral("15/03/2026"), QStringLiteral("Checking"), QStringLiteral("-75.50"), QStringLiteral("Card payment"),
         QString(), QStringLiteral("[Travel Visa]")},
        {QStringLiteral("16/03/2026"), QStringLiteral("Checking"), QStringLiteral("-100.00"), QStringLiteral("Shop and save"),
         QStringLiteral("Super Market"), QStringLiteral("Groceries=-60;[Savings]=-40")},
        {QStringLiteral("17/03/2026"), QStringLiteral("Checking"), QStringLiteral("-10.00"), QStringLiteral("Old account"),
         QString(), QStringLiteral("[Closed Account]")},
        {QStringLiteral("14/03/2026"), QStringLiteral("Savings"), QStringLiteral("100.00"), QStringLiteral("From checking"),
         QStringLiteral("Savings Desk"), QStringLiteral("[Checking]")},
        {QStringLiteral("19/03/2026"), QStringLiteral("Checking"), QStringLiteral("-20.00"), QStringLiteral("Bread"),
         QStringLiteral("Corner Shop"), QStringLiteral("Groceries")},
    };
    // Date, account, amount, description, payee, category.
    const std::vector<qint32> columns{11, 3, 0, 10, 32, 1};
    QStringList expected{QStringLiteral("Checking:-10000"), QStringLiteral("Savings:10000"),
                         QStringLiteral("Checking:-7550"),  QStringLiteral("Travel Visa:7550"),
                         QStringLiteral("Checking:-4000"),  QStringLiteral("Savings:4000"),
                         QStringLiteral("Checking:-1000")};
    expected.sort();
    for (const Source& source : TableSources(TempPath(), rows, columns)) {
        SCOPED_TRACE(source.file.toStdString());
        EmptyProfile();
        AccountRecord visa = save_test::TestAccount(33, 1, 0);
        visa.Name = QStringLiteral("Travel Visa");
        AccountRecord checking = save_test::TestAccount(31, 2, 0);
        checking.Name = QStringLiteral("Checking");
        AccountRecord savings = save_test::TestAccount(32, 2, 0);
        savings.Name = QStringLiteral("Savings");
        ASSERT_TRUE(save_test::WriteAccounts({checking, savings, visa}));
        FillAccountsList(LS(2));
        if (!source.bytes.isNull()) {
            MakeFile(source.file, source.bytes);
        }
        const QStringList lines = Transfer(true, source.type, Code::Actions, columns, source.file);
        EXPECT_EQ(TransferLines(), expected) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(GetResourceText(61, 710) + QStringLiteral(" 1"))) << lines.join('\n').toStdString();
        EXPECT_EQ(ActionsOf(31).size(), 5);
        EXPECT_EQ(ActionsOf(33).size(), 1);
        // Savings' own record of the 14 March transfer is its side, with
        // its own texts.
        QStringList onSavings;
        for (const ActionRecord& a : ActionsOf(32)) {
            onSavings << QStringLiteral("%1|%2|%3").arg(a.Amount, 0, 'f', 2).arg(a.Description,
                                                                                 FindVendorName(a.ActionWhereID, false));
        }
        onSavings.sort();
        EXPECT_EQ(onSavings, (QStringList{QStringLiteral("100.00|From checking|Savings Desk"),
                                          QStringLiteral("40.00|Shop and save|Super Market")}));
        // No category was made of an account's name.
        for (const CategoryRecord& c : Records<CategoryRecord>(TableNumber::Categories)) {
            EXPECT_FALSE(CategoryName(c.CategoryID).startsWith(QLatin1Char('['))) << CategoryName(c.CategoryID).toStdString();
        }
    }
}

// A small household with transfers (whole, a split's part, one each way,
// one to a closed account) exported as the program's own text, workbook,
// database and XML files and read back into an emptied profile keeps its
// transfers as transfers: both legs, in the right accounts, with their
// amounts and texts, never doubled.
TEST_F(QifHouseholdTest, TheTableExportsCarryTransfersOutAndBack)
{
    const QByteArray household =
        "!Option:AutoSwitch\n!Account\nNEveryday\nTBank\n^\nNRainy Day\nTBank\n^\nNWallet\nTCash\n^\n"
        "NTravel Card\nTCCard\n^\n!Clear:AutoSwitch\n"
        "!Account\nNEveryday\nTBank\n^\n!Type:Bank\n"
        "D05/14/2026\nT-300.00\nN501\nPHome Bank\nMTo the rainy day fund\nL[Rainy Day]\n^\n"
        "D05/14/2026\nT-60.00\nMTo the wallet\nL[Wallet]\n^\n"
        "D05/15/2026\nT-90.00\nPCorner Shop\nSGroceries\n$-70.00\nS[Wallet]\n$-20.00\n^\n"
        "D05/16/2026\nT-10.00\nL[Closed Account]\n^\n"
        "D05/20/2026\nT-212.40\nPCard Services\nL[Travel Card]\n^\n"
        "D05/21/2026\nT2,450.00\nPAcme Ltd\nLSalary\n^\n"
        "!Account\nNRainy Day\nTBank\n^\n!Type:Bank\n"
        "D05/14/2026\nT300.00\nN9\nPSavings Desk\nMFrom everyday\nL[Everyday]\n^\n"
        "D05/22/2026\nT-45.00\nMBack to everyday\nL[Everyday]\n^\n"
        "!Account\nNTravel Card\nTCCard\n^\n!Type:CCard\n"
        "D05/18/2026\nT-212.40\nPAir Line\nLHolidays and travel\n^\n";
    Settings().ExportPeriodStart = DateSerial(2026, 1, 1);
    Settings().ExportPeriodEnd = DateSerial(2026, 12, 31);
    const std::vector<qint32> accountColumns{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Date, amount, account, description, categories, payee, check no.
    const std::vector<qint32> actionColumns{11, 0, 3, 10, 1, 32, 9};
    for (const auto& [type, extension] : {std::pair{T::DelimitedText, "txt"}, std::pair{T::Spreadsheet, "xlsx"},
                                          std::pair{T::DesktopDatabase, "sqlite"}, std::pair{T::Xml, "xml"}}) {
        SCOPED_TRACE(extension);
        EmptyProfile();
        Import(QStringLiteral("household.qif"), household);
        FillAccountsList(LS(2));
        const QStringList before = Snapshot();
        const QStringList transfers = TransferLines();
        ASSERT_EQ(transfers.size(), 11) << transfers.join(' ').toStdString();
        const QString accounts = QStringLiteral("accounts.") + QLatin1String(extension);
        const QString actions = QStringLiteral("actions.") + QLatin1String(extension);
        QFile::remove(Target(accounts));
        QFile::remove(Target(actions));
        Transfer(false, type, Code::Accounts, accountColumns, accounts);
        Transfer(false, type, Code::Actions, actionColumns, actions);

        EmptyProfile();
        QStringList lines = Transfer(true, type, Code::Accounts, accountColumns, accounts);
        FillAccountsList(LS(2));
        lines += Transfer(true, type, Code::Actions, actionColumns, actions);
        EXPECT_EQ(TransferLines(), transfers) << lines.join('\n').toStdString();
        EXPECT_EQ(Snapshot(), before) << Snapshot().join('\n').toStdString() << "\nbefore:\n"
                                      << before.join('\n').toStdString();

        if (type != T::DelimitedText) {
            continue;
        }
        // Every transfer touches Everyday: the text's title row and
        // Everyday's rows alone carry all of them, the other accounts' sides
        // made again from the names.
        QFile text(Target(actions));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = text.readAll().split('\n');
        text.close();
        QByteArray everyday = rows.first() + '\n';
        for (const QByteArray& row : rows) {
            if (row.contains(",Everyday,")) {
                everyday += row + '\n';
            }
        }
        ASSERT_EQ(everyday.count('\n'), 8) << everyday.toStdString();
        MakeFile(QStringLiteral("everyday.txt"), everyday);
        EmptyProfile();
        lines = Transfer(true, type, Code::Accounts, accountColumns, accounts);
        FillAccountsList(LS(2));
        lines += Transfer(true, type, Code::Actions, actionColumns, QStringLiteral("everyday.txt"));
        EXPECT_EQ(TransferLines(), transfers) << lines.join('\n').toStdString() << "\n" << everyday.toStdString();
    }
}

}  // namespace
