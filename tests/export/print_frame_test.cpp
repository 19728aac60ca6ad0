// The printed page frame on the recording printer: the header and its
// pieces, the report table's lines and frame, page breaks, pictures and the
// print settings as the registry gives them.
#include "testenv.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/setting_defaults.h"
#include "export/export_state.h"
#include "export/print_frame.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/registry.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "platform/print/recording_printer.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using platform::PrinterOperation;
using platform::RecordingPrinter;
using Kind = PrinterOperation::Kind;

// Twelve significant digits, so that whole pixels come out bare (1650) and fractions keep their
// places (949.5), the same way RecordingPrinter::Describe writes them; the tests compare its lines
// as strings.
QString N(double value)
{
    return QString::number(value, 'g', 12);
}

QString At(double x, double y)
{
    return QStringLiteral("(%1,%2)").arg(N(x), N(y));
}

// The report functions under test draw on ExportState().Printer, which here is the recorder that
// printer_ also holds. A test changes settings, prints, and then compares the recorded operations,
// as text lines or one by one, with places worked out from the margins and the text height. The
// margins are 7.5% of the page: 2000 x 0.075 = 150 and 1600 x 0.075 = 120.
class PrintFrameTest : public DataFolderTest {
protected:
    // A small page: margins top 120, bottom 1480, left 150, right 1850.
    void SetUp() override
    {
        DataFolderTest::SetUp();
        SetDefaults();
        SetClockForTest(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        UsePrinter(QSize(2000, 1600));
    }
    void TearDown() override
    {
        ClearClockForTest();
        DataFolderTest::TearDown();
    }

    // A new printer has an empty log and starts at page 1, so loops call this before each case.
    // The fixture keeps its own reference because EndPrintJob can take the printer out of the
    // state while its log is still wanted.
    void UsePrinter(QSize area)
    {
        printer_ = std::make_shared<RecordingPrinter>(area);
        ExportState().Printer = printer_;
    }
    RecordingPrinter& Printer() { return *printer_; }
    double H() const { return printer_->TextHeight(); }

    // The x at which PrinterCentredText puts the text.
    double Centred(const QString& text, bool underline = false)
    {
        const ExportStateRecord& s = ExportState();
        // The width is measured with the underline the text will be printed with, and the
        // underline is switched off again so that later measuring is plain. The margins must
        // already be set: a width of 100 between 150 and 1850 gives (1700 - 100) / 2 + 150 = 950.
        printer_->SetFontUnderline(underline);
        const double width = RoundHalfEven(printer_->TextWidth(text));
        printer_->SetFontUnderline(false);
        return (s.PrintMarginRight - s.PrintMarginLeft - width) / 2 + s.PrintMarginLeft;
    }

    // A report of `rows` rows: "Row i" and "i.00" at column 1500.
    void PrintReport(int rows, const PrintedReport& report = SmallReport())
    {
        SetupPrinterPage();
        for (int i = 1; i <= rows; ++i) {
            PrintReportRow(report, {QStringLiteral("Row %1").arg(i), QStringLiteral("%1.00").arg(i)});
        }
        EndReportTable(report);
    }
    // The place 1500 counts from the left margin, so on the small page Balance and the amounts
    // stand at 1650 and the column line, 20 pixels before, at 1630. The -1 entries are columns the
    // report does not have.
    static PrintedReport SmallReport()
    {
        return PrintedReport{QStringLiteral("Accounts"), {1500, -1, -1},
                             {QStringLiteral("Name"), QStringLiteral("Balance")}};
    }

    // Page 0 means all pages. The lines come in the order they were drawn, as Describe writes
    // them.
    QStringList Log(Kind kind, int page = 0) const
    {
        QStringList lines;
        for (const PrinterOperation& op : printer_->Operations()) {
            if (op.kind == kind && (page == 0 || op.page == page)) {
                lines << RecordingPrinter::Describe(op);
            }
        }
        return lines;
    }
    QStringList TextsOnPage(int page) const
    {
        QStringList texts;
        for (const PrinterOperation& op : printer_->Operations()) {
            if (op.kind == Kind::Text && op.page == page) {
                texts << op.text;
            }
        }
        return texts;
    }

    std::shared_ptr<RecordingPrinter> printer_;
};

// Both directions of a half are covered: 300 x 0.075 = 22.5 goes down to 22 and 300 x 0.925 =
// 277.5 goes up to 278, each to the even neighbour.
TEST_F(PrintFrameTest, MarginsAreRoundedHalvesToEven)
{
    struct Case {
        QSize area;
        qint32 top, bottom, left, right;
    };
    // 7016 x 0.075 = 526.2; 4961 x 0.075 = 372.075; 100 x 0.075 = 7.5 -> 8
    // and 100 x 0.925 = 92.5 -> 92; 300 x 0.075 = 22.5 -> 22.
    const Case cases[] = {{QSize(4961, 7016), 526, 6490, 372, 4589}, {QSize(300, 100), 8, 92, 22, 278}};
    for (const Case& c : cases) {
        UsePrinter(c.area);
        Printer().SetCurrentY(3000);
        SetupPrinterPage();
        const ExportStateRecord& s = ExportState();
        EXPECT_EQ((QList<qint32>{s.PrintMarginTop, s.PrintMarginBottom, s.PrintMarginLeft, s.PrintMarginRight}),
                  (QList<qint32>{c.top, c.bottom, c.left, c.right}));
        EXPECT_EQ(Printer().CurrentY(), c.top);
    }
}

TEST_F(PrintFrameTest, DefaultSettingsPrintTheWholeFrameOverThreePages)
{
    PrintReport(25);
    const double h = H();
    const QString date = FormatShortDate(TodaySerial());
    // Four lines stand above the table on page 1: date, page number, title and the blank one. The
    // table's top is kept as a whole number, so the fraction of the text height is rounded away
    // here and again at the first row.
    const qint32 tableTop1 = qint32(RoundHalfEven(120 + 4 * h));
    const qint32 firstRow = qint32(RoundHalfEven(tableTop1 + h));
    const QString grey = QStringLiteral("#c0c0c0");

    // Page 1 in order: date at the left margin, page number, the underlined
    // title, a blank line, the column titles, a row line, the first row.
    const QStringList log = Printer().Log();
    const QStringList head{
        QStringLiteral("text 1 %1 \"%2\"").arg(At(150, 120), date),
        QStringLiteral("text 1 %1 \"1\"").arg(At(Centred(QStringLiteral("1")), 120 + h)),
        QStringLiteral("text 1 %1 \"Accounts\" u").arg(At(Centred(QStringLiteral("Accounts"), true), 120 + 2 * h)),
        QStringLiteral("text 1 %1 \" \"").arg(At(0, 120 + 3 * h)),
        QStringLiteral("text 1 %1 \"Name\"").arg(At(170, tableTop1)),
        QStringLiteral("text 1 %1 \"Balance\"").arg(At(1650, tableTop1)),
        QStringLiteral("line 1 %1-%2 %3").arg(At(150, tableTop1 + h), At(1850, tableTop1 + h), grey),
        QStringLiteral("text 1 %1 \"Row 1\"").arg(At(170, firstRow)),
        QStringLiteral("text 1 %1 \"1.00\"").arg(At(1650, firstRow)),
        QStringLiteral("line 1 %1-%2 %3").arg(At(150, firstRow + h), At(1850, firstRow + h), grey),
    };
    EXPECT_EQ(log.mid(0, head.size()), head);

    ASSERT_EQ(Printer().Page(), 3);
    // Rows are gathered over all pages, so that one lost or printed twice at a page break shows in
    // the comparison after the loop.
    QStringList rows;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QStringList texts = TextsOnPage(page);
        EXPECT_EQ(texts.count(date), page == 1 ? 1 : 0);
        EXPECT_EQ(texts.count(QString::number(page)), 1);
        EXPECT_EQ(texts.count(QStringLiteral("Accounts")), 1);
        EXPECT_EQ(texts.count(QStringLiteral(" ")), 1);
        EXPECT_EQ(texts.count(QStringLiteral("Name")), 1);
        for (const QString& text : texts) {
            if (text.startsWith(QStringLiteral("Row "))) {
                rows << text;
            }
        }
        // One grey row line under the column titles and one between rows:
        // as many as the page has rows.
        const qsizetype pageRows = std::count_if(texts.begin(), texts.end(),
                                                 [](const QString& t) { return t.startsWith(QStringLiteral("Row ")); });
        const QStringList lines = Log(Kind::Line, page);
        // Row lines begin at the left margin and the column line at 1630, which is how the two
        // kinds of grey line are told apart.
        EXPECT_EQ(lines.filter(QStringLiteral("line %1 (150,").arg(page)).size(), pageRows);
        // Each page is closed once: the column line 20 pixels before the
        // column and the black frame, from the table's top down. A page
        // break closes all three column places (the frame each time); the
        // end of the report only the column it has.
        const QStringList boxes = Log(Kind::Box, page);
        ASSERT_EQ(boxes.size(), page < 3 ? 3 : 1);
        EXPECT_EQ(boxes.filter(QStringLiteral("box %1 (150,").arg(page)).size(), boxes.size());
        EXPECT_EQ(boxes.filter(QStringLiteral(" #000000")).size(), boxes.size());
        EXPECT_EQ(lines.filter(QStringLiteral("(1630,")).size(), 1);
    }
    QStringList expectedRows;
    for (int i = 1; i <= 25; ++i) {
        expectedRows << QStringLiteral("Row %1").arg(i);
    }
    EXPECT_EQ(rows, expectedRows);

    // A break closes the page at the y the row check found, before the new page.
    for (int page = 2; page <= 3; ++page) {
        const qsizetype at = log.indexOf(QStringLiteral("page %1").arg(page));
        // The four entries before the new page are the column line and three frames, so the index
        // must leave room for them.
        ASSERT_GT(at, 4);
        EXPECT_TRUE(log[at - 4].startsWith(QStringLiteral("line %1 (1630,").arg(page - 1))) << log[at - 4].toStdString();
        EXPECT_EQ(log.mid(at - 3, 3).filter(QStringLiteral("box %1 (150,").arg(page - 1)).size(), 3);
    }
    // Later pages have no date: the table starts one line higher.
    const qint32 tableTop2 = qint32(RoundHalfEven(120 + 3 * h));
    EXPECT_TRUE(Log(Kind::Text, 2).contains(QStringLiteral("text 2 %1 \"Name\"").arg(At(170, tableTop2))));
    // The last page is closed after its last row, and nothing follows.
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("box 3 (150,%1)-(1850,").arg(tableTop2)));
}

// Each case changes settings from their defaults and gives the header texts expected on the first
// two pages. The blank line belongs to the header: it is printed when at least one other piece is,
// and a page without date, number and title starts with its table.
TEST_F(PrintFrameTest, SettingsShapeTheHeaderAndTheTable)
{
    struct Case {
        const char* name;
        std::function<void(SettingsState&)> set;
        QStringList page1;  // texts of page 1 before the column titles
        QStringList page2;
        bool columnLines;
        bool frame;
    };
    const QString date = FormatShortDate(TodaySerial());
    const QString t = QStringLiteral("Accounts");
    const QString blank = QStringLiteral(" ");
    // Turning the vertical lines off takes the frame away as well, although PrintFrame is left on;
    // turning the frame off leaves the column lines.
    const Case cases[] = {
        {"defaults", [](SettingsState&) {}, {date, "1", t, blank}, {"2", t, blank}, true, true},
        {"vertical lines off, frame on", [](SettingsState& s) { s.PrintVerticalLines = false; },
         {date, "1", t, blank}, {"2", t, blank}, false, false},
        {"frame off", [](SettingsState& s) { s.PrintFrame = false; }, {date, "1", t, blank}, {"2", t, blank}, true,
         false},
        {"date, page number and title off",
         [](SettingsState& s) {
             s.PrintDate = 3;
             s.PrintPageNums = false;
             s.PrintReportTitle = 0;
         },
         {}, {}, true, true},
        {"title on page 1 only", [](SettingsState& s) { s.PrintReportTitle = 2; }, {date, "1", t, blank},
         {"2", blank}, true, true},
        {"title on page 1 only, nothing else",
         [](SettingsState& s) {
             s.PrintReportTitle = 2;
             s.PrintPageNums = false;
         },
         {date, t, blank}, {}, true, true},
        {"date every page", [](SettingsState& s) { s.PrintDate = 1; }, {date, "1", t, blank}, {date, "2", t, blank},
         true, true},
        {"column titles on page 1 only", [](SettingsState& s) { s.PrintFieldsTitles = 2; }, {date, "1", t, blank},
         {"2", t, blank}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Defaults first, or the changes of the case before would still hold; then a new printer,
        // since its log is read from the start.
        SetDefaults();
        c.set(Settings());
        UsePrinter(QSize(2000, 1600));
        PrintReport(25);
        for (int page = 1; page <= 2; ++page) {
            const QStringList texts = TextsOnPage(page);
            const qsizetype titles = texts.indexOf(QStringLiteral("Name"));
            // The pattern is matched against the whole text. A page without column titles has no
            // Name, and its header then ends where the first row begins.
            const qsizetype firstRow = texts.indexOf(QRegularExpression(QStringLiteral("Row .*")));
            EXPECT_EQ(texts.mid(0, titles >= 0 ? titles : firstRow), page == 1 ? c.page1 : c.page2) << page;
            const bool titlesDue = Settings().PrintFieldsTitles == 1 || page == 1;
            EXPECT_EQ(titles >= 0, titlesDue) << page;
        }
        EXPECT_EQ(!Log(Kind::Line).filter(QStringLiteral("(1630,")).isEmpty(), c.columnLines);
        EXPECT_EQ(!Log(Kind::Box).isEmpty(), c.frame);
        if (c.page1.isEmpty()) {
            // No blank line: the table starts at the top margin.
            EXPECT_EQ(ExportState().PrintTableTop, 120);
            EXPECT_EQ(Log(Kind::Text, 1).value(0), QStringLiteral("text 1 (170,120) \"Name\""));
        }
    }
}

TEST_F(PrintFrameTest, DateAlignmentFollowsTheReadingSide)
{
    struct Case {
        qint32 alignment;
        bool rightToLeft;
        enum { Left, Right, Centre } side;
    };
    // Alignment 1 is the side where reading starts and 2 the side where it ends, so right-to-left
    // layout swaps them: 1 puts the text's left end at 150 in one and its right end at 1850 in the
    // other. The other values tried, 0 and 3, centre.
    const Case cases[] = {{1, false, Case::Left},  {2, false, Case::Right}, {3, false, Case::Centre},
                          {1, true, Case::Right},  {2, true, Case::Left},   {0, true, Case::Centre}};
    const QString date = FormatShortDate(TodaySerial());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignment << (c.rightToLeft ? " rtl" : " ltr"));
        Settings().PrintDateAlignment = c.alignment;
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        UsePrinter(QSize(2000, 1600));
        SetupPrinterPage();
        PrinterCheckNewPage(-1, -1, -1);
        ASSERT_TRUE(PrintDateLine(1));
        // The date has to be the first operation, so the page check before it must draw nothing on
        // a fresh page.
        const PrinterOperation& op = Printer().Operations().at(0);
        const double x = c.side == Case::Left    ? 150
                         : c.side == Case::Right ? 1850 - Printer().TextWidth(date)
                                                 : Centred(date);
        EXPECT_EQ(op.text, date);
        EXPECT_DOUBLE_EQ(op.place.x(), x);
        EXPECT_EQ(op.place.y(), 120);
        EXPECT_EQ(op.rightToLeft, c.rightToLeft);
        EXPECT_FALSE(op.underline);
    }
}

TEST_F(PrintFrameTest, RightToLeftColumnLinesAreMirrored)
{
    FoundationUi().RightToLeftLayout = true;
    UsePrinter(QSize(4961, 7016));
    PrintReport(3, PrintedReport{QStringLiteral("T"), {2000, 3000, -1}, {"a", "b", "c"}});
    const QStringList lines = Log(Kind::Line);
    // The right margin is 4589: 4589 - (2000 - 20) and 4589 - (3000 - 20).
    EXPECT_EQ(lines.filter(QStringLiteral("line 1 (2609,")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("line 1 (1609,")).size(), 1);
    // Texts keep their computed places; only the reading order changes.
    const PrinterOperation& title = Printer().Operations().at(4);
    // Operation 4 is the first column title, after the date, page number, title and blank line.
    EXPECT_EQ(title.text, QStringLiteral("a"));
    EXPECT_EQ(title.place.x(), 372 + 20);
    EXPECT_TRUE(title.rightToLeft);
}

// A row is allowed to end below the margin; the break comes only when another row is asked for.
// The test prints the same rows twice, once ending the report there and once with one row more,
// and expects the old page to be closed at the same height both times.
TEST_F(PrintFrameTest, ATableEndingExactlyAtABreak)
{
    // Rows until one ends at or below the bottom margin.
    const PrintedReport report = SmallReport();
    SetupPrinterPage();
    int rows = 0;
    while (Printer().CurrentY() < ExportState().PrintMarginBottom) {
        PrintReportRow(report, {QStringLiteral("Row %1").arg(++rows), QStringLiteral("x")});
    }
    const double end = Printer().CurrentY();
    const qint32 top = ExportState().PrintTableTop;

    // Ended here: the page is closed at the row's end, no new page.
    {
        // The log has one line for each operation so far, so the number of operations is the index
        // of the first new line.
        const auto saved = Printer().Operations().size();
        EndReportTable(report);
        EXPECT_EQ(Printer().Page(), 1);
        const QStringList log = Printer().Log().mid(qsizetype(saved));
        EXPECT_EQ(log, (QStringList{QStringLiteral("line 1 %1-%2 #c0c0c0").arg(At(1630, top), At(1630, end)),
                                    QStringLiteral("box 1 %1-%2 #000000").arg(At(150, top), At(1850, end))}));
    }
    // One more row: the break closes the old page first, then the new page
    // starts with its header.
    UsePrinter(QSize(2000, 1600));
    SetupPrinterPage();
    for (int i = 1; i <= rows + 1; ++i) {
        PrintReportRow(report, {QStringLiteral("Row %1").arg(i), QStringLiteral("x")});
    }
    const QStringList log = Printer().Log();
    const qsizetype at = log.indexOf(QStringLiteral("page 2"));
    ASSERT_GE(at, 4);
    EXPECT_EQ(log[at - 4], QStringLiteral("line 1 %1-%2 #c0c0c0").arg(At(1630, top), At(1630, end)));
    EXPECT_EQ(log.mid(at + 1, 1), QStringList{QStringLiteral("text 2 %1 \"2\"").arg(At(Centred("2"), 120))});
    EXPECT_EQ(TextsOnPage(2).filter(QRegularExpression(QStringLiteral("^Row "))),
              QStringList{QStringLiteral("Row %1").arg(rows + 1)});
}

TEST_F(PrintFrameTest, PrintSettingsComeFromTheRegistry)
{
    struct Case {
        const char* value;
        const char* stored;
        std::function<bool(const RecordingPrinter&)> shows;
    };
    const auto hasFrame = [](const RecordingPrinter& p) { return !p.Log().filter(QStringLiteral("box ")).isEmpty(); };
    const auto hasTitle = [](const RecordingPrinter& p) {
        return !p.Log().filter(QStringLiteral("\"Accounts\" u")).isEmpty();
    };
    const auto hasDate = [](const RecordingPrinter& p) {
        return !p.Log().filter(FormatShortDate(TodaySerial())).isEmpty();
    };
    const auto no = [](auto f) { return [f](const RecordingPrinter& p) { return !f(p); }; };
    // The stored numbers are not the ones the settings hold: a stored PrintReportTitle of 0 still
    // prints the title, while 0 in the settings leaves it out. For the frame 2 is off, and a text
    // that is no number leaves it on. PrintVerticalLines is checked by the frame, which goes with
    // it.
    const Case cases[] = {
        {"PrintFrame", "2", no(hasFrame)},   {"PrintFrame", "1", hasFrame},
        {"PrintFrame", "off", hasFrame},     {"PrintVerticalLines", "2", no(hasFrame)},
        {"PrintReportTitle", "3", no(hasTitle)}, {"PrintReportTitle", "0", hasTitle},
        {"PrintReportTitle", "-2", hasTitle}, {"PrintDate", "7", no(hasDate)},
        {"PrintDate", "0", hasDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + "=" + c.stored);
        SetRegValue(QString::fromLatin1(c.value), QString::fromLatin1(c.stored));
        // ReadDefaults lays the stored values over the defaults, so it comes second; the other way
        // round the defaults would wipe the stored value out again.
        SetDefaults();
        ReadDefaults();
        UsePrinter(QSize(2000, 1600));
        PrintReport(2);
        EXPECT_TRUE(c.shows(Printer()));
        DeleteRegValue(QString::fromLatin1(c.value));
    }
}

// --- pictures ----------------------------------------------------------------

class PrintPictureTest : public PrintFrameTest {
protected:
    QString Picture(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = TempPath() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QStringList Pictures() const { return Log(Kind::Picture); }
};

TEST_F(PrintPictureTest, TopPictureByAlignment)
{
    Settings().PrintImageTop = Picture(QStringLiteral("top.png"), QSize(40, 20));
    struct Case {
        qint32 alignment;
        qint32 x;
    };
    // Left margin 150, right 1850: ending at 1850, centred (1700 - 40) / 2 + 150.
    for (const Case& c : {Case{1, 150}, Case{2, 1810}, Case{5, 980}}) {
        // Here 1 is the left margin, 2 the right one, and another number such as 5 centres the
        // picture.
        Settings().PrintImageTopAlignment = c.alignment;
        UsePrinter(QSize(2000, 1600));
        PrintReport(1);
        EXPECT_EQ(Pictures(), QStringList{QStringLiteral("picture 1 (%1,120) 40x20 of 40x20").arg(c.x)});
        // The header lines follow under the picture.
        EXPECT_EQ(Printer().Operations().at(1).place.y(), 140);
    }
}

TEST_F(PrintPictureTest, BackgroundCentredTiledOrStretchedUnderTheText)
{
    struct Case {
        const char* name;
        QSize size;
        qint32 position;
        QStringList pictures;
    };
    // Centred is (1700 - 100) / 2 + 150 = 950 across and (1360 - 50) / 2 + 120 = 775 down. Tiles
    // are printed whole or not at all: 1700 / 600 and 1360 / 500 both leave room for two, and a
    // picture 1800 wide has no whole tile, so none is printed.
    const Case cases[] = {
        {"centred", QSize(100, 50), 1, {QStringLiteral("picture 1 (950,775) 100x50 of 100x50")}},
        // Area 1700 x 1360: two whole tiles across and two down.
        {"tiled",
         QSize(600, 500),
         2,
         {QStringLiteral("picture 1 (150,120) 600x500 of 600x500"),
          QStringLiteral("picture 1 (750,120) 600x500 of 600x500"),
          QStringLiteral("picture 1 (150,620) 600x500 of 600x500"),
          QStringLiteral("picture 1 (750,620) 600x500 of 600x500")}},
        {"tiled, larger than the area", QSize(1800, 100), 2, {}},
        {"stretched", QSize(30, 30), 0, {QStringLiteral("picture 1 (150,120) 1700x1360 of 30x30")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().PrintBackgroundImage = Picture(QStringLiteral("back.png"), c.size);
        Settings().PrintBackgroundImagePosition = c.position;
        UsePrinter(QSize(2000, 1600));
        PrintReport(1);
        EXPECT_EQ(Pictures(), c.pictures);
        if (!c.pictures.isEmpty()) {
            EXPECT_EQ(Printer().Operations().front().kind, Kind::Picture);
        }
        // A background takes no height, so the first header line after it still stands at the top
        // margin, whereas a top picture pushes the header down.
        EXPECT_EQ(Printer().Operations().at(c.pictures.size()).place.y(), 120);
    }
}

// Bytes of a PNG whose header claims the size, with valid checksums.
QByteArray PngClaiming(quint32 width, quint32 height)
{
    const auto crc32 = [](const QByteArray& data) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : data) {
            crc ^= quint8(byte);
            for (int k = 0; k < 8; ++k) {
                // The mask is all ones when the lowest bit is set and zero when not, so the
                // constant is mixed in only for a set bit, without a branch.
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    // PNG numbers have the high byte first, so 13 becomes 00 00 00 0d on any host.
    const auto be = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // The length of the last five bytes is given because they contain zeros, at which a plain C
    // string would end.
    QByteArray ihdr = QByteArray("IHDR") + be(width) + be(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // The length field counts the data alone, 4 + 4 + 5 = 13 bytes, while the checksum covers the
    // type IHDR as well. With a right checksum a reader gets as far as the claimed size; no
    // picture data follows.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be(13) + ihdr + be(crc32(ihdr));
}

// A report printed without pictures is the measure: with an unusable file in both picture settings
// the log has to be the same line for line, so nothing is drawn, no header line moves, and no
// message appears.
TEST_F(PrintPictureTest, AFileThatIsNoUsablePicturePrintsNothing)
{
    UsePrinter(QSize(2000, 1600));
    PrintReport(2);
    const QStringList plain = Printer().Log();

    const QString good = Picture(QStringLiteral("good.png"), QSize(200, 200));
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    struct Case {
        const char* name;
        QByteArray content;  // empty: no file
    };
    const Case cases[] = {
        {"missing", {}},
        {"not a picture", QByteArray("plain text, not a picture")},
        {"truncated", bytes.left(bytes.size() / 2)},
        {"absurd dimensions", PngClaiming(1000000, 1000000)},
        {"too many pixels", PngClaiming(20000, 20000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TempPath() + QStringLiteral("/bad.png");
        // The file of the case before goes first; the missing case depends on it.
        QFile::remove(path);
        if (!c.content.isEmpty()) {
            // The block closes the file before printing, so its bytes are written out when the
            // report reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        Settings().PrintImageTop = path;
        Settings().PrintBackgroundImage = path;
        UsePrinter(QSize(2000, 1600));
        PrintReport(2);
        EXPECT_EQ(Printer().Log(), plain);
        EXPECT_TRUE(messages_.Texts().isEmpty());
    }
}

TEST_F(PrintFrameTest, APrinterErrorEndsTheJob)
{
    SetupPrinterPage();
    Printer().FailAfter(3);
    PrintReport(25);
    EXPECT_TRUE(Printer().Failed());
    EXPECT_EQ(Printer().Log().last(), QStringLiteral("abandon"));
    // Three operations and the abandon line: the rest of the 25 rows leaves nothing in the log.
    EXPECT_EQ(Printer().Log().size(), 4);
    // EndPrintJob reports the failure and still clears the state, so no later report draws on the
    // failed printer.
    EXPECT_FALSE(EndPrintJob());
    EXPECT_EQ(ExportState().Printer, nullptr);
}

}  // namespace
