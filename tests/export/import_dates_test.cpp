// Imported dates by the user's pattern: the digits taken at each pattern
// position with one-digit parts padded, the error codes in their order, the
// fall-back to the general conversion with its mismatch flag, and the check
// the Options screen asks for.
#include "export/export_state.h"
#include "export/file_date_order.h"
#include "export/import_dates.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "import_reading.h"

namespace {

class ImportDatesTest : public ExportReaderTest {
protected:
    void SetUp() override
    {
        ExportReaderTest::SetUp();
        Settings().TextFieldSeparator = QStringLiteral(",");
        Foundation().DateOrder = 1;
        Foundation().DateSeparator = QStringLiteral("/");
        ExportState().ExportFormatType = ImportExportFileType::DelimitedText;
    }
};

QString Shown(double date)
{
    if (date == EmptyDate) {
        return QStringLiteral("empty");
    }
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

TEST_F(ImportDatesTest, TakeDigitsCountsALeadingBlankAsZeroAndStopsAtAnythingElse)
{
    struct Case {
        const char* text;
        qsizetype start;
        qsizetype most;
        const char* digits;
    };
    const Case cases[] = {
        {"12/", 1, 2, "12"},   {"5/", 1, 2, "5"},      {" 5/", 1, 2, "05"},  {"  5", 1, 2, "0"},
        {"5 ", 1, 2, "5"},     {"ab", 1, 2, ""},       {"123", 0, 2, ""},    {"123", 4, 2, ""},
        {"123", 3, 2, "3"},    {"12345", 2, 4, "2345"}, {"", 1, 2, ""},      {"1\xd9\xa3", 1, 2, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TakeDigits(QString::fromUtf8(c.text), c.start, c.most), QString::fromUtf8(c.digits));
    }
}

TEST_F(ImportDatesTest, PatternsReadTheirPartsWithOneDigitPartsPadded)
{
    struct Case {
        const char* pattern;
        const char* text;
        const char* date;
    };
    const Case cases[] = {
        {"dd/mm/yyyy", "5/3/2021", "2021-03-05"},
        {"mm/dd/yy", "12/25/21", "2021-12-25"},
        {"yyyymmdd", "20210305", "2021-03-05"},
        {"dd/mm/yyyy", " 5/ 3/2021", "2021-03-05"},
        {"dd.mm.yyyy", "ab.03.2021", "empty"},
        // Month before day: the month is padded first, then the day moves.
        {"mm/dd/yyyy", "3/5/2021", "2021-03-05"},
        {"yyyy-mm-dd", "2021-3-5", "2021-03-05"},
        {"dd/mm/yyyy", "05/03/2021 12:30", "2021-03-05"},
        // The two-digit-year window.
        {"dd/mm/yy", "05/03/29", "2029-03-05"},
        {"dd/mm/yy", "05/03/30", "1930-03-05"},
        {"dd/mm/yyyy", "5/3/21", "2021-03-05"},
        // Beyond their range parts roll over.
        {"dd/mm/yyyy", "31/02/2024", "2024-03-02"},
        {"dd/mm/yyyy", "01/13/2024", "2025-01-01"},
        // A part missing.
        {"dd/mm/yyyy", "5/3", "empty"},
        {"dd/mm/yyyy", "", "empty"},
        {"dd/mm/yyyy", "1a/03/2021", "empty"},
        // Characters around the parts are not read.
        {"date: dd-mm-yyyy", "date: 07-08-2020", "2020-08-07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " <- " + c.text);
        quint8 error = 9;
        EXPECT_EQ(Shown(ParseDateByPattern(QString::fromUtf8(c.text), error, QString::fromUtf8(c.pattern))),
                  QString::fromUtf8(c.date));
        EXPECT_EQ(error, 0);
    }
}

TEST_F(ImportDatesTest, PatternErrorsComeInTheirOrder)
{
    struct Case {
        const char* separator;
        const char* pattern;
        quint8 error;
    };
    const Case cases[] = {
        {",", "mm-yyyy", DatePatternNoDay},
        {",", "yyyy", DatePatternNoDay},
        {",", "dd-yyyy", DatePatternNoMonth},
        {",", "dd/mm", DatePatternNoYear},
        {",", "dd/mm/y", DatePatternNoYear},
        {"|", "dd|mm|yyyy", DatePatternHoldsSeparator},
        // An empty separator counts as held.
        {"", "dd/mm/yyyy", DatePatternHoldsSeparator},
        // Missing parts are named before the separator.
        {"|", "dd|yyyy", DatePatternNoMonth},
        {"|", "dd/mm/yy", DatePatternUsable},
        // Parts are found with their case.
        {",", "DD/MM/YYYY", DatePatternNoDay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " sep " + c.separator);
        Settings().TextFieldSeparator = QString::fromUtf8(c.separator);
        quint8 error = 0;
        const double date = ParseDateByPattern(QStringLiteral("05/03/2021"), error, QString::fromUtf8(c.pattern));
        EXPECT_EQ(error, c.error);
        if (c.error != DatePatternUsable) {
            EXPECT_EQ(date, EmptyDate);
        }
    }
}

TEST_F(ImportDatesTest, ImportDateFallsBackToTheGeneralConversionAndFlagsWhatNeitherReads)
{
    ExportStateRecord& s = ExportState();
    struct Case {
        ImportExportFileType type;
        const char* pattern;
        const char* text;
        const char* date;
        bool mismatch;
    };
    using T = ImportExportFileType;
    const Case cases[] = {
        {T::DelimitedText, "mm/dd/yyyy", "12/25/2021", "2021-12-25", false},
        // Not the pattern's form: the general conversion (day first) reads it.
        {T::DelimitedText, "yyyymmdd", "25/12/2021", "2021-12-25", false},
        {T::DelimitedText, "dd.mm.yyyy", "ab.03.2021", "empty", true},
        {T::DelimitedText, "", "05/03/2021", "2021-03-05", false},
        {T::DelimitedText, "", "yesterday", "empty", true},
        // An unusable pattern reads nothing; the general conversion does.
        {T::DelimitedText, "dd,mm,yyyy", "05/03/2021", "2021-03-05", false},
        // A downloaded document's dates ignore the pattern and set no flag.
        {T::SiteDocument, "mm/dd/yyyy", "05/03/2021", "2021-03-05", false},
        {T::SiteDocument, "mm/dd/yyyy", "garbage", "empty", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " <- " + c.text);
        s.ExportFormatType = c.type;
        s.DatePatternMismatch = false;
        Settings().ImportDatePattern = QString::fromUtf8(c.pattern);
        EXPECT_EQ(Shown(ImportDate(QString::fromUtf8(c.text))), QString::fromUtf8(c.date));
        EXPECT_EQ(s.DatePatternMismatch, c.mismatch);
    }
}

// A date the file does not mean is never stored: a five-digit year was
// cut to four ("01/01/10000" as 1 Jan 1000) and an impossible day rolled on
// by the general conversion ("2024-02-30" as 2002). Each way an import reads
// a date: by the pattern alone, in the order its survey chose, and in the
// survey, which names the line.
TEST_F(ImportDatesTest, YearsPastTheRangeAndImpossibleDaysAreNoDateInEveryPath)
{
    ExportStateRecord& s = ExportState();
    struct Case {
        const char* pattern;
        const char* text;
        const char* date;
    };
    const Case cases[] = {
        {"dd/mm/yyyy", "01/01/10000", "empty"},  {"mm/dd/yyyy", "01/01/10000", "empty"},
        {"dd/mm/yyyy", "2024-02-30", "empty"},   {"yyyy-mm-dd", "2024-02-30", "empty"},
        {"", "2024-02-30", "empty"},             {"dd/mm/yyyy", "30/02/2024", "empty"},
        {"dd/mm/yy", "01/01/2024", "2024-01-01"}, {"yyyymmdd", "202401015", "empty"},
        // What reads stays read: a time after the date, a year since 1900.
        {"dd/mm/yyyy", "31/12/2024 10:30", "2024-12-31"},
        {"mm/dd/yy", "03/25/099", "1999-03-25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " <- " + c.text);
        Settings().ImportDatePattern = QString::fromUtf8(c.pattern);
        const QString text = QString::fromUtf8(c.text);
        s.ImportDateOrder = 0;
        s.DatePatternMismatch = false;
        EXPECT_EQ(Shown(ImportDate(text)), QString::fromUtf8(c.date));
        EXPECT_EQ(s.DatePatternMismatch, QString::fromUtf8(c.date) == QStringLiteral("empty"));
        for (const int order : {kDayFirst, kMonthFirst, kYearFirst}) {
            if (QString::fromUtf8(c.date) == QStringLiteral("empty")) {
                s.ImportDateOrder = order;
                EXPECT_EQ(Shown(ImportDate(text)), QStringLiteral("empty")) << "order " << order;
            }
        }
    }
    s.ImportDateOrder = 0;
    // The survey of a day-first file: the line of the bad date is named.
    Settings().ImportDatePattern = QStringLiteral("dd/mm/yyyy");
    const char* lines[] = {"02/01/2024", "03/01/2024", "01/01/10000", "2024-02-30"};
    s.DateSurvey = FileDateOrder{};
    s.DateSurveyActive = true;
    for (qint32 n = 0; n < 4; ++n) {
        s.LinesReadCount = n + 1;
        ImportDate(QString::fromLatin1(lines[n]));
    }
    s.DateSurveyActive = false;
    EXPECT_EQ(s.DateSurvey.Choose(kDayFirst), 0);
    EXPECT_EQ(s.DateSurvey.MisfitLine(kDayFirst), 3);
    EXPECT_EQ(s.DateSurvey.MisfitText(kDayFirst), QStringLiteral("01/01/10000"));
}

TEST_F(ImportDatesTest, CheckDatePatternReadsTodayAsTheShortDateForm)
{
    SetClockForTest(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    for (const int order : {1, 2, 3}) {
        SCOPED_TRACE(order);
        Foundation().DateOrder = order;
        EXPECT_EQ(CheckDatePattern(QString()), DatePatternUsable);
        EXPECT_EQ(CheckDatePattern(QStringLiteral("dd/mm/yyyy")), DatePatternUsable);
        EXPECT_EQ(CheckDatePattern(QStringLiteral("mm-yyyy")), DatePatternNoDay);
        EXPECT_EQ(CheckDatePattern(QStringLiteral("dd-yyyy")), DatePatternNoMonth);
        EXPECT_EQ(CheckDatePattern(QStringLiteral("dd/mm")), DatePatternNoYear);
        EXPECT_EQ(CheckDatePattern(QStringLiteral("dd,mm,yy")), DatePatternHoldsSeparator);
    }
    ClearClockForTest();
}

}  // namespace

// A country's order comes from its own short dates, never the system's.
TEST_F(ImportDatesTest, EachCountryReadsInItsOwnOrder)
{
    struct Case {
        qint32 country;
        int order;
    };
    // No country chosen, USA, Philippines, United Kingdom, Germany, Israel,
    // Japan, China, a number the country list does not hold.
    const Case cases[] = {{0, 0}, {1, kMonthFirst}, {27, kMonthFirst}, {17, kDayFirst}, {21, kDayFirst},
                          {4, kDayFirst}, {31, kYearFirst}, {36, kYearFirst}, {7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        EXPECT_EQ(CountryDateOrder(c.country), c.order);
    }
}
