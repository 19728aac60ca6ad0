// A text file's dates read in the one order that reads them all: each form
// other programs write read in each order or refused, the survey of a
// file choosing the order or naming the first line an order cannot read,
// the legacy code page of a file told from its letters, and a file that is
// no text told from text in each form the import reads.
#include "export/file_date_order.h"
#include "export/import_encoding.h"

#include "foundation/dates.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Gives a read's result as one comparable string: "none" when the read was refused, otherwise the
// date with month and day padded to two digits, as in 1998-05-01. The flag is tested before the
// date is split, because a refused read has no date worth showing.
QString Shown(bool read, double date)
{
    if (!read) {
        return QStringLiteral("none");
    }
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

QString ReadAs(const QString& text, int order)
{
    double date = 0;
    const bool read = ReadDateInOrder(text, order, date);
    return Shown(read, date);
}

TEST(FileDateOrder, EachFormReadsInTheOrdersThatFitItAndNothingRollsOver)
{
    // One text with the result each of the three orders must give; "none" means the order has to
    // refuse it.
    struct Case {
        const char* text;
        const char* dayFirst;
        const char* monthFirst;
        const char* yearFirst;
    };
    // 10/11/97 fits two orders and gives two different days, 10 November or 11 October, while
    // 9/20/97 fits month-first alone because there is no month 20.
    const Case cases[] = {
        {"10/11/97", "1997-11-10", "1997-10-11", "none"},
        {"9/20/97", "none", "1997-09-20", "none"},
        {"20/9/97", "1997-09-20", "none", "none"},
        // QIF's apostrophe year and blank-padded parts.
        {"1/5'98", "1998-05-01", "1998-01-05", "none"},
        {" 1/ 5/98", "1998-05-01", "1998-01-05", "none"},
        {"12/31' 4", "none", "2004-12-31", "none"},
        {"27.01.2025", "2025-01-27", "none", "none"},
        {"2025-01-27", "none", "none", "2025-01-27"},
        {"2025-01-27T08:30", "none", "none", "2025-01-27"},
        {"1/15/24 10:30", "none", "2024-01-15", "none"},
        {"20250127", "none", "none", "2025-01-27"},
        {"27012025", "2025-01-27", "none", "none"},
        // Never rolled into a later month or year.
        {"31/02/2024", "none", "none", "none"},
        {"13/13/2024", "none", "none", "none"},
        {"29/02/2023", "none", "none", "none"},
        {"29/02/2024", "2024-02-29", "none", "none"},
        {"00/01/2024", "none", "none", "none"},
        {"2024-02-30", "none", "none", "none"},
        // Past the last year, never cut to four digits.
        {"01/01/10000", "none", "none", "none"},
        {"10000-01-01", "none", "none", "none"},
        // Three-digit years are years since 1900, as banks' downloads write them.
        {"03/25/099", "none", "1999-03-25", "none"},
        {"01/05/101", "2001-05-01", "2001-01-05", "none"},
        // Not dates.
        {"Date", "none", "none", "none"},
        {"1/5", "none", "none", "none"},
        {"1/5/98/7", "none", "none", "none"},
        {"27-Jan-2025", "none", "none", "none"},
        {"", "none", "none", "none"},
    };
    // Each text goes through all three orders, so a row checks the refusals as well as the dates
    // that read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(ReadAs(text, kDayFirst), QLatin1String(c.dayFirst));
        EXPECT_EQ(ReadAs(text, kMonthFirst), QLatin1String(c.monthFirst));
        EXPECT_EQ(ReadAs(text, kYearFirst), QLatin1String(c.yearFirst));
    }
}

TEST(FileDateOrder, TheSurveyChoosesTheOneOrderThatReadsEveryDate)
{
    FileDateOrder us;
    us.Add(QStringLiteral("10/11/97"), 3);
    us.Add(QStringLiteral("Date"), 4);  // a title: no date, no misfit
    us.Add(QStringLiteral("9/20/97"), 9);
    EXPECT_EQ(us.DateCount(), 2);
    EXPECT_FALSE(us.Ambiguous());
    // Whatever the country's order: only month-first reads 9/20/97.
    EXPECT_EQ(us.Choose(kDayFirst), kMonthFirst);
    EXPECT_EQ(us.MisfitLine(kDayFirst), 9);
    EXPECT_EQ(us.MisfitText(kDayFirst), QStringLiteral("9/20/97"));
    EXPECT_EQ(us.MisfitLine(kYearFirst), 3);

    // No part before the year passes 12, so day-first and month-first both read every date and the
    // order handed to Choose decides.
    FileDateOrder both;
    both.Add(QStringLiteral("1/5/98"), 1);
    both.Add(QStringLiteral("3/4/98"), 2);
    EXPECT_TRUE(both.Ambiguous());
    EXPECT_EQ(both.Choose(kDayFirst), kDayFirst);
    EXPECT_EQ(both.Choose(kMonthFirst), kMonthFirst);

    // 13/1/98 reads only day-first and 1/13/98 only month-first. No order reads both, so Choose
    // gives 0, and the misfit of each order is the line that needs the other.
    FileDateOrder none;
    none.Add(QStringLiteral("13/1/98"), 5);
    none.Add(QStringLiteral("1/13/98"), 6);
    EXPECT_EQ(none.Choose(kMonthFirst), 0);
    EXPECT_EQ(none.MisfitLine(kMonthFirst), 5);
    EXPECT_EQ(none.MisfitLine(kDayFirst), 6);

    // A form only the import date pattern reads counts for the pattern's
    // order.
    FileDateOrder pattern;
    // Month-first is the preferred order in the next line, yet the survey must answer with the
    // day-first order given here.
    pattern.Add(QStringLiteral("on 27/01/2025 at noon"), 1, kDayFirst, true);
    EXPECT_EQ(pattern.Choose(kMonthFirst), kDayFirst);
}

QByteArray Encoded(const char* codec, const QString& text)
{
    QStringEncoder encoder(codec);
    return encoder.encode(text);
}

TEST(ImportEncoding, TheCodePageOfAFileIsToldFromItsLetters)
{
    // Each sample mixes ASCII line letters with words of its own language, so only the bytes above
    // the ASCII range can tell the code pages apart.
    const QString hebrew = QStringLiteral("Pסופר השכונה\nMקניות שבועיות\nLמזון\n");
    const QString russian = QStringLiteral("PПродукты у дома\nMнедельные покупки\nLЕда\n");
    const QString arabic = QStringLiteral("Pسوق المدينة\nMمشتريات الأسبوع\nLطعام\n");
    const QString french = QStringLiteral("PCafé de la Gare\nMdéjeuner à Genève\nLRepas\n");
    struct Case {
        const char* what;
        QByteArray bytes;
        int interfaceCodePage;
        int expected;
    };
    // The Hebrew and French bytes are tried under two interface code pages and must give the same
    // answer. The plain ASCII row has no telling letters, so there the interface's page 1251 is
    // the answer.
    const Case cases[] = {
        {"Hebrew, English interface", Encoded("windows-1255", hebrew), 1252, 1255},
        {"Hebrew, Hebrew interface", Encoded("windows-1255", hebrew), 1255, 1255},
        {"Russian, English interface", Encoded("windows-1251", russian), 1252, 1251},
        {"Arabic, English interface", Encoded("windows-1256", arabic), 1252, 1256},
        {"French, Hebrew interface", Encoded("windows-1252", french), 1255, 1252},
        {"French, English interface", Encoded("windows-1252", french), 1252, 1252},
        {"ASCII, Russian interface", QByteArray("PShop\nT-1.00\n"), 1251, 1251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An encoder that does not know the code page's name yields no bytes, and a guess from
        // nothing would prove nothing, so the test stops here.
        ASSERT_FALSE(c.bytes.isEmpty());
        EXPECT_EQ(GuessLegacyCodePage(c.bytes, c.interfaceCodePage), c.expected);
    }
}

TEST(ImportEncoding, AFileThatIsNoTextIsToldFromTextInEveryFormTheImportReads)
{
    const QString qif = QStringLiteral("!Type:Bank\nD12/ 3'26\nT-1,250.00\nPCafé de la Gare\n^\n");
    QByteArray picture;
    {
        // The picture is a real PNG written to memory. The enclosing block ends the buffer before
        // its bytes are copied into the cases.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(qRgb(30, 120, 200));
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QByteArray controls("!Type:Bank\n");
    // Each round adds six bytes, three of them control bytes, which makes 60 control bytes in a
    // file of 131.
    for (int i = 0; i < 20; ++i) {
        controls.append("\x01\x02\x03T1\n");
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        bool text;
    };
    // Tab, form feed and a closing 0x1A are control characters too and must not turn a text into a
    // non-text. The byte order mark is part of the encoded string, so it comes out in the byte
    // order of its row.
    const Case cases[] = {
        {"UTF-8", qif.toUtf8(), true},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + qif.toUtf8(), true},
        {"UTF-16 LE with its mark", Encoded("UTF-16LE", QStringLiteral("\uFEFF") + qif), true},
        {"UTF-16 BE with its mark", Encoded("UTF-16BE", QStringLiteral("\uFEFF") + qif), true},
        {"UTF-16 LE without a mark", Encoded("UTF-16LE", qif), true},
        {"Western code page, tabs and an end mark", Encoded("windows-1252", qif + QStringLiteral("\t\f")) + "\x1a", true},
        {"empty", QByteArray(), true},
        {"a picture", picture, false},
        {"control bytes in the lines", controls, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("file.qif"));
        QFile file(path);
        // All cases share one path, so the old content has to go; otherwise the empty case would
        // still hold bytes of the one before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing writes out what is still buffered, so the check by path sees the whole file.
        file.close();
        EXPECT_EQ(LooksLikeText(path), c.text);
    }
    // A file that does not exist is not text, whereas the empty one above is.
    EXPECT_FALSE(LooksLikeText(dir.filePath(QStringLiteral("missing.qif"))));
}

}  // namespace
