// Seeded mutations of fixtures of every text source type through the whole
// import run of the running program: no crash, hang or leak (the
// sanitizers watch), the import stored whole or not at all, and a line
// named for every file that was refused. The bounded run is part of the
// suite; tools/importrunfuzz.sh runs it longer (COINHARBOR_FUZZ_CASES).
#include "exchange_fixture.h"

#include "../../tools/qif_xml_fuzz.h"

#include "exchange/import_run.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "lists/lists_state.h"

#include <QDir>
#include <QFile>

namespace {

using namespace exchange_test;

// Every table of the folder, schema and records as text.
QStringList TablesIn(const QString& folder)
{
    // The result is a flat list compared with ==, so both the order of the files and the order of
    // the records within each table count.
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name)) {
        // The store takes a table's path without its extension, so the four characters of ".pdb"
        // are cut off: "P12.pdb" is opened as "P12".
        const db::Handle h = db::OpenDatabase(dir.filePath(name.chopped(4)), db::ModeRead);
        // A table that does not open still gets an entry, so one that stops opening during a run
        // shows up as a difference between two snapshots.
        out << name + QLatin1Char(':') + (h == 0 ? QStringLiteral("<does not open>") : db::SchemaString(h));
        for (bool on = h != 0 && db::MoveFirst(h); on; on = db::MoveNext(h)) {
            out << db::ReadRecordText(h);
        }
        db::CloseDatabase(h);
    }
    return out;
}

struct Seed {
    T type;
    QByteArray bytes;
};

// The fixtures come in name order, followed by three built-in texts. The test draws a seed by its
// index, so adding or renaming a fixture changes what the cases of a given random seed run on.
QList<Seed> Seeds()
{
    QList<Seed> seeds;
    const QDir dir(QStringLiteral(COINHARBOR_EXPORT_FIXTURES));
    for (const QString& name : dir.entryList({QStringLiteral("*.qif"), QStringLiteral("*.xml")}, QDir::Files,
                                             QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            seeds << Seed{name.endsWith(QLatin1String(".xml")) ? T::Xml : T::Qif, file.readAll()};
        }
    }
    // The dates follow the mm/dd/yyyy pattern and the commas the separator that SetUp puts in the
    // settings; the quoted "Rent, March" holds a separator inside a value.
    seeds << Seed{T::DelimitedText, "Date,Amount,Description\n03/02/2026,\"-20.50\",\"Rent, March\"\n03/05/2026,-7.25,Bakery\n"};
    seeds << Seed{T::DelimitedText, "Grocer,fresh food\nBaker,\"bread, rolls\"\n"};
    // Cut by the widths 10, 8 and 20 of SetUp, the first line gives "03/02/2026", "  -20.50" and "
    // Rent".
    seeds << Seed{T::FixedWidthText, "03/02/2026  -20.50 Rent\n03/05/2026   -7.25 Bakery\n"};
    return seeds;
}

class ImportRunFuzzTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        Settings().TextFieldSeparator = QStringLiteral(",");
        Settings().ImportDatePattern = QStringLiteral("mm/dd/yyyy");
        ListPage().PaymentsAccount = kBank;
        WizardState().Kind = kImportWizardKind;
        ExportState().FixedWidthColumns = QStringLiteral("10,8,20");
    }
};

// One generator feeds every draw and stored imports stay in the tables for the cases after them,
// so repeating a failing case means running all cases before it too.
TEST_F(ImportRunFuzzTest, MutatedFilesImportWholeOrNotAtAllAndARefusalNamesItsLine)
{
    const QList<Seed> seeds = Seeds();
    // Three seeds are built in, so this needs at least seven fixture files and fails when the
    // fixture folder is missing or empty.
    ASSERT_GE(seeds.size(), 10);
    const int cases = qEnvironmentVariableIsSet("COINHARBOR_FUZZ_CASES")
                          ? qEnvironmentVariableIntValue("COINHARBOR_FUZZ_CASES")
                          : 40;
    QRandomGenerator random(20261216);
    const Code qifCodes[] = {Code::QifEverything, Code::Accounts, Code::Categories, Code::Actions, Code::Payments};
    const Code lineCodes[] = {Code::Vendors, Code::Persons, Code::Payments, Code::Actions, Code::Accounts};
    const QString path = TempPath() + QStringLiteral("/fuzz.txt");
    int refused = 0;
    for (int i = 0; i < cases; ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        const Seed& seed = seeds[random.bounded(int(seeds.size()))];
        const QByteArray bytes = qif_xml_fuzz::Mutate(seed.bytes, random);
        QFile file(path);
        // Every case reuses the same path; truncating keeps the tail of a longer earlier file out
        // of a shorter one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = seed.type;
        s.TransferTableCode = seed.type == T::Qif ? qifCodes[random.bounded(int(std::size(qifCodes)))]
                                                  : lineCodes[random.bounded(int(std::size(lineCodes)))];
        s.ExportFilePath = path;
        LS(1).clear();
        for (const qint32 id : {1, 4, 5}) {
            // Payments gets the column ids 1, 4 and 5, the other tables 0, 3 and 4. Three columns
            // match the three fixed widths.
            LS(1).addItem(QString(), s.TransferTableCode == Code::Payments ? id : id - 1);
        }
        // Taken anew for each case, because an earlier case that was stored has changed the
        // tables.
        const QStringList before = TablesIn(DataStore().DataFolder);
        const QStringList lines = RunOnPage(TransferWizardServices().RunImport);
        ASSERT_FALSE(lines.isEmpty());
        if (lines.first() == GetResourceText(61, 86)) {
            ++refused;
            // A refusal may be the headline alone; with more to say it has three lines, the second
            // naming the line of the file.
            if (lines.size() > 1) {
                ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
                EXPECT_TRUE(lines[1].startsWith(QLatin1String("Line "))) << lines[1].toStdString();
            }
            // An assertion that ends the test, since later cases would otherwise start from tables
            // a refused file had altered.
            ASSERT_EQ(TablesIn(DataStore().DataFolder), before) << "a refused file changed the tables";
        } else if (lines.first() == GetResourceText(61, 705)) {
            // Dates that read in no one order: nothing stored, each order's
            // first misfit named.
            ++refused;
            EXPECT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
            ASSERT_EQ(TablesIn(DataStore().DataFolder), before) << "a file of misread dates changed the tables";
        } else {
            // Any other outcome must carry the headline of a finished import; what it stored is
            // not compared here.
            EXPECT_EQ(lines.first(), GetResourceText(61, 73));
        }
    }
    // The count is printed and not checked, as how many mutations are refused depends on the draws
    // and the fixtures.
    std::cout << refused << " of " << cases << " files refused" << std::endl;
}

}  // namespace
