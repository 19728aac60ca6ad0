// The transfer engine on real tables: counters and hooks of the record
// pipeline, values to the field assignment by the field mapping or the
// site's column map, the two text filters by setting, direction and
// language, and the payment search of imported bank lines.
#include "export/export_state.h"
#include "export/field_texts.h"
#include "export/payment_match_index.h"
#include "export/transfer_engine.h"

#include "../money/money_test_support.h"
#include "import_reading.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "language_table_support.h"
#include "lookups/lookups_state.h"
#include "table_test_support.h"
#include "testenv.h"

#include <optional>

namespace {

using T = ImportExportFileType;
using money_test::AddRecord;
using money_test::Day;

class TransferEngineTest : public ExportReaderTest {
protected:
    void TearDown() override
    {
        if (payments_ != 0) {
            AFCoreDatabase::CloseDatabase(payments_);
        }
        ResetMoneyState();
        ExportReaderTest::TearDown();
    }

    static void MapColumns(std::initializer_list<qint32> ids)
    {
        platform::ListControl& list = ExportState().StagingList;
        list.clear();
        for (const qint32 id : ids) {
            list.addItem(QStringLiteral("column"), id);
        }
    }

    AFCoreDatabase::Handle payments_ = 0;
};

TEST_F(TransferEngineTest, CountersResetAndTheHooksOpenStageAndClose)
{
    ExportStateRecord& s = ExportState();
    s.TransferRecordCount = 4;
    s.RejectedRecordCount = 2;
    s.LinesReadCount = 9;
    s.DatePatternMismatch = true;
    s.RejectedLineNumbers = QStringLiteral("3,5");
    s.EmailExportText = QStringLiteral("row\r\n");
    s.ExportFilePath = QStringLiteral("kept.txt");
    ResetImportCounters();
    EXPECT_EQ(s.TransferRecordCount + s.RejectedRecordCount + s.LinesReadCount, 0);
    EXPECT_FALSE(s.DatePatternMismatch);
    EXPECT_TRUE(s.RejectedLineNumbers.isEmpty());
    EXPECT_TRUE(s.EmailExportText.isEmpty());
    EXPECT_EQ(s.ExportFilePath, QStringLiteral("kept.txt"));

    SetImportAccountTables(7, 8);
    SetImportFinanceKind(4);
    EXPECT_EQ(s.ImportPaymentsHandle, 7);
    EXPECT_EQ(s.ImportBalancesHandle, 8);

    // Categories: the user's category names are open for the whole read.
    table_test::MakeTable(QStringLiteral("UserCategories"), UserCategoriesSchema, {});
    SetTableNames();
    LocateDatabaseFiles(DataPath());
    s.TransferTableCode = ImportExportTableCode::Categories;
    BeginTableImport();
    EXPECT_GT(DataStore().UserCategoriesHandle, 0);
    s.ImportRecordError = true;
    BeginImportRecord();
    EXPECT_FALSE(s.ImportRecordError);
    EndTableImport();
    EXPECT_EQ(DataStore().UserCategoriesHandle, 0);

    // Finance: the staging item takes the chosen kind; nothing else opens.
    s.TransferTableCode = ImportExportTableCode::Finance;
    BeginTableImport();
    BeginImportRecord();
    EndTableImport();
    EXPECT_EQ(s.StagingCurrency.CurrencyType, 4);
    EXPECT_EQ(DataStore().UserCategoriesHandle, 0);
    EXPECT_EQ(RecordedImportCalls(), (QStringList{QStringLiteral("begin 204"), QStringLiteral("begin 205")}));
}

TEST_F(TransferEngineTest, ValuesGoToTheMappedColumnAndNothingElseDoes)
{
    ExportStateRecord& s = ExportState();
    MapColumns({5, 0, 12});
    for (const T type : {T::DelimitedText, T::Spreadsheet, T::DesktopDatabase, T::Xml, T::FixedWidthText}) {
        SCOPED_TRACE(int(type));
        s.ExportFormatType = type;
        RecordedImportCalls().clear();
        // More values than mapped rows: the extra ones are ignored.
        for (int position = -1; position < 5; ++position) {
            ImportFieldValue(position, QStringLiteral("v%1").arg(position));
        }
        EXPECT_EQ(RecordedImportCalls(), (QStringList{QStringLiteral("field 5=v0"), QStringLiteral("field 0=v1"),
                                                      QStringLiteral("field 12=v2")}));
    }
    // QIF assigns by its tags, the printer and the e-mail take nothing.
    for (const T type : {T::Qif, T::WordDocument, T::Printer, T::Email, T::None}) {
        s.ExportFormatType = type;
        RecordedImportCalls().clear();
        ImportFieldValue(0, QStringLiteral("x"));
        EXPECT_TRUE(RecordedImportCalls().isEmpty()) << int(type);
    }
}

TEST_F(TransferEngineTest, TheSiteMapIsSearchedAsPlainTextFromItsStart)
{
    ExportState().ExportFormatType = T::SiteDocument;
    // A map key not found, empty or not a number drops the value.
    struct Case {
        const char* map;
        qint32 position;
        qint32 column;  // -1: dropped
    };
    const Case cases[] = {
        {"0:5,1:7,2:13", 1, 7},   {"0:5,1:7,2:13", 2, 13}, {"0:5,1:7,2:13", 3, -1},
        {"1:,2:13", 1, -1},       {"1:,2:13", 2, 13},      {"0:5,11:3,1:7", 1, 3},
        {"0:5,11:3,1:7", 11, 3},  {"0:x,1:7", 0, -1},      {"", 0, -1},
        {"01:5,1:7", 1, 5},       {"5:1,12:x,2:8", 2, -1}, {"9:1,x12345678901: 4 ,1:9", 1, 4},
        {"3:4,03:5", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " @" + std::to_string(c.position));
        SetSiteFieldMap(QString::fromLatin1(c.map));
        RecordedImportCalls().clear();
        ImportFieldValue(c.position, QStringLiteral("v"));
        EXPECT_EQ(RecordedImportCalls(),
                  c.column < 0 ? QStringList() : QStringList{QStringLiteral("field %1=v").arg(c.column)});
    }
}

TEST_F(TransferEngineTest, FiltersTurnCodePageLettersOnlyInAHebrewInterfaceAndReverseByDirection)
{
    SettingsState& settings = Settings();
    // 224 is the first Hebrew letter in a Hebrew interface, an accented a
    // (as 233 is an accented e) everywhere else.
    const QString stored = QStringLiteral("\u00e0b\u00e9");
    struct Case {
        const char* language;
        qint32 encoding;
        bool reverseImport;
        bool reverseExport;
        const char16_t* imported;
        const char16_t* exported;  // while an export row is written
    };
    const Case cases[] = {
        {"English", 2, false, false, u"\u00e0b\u00e9", u"\u00e0b\u00e9"},
        {"English", 2, true, false, u"\u00e9b\u00e0", u"\u00e0b\u00e9"},
        {"English", 1, false, true, u"\u00e0b\u00e9", u"\u00e9b\u00e0"},
        {"Hebrew", 2, false, false, u"\u05d0b\u05d9", u"\u05d0b\u05d9"},
        {"Hebrew", 2, false, true, u"\u05d0b\u05d9", u"\u05d9b\u05d0"},
        {"Hebrew", 1, false, false, u"\u00e0b\u00e9", u"\u00e0b\u00e9"},
        {"Hebrew", 1, true, true, u"\u00e9b\u00e0", u"\u00e9b\u00e0"},
    };
    table_test::OpenFixtureLanguage(QStringLiteral("Hebrew"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " encoding " + std::to_string(c.encoding) + " reverse " +
                     std::to_string(c.reverseImport) + std::to_string(c.reverseExport));
        settings.LanguageName = QString::fromLatin1(c.language);
        settings.ExportEncoding = c.encoding;
        settings.ReverseImportText = c.reverseImport;
        settings.ReverseExportText = c.reverseExport;
        EXPECT_EQ(ImportTextFilter(stored), QString::fromUtf16(c.imported));
        ExportState().ExportRowActive = 2;
        EXPECT_EQ(ExportTextFilter(stored), QString::fromUtf16(c.exported));
        // Outside an export row (the lists' 1, or none) texts stay as stored.
        for (const quint8 active : {0, 1}) {
            ExportState().ExportRowActive = active;
            EXPECT_EQ(ExportTextFilter(stored), stored);
        }
    }
    // A reversed text keeps its surrogate pairs whole.
    settings.ReverseImportText = true;
    EXPECT_EQ(ImportTextFilter(QStringLiteral("a\U0001F600b")), QStringLiteral("b\U0001F600a"));
}

TEST_F(TransferEngineTest, TheColumnRulesFilterWhileAnExportRowIsWrittenOnly)
{
    Settings().ReverseExportText = true;
    Settings().ExportEncoding = 2;
    Lookups().ScreenRecordBuffer.Account.Name = QStringLiteral("Visa");
    Lookups().ScreenRecordBuffer.Account.Description = QStringLiteral("card");
    const auto text = [](qint32 column) {
        QString t;
        QString tag;
        ExportFieldText(201, column, 0, 0, t, tag);
        return t;
    };
    ExportState().ExportRowActive = 2;
    EXPECT_EQ(text(0), QStringLiteral("asiV"));
    EXPECT_EQ(text(8), QStringLiteral("drac"));
    ExportState().ExportRowActive = 1;
    EXPECT_EQ(text(0), QStringLiteral("Visa"));
    EXPECT_EQ(text(8), QStringLiteral("card"));
}

// The same answers by a walk over the day and through the index an import
// run keeps, also after payments of a day already read were added, changed,
// deleted and marked deleted.
TEST_F(TransferEngineTest, ThePaymentSearchSkipsFreeDeletedAndSameDocumentPayments)
{
    namespace db = AFCoreDatabase;
    const double day = Day(2026, 3, 10);
    const auto payment = [](double date, double actionTime, double amount, quint8 info, const char* reference) {
        PaymentRecord p;
        p.PaymentTime = date;
        p.ActionTime = actionTime;
        p.PaymentAmount = amount;
        p.PaymentInfo = info;
        p.Reference = QString::fromLatin1(reference);
        return p;
    };
    struct Case {
        double date;
        double amount;
        const char* token;
        double actionTime;  // 0: none found
    };
    const auto search = [this](const Case& c) {
        SCOPED_TRACE(std::string(c.token) + " " + std::to_string(c.amount) + " " + std::to_string(c.date));
        PaymentRecord found;
        EXPECT_EQ(FindMatchingPayment(payments_, found, c.date, c.amount, QString::fromLatin1(c.token)),
                  c.actionTime != 0);
        if (c.actionTime != 0) {
            EXPECT_EQ(found.ActionTime, c.actionTime);
            // The table stands on the match, for the caller to change it.
            EXPECT_EQ(db::GetField(payments_, pfActionTime).toDouble(), c.actionTime);
        }
    };
    // Stands on the payment of the day with the action time.
    const auto goTo = [this, day](double actionTime) {
        bool on = db::FindFirst(payments_, pfPaymentTime, day);
        while (on && db::GetField(payments_, pfActionTime).toDouble() != actionTime) {
            on = db::MoveNext(payments_);
        }
        return on;
    };
    const auto change = [this](qint32 field, const QVariant& value) {
        return db::EditRecord(payments_) && db::SetField(payments_, field, value) && db::UpdateRecord(payments_);
    };
    payments_ = OpenPaymentsDatabase(3, OpenModeReadWrite);
    ASSERT_GT(payments_, 0);
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "through the run's index" : "by a walk");
        std::optional<PaymentMatchScope> run;
        if (indexed) {
            run.emplace();
        }
        ASSERT_TRUE(db::DeleteAllRecords(payments_));
        AddRecord(payments_, payment(day - 1, 1, 50, 0, ""));
        AddRecord(payments_, payment(day, 1, 50, 160, ""));       // free
        AddRecord(payments_, payment(day, 2, 50, 0, ""), true);   // deleted
        AddRecord(payments_, payment(day, 3, 49.99, 0, ""));      // another amount
        AddRecord(payments_, payment(day, 4, 50, 0, "T1|x"));
        AddRecord(payments_, payment(day, 5, 50, 0, ""));
        AddRecord(payments_, payment(day + 1, 1, 70, 0, ""));
        SortPaymentsDatabase(payments_);

        const Case cases[] = {
            {day, 50, "T1", 5},   // the line's own document: the next one
            {day, 50, "T2", 4},   // another document's payment merges
            {day, 50, "", 4},
            {day, 49.99, "T1", 3},
            {day, 70, "T1", 0},   // a later day's payment stops the walk
            {day + 2, 70, "T1", 0},
            {day - 1, 50, "T1", 1},
        };
        for (const Case& c : cases) {
            search(c);
        }
        // A payment added before the others of its day and amount is the
        // first; once its amount changes, it is found by the new one.
        AddRecord(payments_, payment(day, 0.5, 50, 0, ""));
        search({day, 50, "", 0.5});
        ASSERT_TRUE(goTo(0.5));
        ASSERT_TRUE(change(pfPaymentAmount, 51.0));
        search({day, 50, "", 4});
        search({day, 51, "", 0.5});
        // The free one taken for a payment again counts.
        ASSERT_TRUE(goTo(1));
        ASSERT_TRUE(change(pfPaymentInfo, QVariant::fromValue(quint8(0))));
        search({day, 50, "", 1});
        // Free and deleted records are never returned: with the payments of
        // the day gone only the one of another amount would be left.
        for (const double actionTime : {0.5, 1.0, 4.0}) {
            ASSERT_TRUE(goTo(actionTime));
            ASSERT_TRUE(db::DeleteRecord(payments_));
        }
        ASSERT_TRUE(goTo(5));
        ASSERT_TRUE(db::SetRecordAttributes(payments_, db::AttrDeleted));
        search({day, 50, "T9", 0});
        search({day, 49.99, "T9", 3});
    }
}

}  // namespace
