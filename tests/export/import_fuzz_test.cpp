// Seeded random texts through the site document reader, the date patterns
// and the field assignment of every table code: no crash and no overflow
// (the sanitizers watch), no hang, and the state each leaves in its bounds.
#include "export/export_state.h"
#include "export/import_dates.h"
#include "export/import_fields.h"
#include "export/site_documents.h"
#include "export/transfer_engine.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/scrambling.h"
#include "foundation/scrambling_keys.h"
#include "import_reading.h"

#include <QRandomGenerator>

#include <cmath>

namespace {

using T = ImportExportFileType;
using C = ImportExportTableCode;

// A text of pieces that mean something to the readers, and random
// characters (surrogate halves and controls among them).
QString RandomText(QRandomGenerator& random, int pieces)
{
    static const char* const kPieces[] = {
        "<?cb", "t=\"", "\"", "-Fields-:", "0:1", "1:4", "2:13", ",", ":", "\n", "\r", "\r\n", " ",
        "|", "05/03/2024", "31", "2", "2024", "99999999999", "-", ".", "1e308", "Balance", "yes", "no",
        "dd", "mm", "yyyy", "yy", "/", "<Line>", "</Line>", "<Date>", "</Date>", "&#x10FFFF;", "0",
    };
    QString text;
    for (int i = 0; i < pieces; ++i) {
        if (random.bounded(4) == 0) {
            text += QChar(char16_t(random.bounded(0x10000)));
        } else {
            text += QString::fromUtf8(kPieces[random.bounded(int(std::size(kPieces)))]);
        }
    }
    return text;
}

C RandomTable(QRandomGenerator& random)
{
    static const C kTables[] = {C::Accounts,   C::Vendors,       C::Actions,     C::Categories,
                                C::Finance,    C::Balances,      C::Persons,     C::Payments,
                                C::LanguageTexts, C::RatesValues, C::GoodsValues, C::None};
    return kTables[random.bounded(int(std::size(kTables)))];
}

class ImportFuzzTest : public ImportReadingTest {
protected:
    void SetUp() override
    {
        ImportReadingTest::SetUp();
        Foundation().DateOrder = 1;
        Settings().TextFieldSeparator = QStringLiteral(",");
    }
};

TEST_F(ImportFuzzTest, SiteDocumentsOfRandomLinesEndCleanly)
{
    // The real assignment behind the reader, the recording commit after it.
    InstallImportFields();
    ExportStateRecord& s = ExportState();
    QRandomGenerator random(20261216);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        QString text = RandomText(random, random.bounded(400));
        const bool scrambled = random.bounded(2) == 0;
        if (scrambled && random.bounded(2) == 0) {
            text += QLatin1Char('\n') + EncodeWithStartDigit(DownloadKey(), RandomText(random, 20));
        }
        s.TransferTableCode = RandomTable(random);
        s.ExportFormatType = random.bounded(5) == 0 ? T::Xml : T::SiteDocument;
        s.XmlRecordName = QStringLiteral("Line");
        s.TransferSeparator = QStringLiteral(",");
        ResetImportCounters();
        RecordedProgressCaptions().clear();
        platform::ListControl titles;
        titles.addItem(QStringLiteral("Date"), 1);
        if (s.ExportFormatType == T::Xml) {
            ImportSiteXML(text, titles);
        } else {
            ImportSiteDocument(text, scrambled);
        }
        ASSERT_LE(s.LinesReadCount, text.size() + 1);
        ASSERT_LE(s.TransferRecordCount, s.LinesReadCount + 1);
        const QStringList& captions = RecordedProgressCaptions();
        // Short texts leave the label alone; a document refused for want of
        // a map never shows it.
        if (text.size() <= 1000) {
            ASSERT_TRUE(captions.isEmpty());
        } else if (!captions.isEmpty()) {
            ASSERT_EQ(captions.last(), QStringLiteral("restore"));
        }
        ASSERT_LE(captions.size(), 11);
    }
}

TEST_F(ImportFuzzTest, RandomPatternsAndDatesGiveACalendarDateOrNone)
{
    QRandomGenerator random(1216);
    for (int i = 0; i < 3000; ++i) {
        const QString pattern = RandomText(random, random.bounded(8));
        const QString text = RandomText(random, random.bounded(10));
        SCOPED_TRACE(pattern.toStdString() + " <- " + text.toStdString());
        quint8 error = 99;
        const double date = ParseDateByPattern(text, error, pattern);
        ASSERT_LE(error, 4);
        ASSERT_TRUE(std::isfinite(date));
        if (error != 0) {
            ASSERT_EQ(date, EmptyDate);
        }
        // Four digits at most give years below 10100 even rolled over.
        const int year = YearOf(date);
        ASSERT_GE(year, 0);
        ASSERT_LT(year, 10100);
        const QString digits = TakeDigits(text, random.bounded(-2, 12), random.bounded(0, 5));
        ASSERT_LE(digits.size(), 4);
        for (const QChar c : digits) {
            ASSERT_TRUE(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        }
        ASSERT_LE(CheckDatePattern(pattern), 4);
        ExportState().ExportFormatType = i % 2 == 0 ? T::SiteDocument : T::DelimitedText;
        Settings().ImportDatePattern = pattern;
        ASSERT_TRUE(std::isfinite(ImportDate(text)));
    }
}

TEST_F(ImportFuzzTest, RandomColumnsAndTextsOfEveryTableCodeKeepTheirFlagsTrue)
{
    ExportStateRecord& s = ExportState();
    QRandomGenerator random(61216);
    for (int i = 0; i < 400; ++i) {
        s.TransferTableCode = RandomTable(random);
        s.ImportDotDecimals = random.bounded(2) == 0;
        s.SiteDocumentToken = random.bounded(2) == 0 ? QString() : QStringLiteral("42");
        ResetImportStaging(s.TransferTableCode);
        for (int v = random.bounded(30); v > 0; --v) {
            const qint32 column = random.bounded(8) == 0 ? qint32(random.generate()) : random.bounded(-3, 260);
            const QString text = RandomText(random, random.bounded(6));
            SCOPED_TRACE(std::to_string(column) + "=" + text.toStdString());
            AssignImportField(column, text);
            const ImportStagingRecords& st = s.Staging;
            ASSERT_EQ(s.ImportRecordError, st.FieldError || st.DateMissing);
        }
        for (const double date : {s.Staging.Action.ActionTime, s.StagingPayment.PaymentTime, s.Staging.Rate.Date,
                                  s.StagingPayment.ActionTime}) {
            ASSERT_TRUE(std::isfinite(date));
            ASSERT_LE(YearOf(date), 9999);
        }
    }
}

}  // namespace
