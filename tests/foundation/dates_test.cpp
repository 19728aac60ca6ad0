/*
 * Checks the conversion between calendar dates, day serials and text. The plain tests cover the
 * serial arithmetic alone, while the DatesTest cases first set a date order and separator in the
 * shared foundation state, because the formatters and parsers read them from there and not from
 * arguments. Order 1 puts the day first, 2 the month and 3 the year. Several tests send a
 * formatted date back through a parser, so the two sides have to change together.
 */
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "testenv.h"

#include <QDate>

namespace {

// Serials are whole days from 30 December 1899. These three dates have a day of 12 or less, so a
// swap of day and month still gives a valid but different date, such as 3 May for 5 March, and the
// comparisons show it.
constexpr double k2013March5 = 41338;
constexpr double k2013December11 = 41619;
constexpr double k2005November7 = 38663;

class DatesTest : public DataFolderTest {
protected:
    static void UseDateStyle(int order, const char* separator)
    {
        Foundation().DateOrder = order;
        Foundation().DateSeparator = QString::fromLatin1(separator);
    }
};

TEST(DateValues, SerialsCountDaysFrom1899December30)
{
    EXPECT_EQ(DateSerial(1899, 12, 30), 0);
    EXPECT_EQ(DateSerial(1949, 1, 1), EmptyDate);
    EXPECT_EQ(EmptyDate, 17899);
    // 1 January 1900 is 2 and 1 February is 33; 28 days more give 61, so 1900 has no 29 February
    // here.
    EXPECT_EQ(DateSerial(1900, 3, 1), 61);
    EXPECT_EQ(DateSerial(2013, 3, 5), k2013March5);
    EXPECT_EQ(DateSerial(4743, 7, 1), 1038567);

    // Every day over two and a half centuries agrees with QDate, both ways.
    const QDate epoch(1899, 12, 30);
    // Whole numbers of this size are exact in a double, so adding 1 does not drift. The range
    // starts well below 0 to cover dates before the epoch.
    for (double serial = -20000; serial <= 80000; serial += 1) {
        const QDate expected = epoch.addDays(qint64(serial));
        int y = 0, m = 0, d = 0;
        DateParts(serial, y, m, d);
        ASSERT_EQ(QDate(y, m, d), expected) << serial;
        ASSERT_EQ(DateSerial(y, m, d), serial) << serial;
    }
    // The fraction is the time of day; below 0 the day is the whole part
    // towards zero.
    EXPECT_EQ(DayOf(k2013March5 + 0.99), 5);
    // The whole part of -0.5 is 0, which is 30 December, and that of -1.5 is -1, the 29th.
    // Rounding down would give the 29th and the 28th.
    EXPECT_EQ(DayOf(-0.5), 30);
    EXPECT_EQ(DayOf(-1.5), 29);
    EXPECT_EQ(YearOf(k2013March5), 2013);
    EXPECT_EQ(MonthOf(k2013March5), 3);
}

TEST(DateValues, PartsRollOver)
{
    struct Case {
        int year, month, day;
        int rolledYear, rolledMonth, rolledDay;
    };
    // Month 0 is December of the year before, so month -13 of 2013 lies 13 months before December
    // 2012, in November 2011. Month 32767 is 32766 months after January 2013, or 2730 years and 6
    // months, hence July 4743. Years 0 to 29 belong to the 2000s and 30 to 99 to the 1900s, which
    // is settled before the roll-over: month 13 of 99 is January 2000.
    const Case cases[] = {
        {2013, 13, 1, 2014, 1, 1},   {2013, 4, 31, 2013, 5, 1},  {2013, 2, 31, 2013, 3, 3},
        {2012, 2, 30, 2012, 3, 1},   {2013, 3, 0, 2013, 2, 28},  {2013, 1, 0, 2012, 12, 31},
        {2013, 0, 1, 2012, 12, 1},   {2013, -13, 1, 2011, 11, 1}, {2013, 25, 1, 2015, 1, 1},
        {2013, 1, 366, 2014, 1, 1},  {2013, 1, -30, 2012, 12, 1}, {2013, 32767, 1, 4743, 7, 1},
        {13, 1, 1, 2013, 1, 1},      {29, 12, 31, 2029, 12, 31}, {30, 1, 1, 1930, 1, 1},
        {99, 13, 1, 2000, 1, 1},     {0, 1, 1, 2000, 1, 1},      {100, 1, 1, 100, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        int y = 0, m = 0, d = 0;
        DateParts(DateSerial(c.year, c.month, c.day), y, m, d);
        EXPECT_EQ(y, c.rolledYear);
        EXPECT_EQ(m, c.rolledMonth);
        EXPECT_EQ(d, c.rolledDay);
    }
}

// The full and short forms pad day and month to two digits, while the day-month form does not.
// Order 0 writes the year first like order 3, but keeps the day before the month in the day-month
// form: 5/3 against 3.5.
TEST_F(DatesTest, FormattersFollowTheDateOrderAndSeparator)
{
    struct Case {
        int order;
        const char* separator;
        const char* full;
        const char* shortForm;
        const char* monthYear;
        const char* dayMonth;
    };
    // 5 March 2013 for the full and day-month forms, 7 November 2005 for the
    // short and month-year forms.
    const Case cases[] = {
        {1, "/", "05/03/2013", "07/11/05", "11/05", "5/3"},
        {2, "-", "03-05-2013", "11-07-05", "11-05", "3-5"},
        {3, ".", "2013.03.05", "05.11.07", "05.11", "3.5"},
        {0, "/", "2013/03/05", "05/11/07", "05/11", "5/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        UseDateStyle(c.order, c.separator);
        EXPECT_EQ(FormatDate(k2013March5), QString::fromLatin1(c.full));
        EXPECT_EQ(FormatDate(k2013March5 + 0.75), QString::fromLatin1(c.full));
        EXPECT_EQ(FormatShortDate(k2005November7), QString::fromLatin1(c.shortForm));
        EXPECT_EQ(FormatMonthYear(k2005November7), QString::fromLatin1(c.monthYear));
        EXPECT_EQ(FormatDayMonth(k2013March5), QString::fromLatin1(c.dayMonth));
    }
}

TEST_F(DatesTest, PartFormattersWriteNumbersAsGiven)
{
    struct Case {
        int order;
        const char* dateParts;    // 2013, 3, 5 without cutting the year
        const char* cutParts;     // the same with the year cut
        const char* monthYear;    // month 3 of the year 5, then of 2013
        const char* dayMonth;     // day 123 of month 4
    };
    // The month-year form keeps the last two digits of the year, so 2013 becomes 13 and 5 stays 5;
    // the day-month form does the same with the day, so 123 becomes 23.
    const Case cases[] = {
        {1, "5/3/2013", "5/3/13", "3/5 3/13", "23/4"},
        {2, "3/5/2013", "3/5/13", "3/5 3/13", "4/23"},
        {3, "2013/3/5", "13/3/5", "5/3 13/3", "4/23"},
        {0, "2013/3/5", "13/3/5", "5/3 13/3", "23/4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        UseDateStyle(c.order, "/");
        // A fresh text for each case, because FormatDateParts takes the year by reference and
        // shortens it when asked to cut. The uncut call must come first, as the cut one leaves
        // only 13 behind.
        QString year = QStringLiteral("2013");
        EXPECT_EQ(FormatDateParts(year, QStringLiteral("3"), QStringLiteral("5"), false),
                  QString::fromLatin1(c.dateParts));
        EXPECT_EQ(year, QStringLiteral("2013"));
        EXPECT_EQ(FormatDateParts(year, QStringLiteral("3"), QStringLiteral("5"), true),
                  QString::fromLatin1(c.cutParts));
        EXPECT_EQ(year, QStringLiteral("13"));  // the caller's text is cut too
        EXPECT_EQ(FormatMonthYearParts(3, 5) + QLatin1Char(' ') + FormatMonthYearParts(3, 2013),
                  QString::fromLatin1(c.monthYear));
        EXPECT_EQ(FormatDayMonthParts(123, 4), QString::fromLatin1(c.dayMonth));
    }
    UseDateStyle(1, "/");
    QString threeDigits = QStringLiteral("113");
    EXPECT_EQ(FormatDateParts(threeDigits, QStringLiteral("12"), QStringLiteral("31"), true),
              QStringLiteral("31/12/113"));
    EXPECT_EQ(threeDigits, QStringLiteral("113"));
}

TEST_F(DatesTest, SpacedFormIsYearMonthDayWhateverTheOrder)
{
    struct Case {
        int order;
        const char* text;
        const char* spaced;
    };
    // The text is read in the user's order first, so 11/12/2013 in order 1 and 12/11/2013 in order
    // 2 both give 11 December. Text that cannot be read comes out as the empty date, 1 January
    // 1949.
    const Case cases[] = {
        {1, "11/12/2013", "2013 12 11"}, {2, "12/11/2013", "2013 12 11"}, {3, "2013/12/11", "2013 12 11"},
        {1, "11.12.2013", "2013 12 11"}, {1, "", "1949 1 1"},            {2, "not a date", "1949 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UseDateStyle(c.order, "/");
        EXPECT_EQ(FormatDateWithSpaces(QString::fromLatin1(c.text)), QString::fromLatin1(c.spaced));
    }
    // The spaced form reads back through its three parts, in every order.
    for (int order = 1; order <= 3; ++order) {
        UseDateStyle(order, "-");
        const QStringList parts = FormatDateWithSpaces(FormatDate(k2013December11)).split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(MakeDateFromText(parts[0], parts[1], parts[2]), k2013December11);
    }
}

TEST_F(DatesTest, MakeDateFromTextRollsOver)
{
    UseDateStyle(1, "/");
    EXPECT_EQ(MakeDateFromText(QStringLiteral("2013"), QStringLiteral("12"), QStringLiteral("11")), k2013December11);
    // Month 13 of 2013 is 1 January 2014, 21 days after 11 December: 41619 + 21 = 41640. 31
    // February runs three days past the 28th to 3 March, two days before 41338.
    EXPECT_EQ(MakeDateFromText(QStringLiteral("2013"), QStringLiteral("13"), QStringLiteral("1")), 41640);
    EXPECT_EQ(MakeDateFromText(QStringLiteral("2013"), QStringLiteral("2"), QStringLiteral("31")), 41336);
    EXPECT_EQ(MakeDateFromText(QStringLiteral("13"), QStringLiteral("3"), QStringLiteral("5")), k2013March5);
    EXPECT_EQ(MakeDateFromText(QStringLiteral("2013"), QStringLiteral("3.4"), QStringLiteral("5")), k2013March5);
}

TEST_F(DatesTest, SafeCDateReadsInTheUsersOrder)
{
    struct Case {
        int order;
        const char* separator;
        const char* text;
        double date;  // EmptyDate: not usable
    };
    // Unlike in MakeDateFromText, nothing rolls over: 31/02/2013 is refused instead of becoming 3
    // March. A refused text gives EmptyDate, and so does the earlier date 31/12/1948. A time
    // becomes a fraction of the day: 18:00 is 0.75, and 6:30:36 is 23436 of 86400 seconds, or
    // 0.27125.
    const Case cases[] = {
        {1, "/", "05/03/2013", k2013March5},
        {1, "/", "5/3/2013", k2013March5},
        {1, "/", " 5/3/2013 ", k2013March5},
        {1, "/", "5-3-2013", k2013March5},
        {1, "/", "5.3.2013", k2013March5},  // read again with "/"
        {1, "/", "05/03/13", k2013March5},
        {1, "/", "2013/03/05", k2013March5},  // a long first number is the year
        {1, "/", "05/03/2013 18:00", k2013March5 + 0.75},
        {1, "/", "05/03/2013 6:30:36", k2013March5 + (6 * 3600 + 30 * 60 + 36) / 86400.0},
        {1, "/", "01/01/1949", EmptyDate},
        {1, "/", "02/01/1949", EmptyDate + 1},
        {1, "/", "31/12/1948", EmptyDate},
        {1, "/", "31/02/2013", EmptyDate},
        {1, "/", "29/02/2012", DateSerial(2012, 2, 29)},
        {1, "/", "29/02/2013", EmptyDate},
        {1, "/", "5", EmptyDate},
        {1, "/", "41338", EmptyDate},
        {1, "/", "5/3", EmptyDate},
        {1, "/", "5/3/2013/1", EmptyDate},
        {1, "/", "5/3/2013 25:00", EmptyDate},
        {1, "/", "5/3/2013x", EmptyDate},
        {1, "/", "1/1/10000", EmptyDate},
        {1, "/", "", EmptyDate},
        {1, ".", "05.03.2013", k2013March5},
        {2, "/", "03/05/2013", k2013March5},
        {2, "/", "3.5.13", k2013March5},
        {2, "/", "13/05/2013", EmptyDate},  // month 13: day and month never swap
        {3, "/", "2013/03/05", k2013March5},
        {3, "-", "13-3-5", k2013March5},
        {3, ".", "2013.3.5", k2013March5},
        {3, "/", "05/03/2013", EmptyDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << " " << c.separator << " '" << c.text << "'");
        UseDateStyle(c.order, c.separator);
        const QString text = QString::fromLatin1(c.text);
        // A caller that must tell a refused text from a real 1 January 1949 has to ask
        // IsValidDate, as SafeCDate gives 17899 for both.
        EXPECT_EQ(SafeCDate(text), c.date);
        // Only 1 January 1949 is both valid and the empty date.
        EXPECT_EQ(IsValidDate(text), c.date != EmptyDate || text == QLatin1String("01/01/1949"));
    }
    // What FormatDate writes, SafeCDate reads, in every order and separator.
    const char* separators[] = {"/", ".", "-"};
    for (int order = 1; order <= 3; ++order) {
        for (const char* separator : separators) {
            UseDateStyle(order, separator);
            EXPECT_EQ(SafeCDate(FormatDate(k2013December11)), k2013December11) << order << separator;
            // The short form has lost the century; it comes back as 2013 only because 13 falls in
            // the range 0 to 29 that is read as 20xx.
            EXPECT_EQ(SafeCDate(FormatShortDate(k2013December11)), k2013December11) << order << separator;
        }
    }
}

TEST_F(DatesTest, DateFieldFilter)
{
    struct Case {
        int order;
        const char* text;
        bool ok;
        const char* cleaned;
    };
    // A false answer comes in two kinds. Unfinished text such as "1/" is handed back as it stands,
    // while a character that cannot belong there is dropped: in order 1, "1/13" becomes "1/1".
    // What a part may hold depends on its place, so order 1 takes 31 as the first part where order
    // 2 already cuts 13 to 1. In order 1 the year stops at 2999, and 3000 loses its last digit.
    const Case cases[] = {
        {1, "", false, ""},
        {1, "3", true, "3"},
        {1, "31", true, "31"},
        {1, "32", false, "3"},
        {1, "311", false, "31"},
        {1, "3a", false, "3"},
        {1, "/", false, "/"},            // the user goes on typing
        {1, "1/", false, "1/"},
        {1, "1//", false, "1//"},
        {1, "1//2", false, "1//2"},
        {1, "1/12", true, "1/12"},
        {1, "1/13", false, "1/1"},
        {1, "1/123", false, "1/12"},
        {1, "1/0/", false, "1/0/"},
        {1, "1/00/", false, "1/00/"},
        {1, "1/00/2013", false, "1/0/2013"},
        {1, "1/2/3/", false, "1/2/3"},
        {1, "1/2/2999", true, "1/2/2999"},
        {1, "1/2/3000", false, "1/2/300"},
        {1, "1/2/20131", false, "1/2/2013"},
        {1, "1.2-2013", true, "1.2-2013"},
        {1, "1:2\\2013", true, "1:2\\2013"},
        {1, "31/12/2013 ", false, "31/12/2013"},
        {2, "12", true, "12"},
        {2, "13", false, "1"},
        {2, "12/31/2013", true, "12/31/2013"},
        {2, "12/32", false, "12/3"},
        {3, "2013", true, "2013"},
        {3, "201355", true, "201355"},
        {3, "2013/12/31", true, "2013/12/31"},
        {3, "2013/13", true, "2013/13"},
        {3, "2013/32", false, "2013/3"},
        {3, "2013/12/32", true, "2013/12/32"},
        {0, "12", true, "12"},
        {0, "123", false, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << " '" << c.text << "'");
        UseDateStyle(c.order, "/");
        // A text that none of the cases expects, so a filter that left its output unset would
        // fail, also for accepted input.
        QString cleaned = QStringLiteral("untouched");
        EXPECT_EQ(ValidateDateText(QString::fromLatin1(c.text), cleaned), c.ok);
        EXPECT_EQ(cleaned, QString::fromLatin1(c.cleaned));
    }
}

}  // namespace
