// The import wizard's run page while a workbook is read: past a second on the
// program's clock it shows the part, how far and a Cancel; Cancel (the
// button, Escape, the close box, closing the window) ends the read with
// nothing stored and the wizard usable; a read under a second shows none of
// it. The program's clock is moved inside the reader's steps, so a small
// padded workbook stands for a long read.
#include "exchange_fixture.h"
#include "import_sources.h"

#include "../../tools/office_fuzz.h"

#include "exchange/exchange_state.h"
#include "exchange/export_run.h"
#include "exchange/import_read_progress.h"

#include "datastore/datastore_state.h"
#include "export/transfer_codes.h"
#include "foundation/clock.h"
#include "shell/shell_state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <limits>
#include <map>

namespace {

using namespace exchange_test;

constexpr qint32 kPersons = 208;
constexpr qint32 kSpreadsheetType = 2;
constexpr int kFieldPage = 7;
constexpr int kRangePage = 16;
constexpr int kRunPage = 8;

class ImportReadProgressTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        now_ = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        SetClockForTest(now_);
        ExportState().ExcelImportRange.clear();
        // Three names in column A, 384 KiB of markup between the first and
        // the rest: the reader reports the sheet a piece at a time.
        const QByteArray padding = (QByteArray("<pad/>") + QByteArray(1018, ' ')).repeated(384);
        QByteArray rows;
        int row = 0;
        for (const char* name : {"Dora", "Emil", "Fritz"}) {
            const QByteArray n = QByteArray::number(++row);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + name + "</t></is></c></row>";
            if (row == 1) {
                rows += padding;
            }
        }
        book_ = TempPath() + QStringLiteral("/people.xlsx");
        ASSERT_TRUE(office_fuzz::WriteZip(book_, office_fuzz::XlsxParts(office_fuzz::Sheet(rows), {})));
        installed_ = ExportServices().ImportReadProgress;
        installedStore_ = ExportServices().ImportStoreProgress;
    }

    void TearDown() override
    {
        ExportServices().ImportReadProgress = installed_;
        ExportServices().ImportStoreProgress = installedStore_;
        ClearClockForTest();
        ExchangeTest::TearDown();
    }

    // Every step of the read moves the clock on by stepMs, then does what
    // the test does there (told how many steps drew the progress so far),
    // then goes to the program's own step.
    void WatchSteps(int stepMs, std::function<void(int drawn)> during = {})
    {
        steps_ = 0;
        drawnSteps_ = 0;
        firstDrawnMs_ = -1;
        runStart_ = now_;
        // Before the step: the clock moved and the test's own doing; after
        // it: whether it drew, and what.
        const auto before = [this, stepMs, during](bool store) {
            now_ = now_.addMSecs(store || readStepMs_ < 0 ? stepMs : readStepMs_);
            SetClockForTest(now_);
            ++steps_;
            if (during) {
                during(drawnSteps_);
            }
        };
        const auto drew = [this](const QString& line) {
            if (ExchangeState().ImportReadShown && ExchangeState().ImportReadDrawn == now_) {
                if (drawnSteps_++ == 0) {
                    firstDrawnMs_ = runStart_.msecsTo(now_);
                }
                shownLine_ = line;
            }
        };
        ExportServices().ImportReadProgress = [this, before, drew](const QString& part, qint64 done,
                                                                   qint64 declared) {
            before(false);
            const bool goOn = installed_(part, done, declared);
            drew(declared < std::numeric_limits<qint64>::max()
                     ? GetResourceText(61, 792).arg(part, Kilobytes(done), Kilobytes(declared))
                     : GetResourceText(61, 793).arg(part, Kilobytes(done)));
            return goOn;
        };
        ExportServices().ImportStoreProgress = [this, before, drew](qint64 done, qint64 total) {
            before(true);
            const bool goOn = installedStore_(done, total);
            drew(GetResourceText(61, 795).arg(done + 1).arg(total));
            return goOn;
        };
    }

    static QString Kilobytes(qint64 bytes) { return QString::number((bytes + 1023) / 1024); }

    // The wizard from the Tools menu to the run page, importing the
    // workbook's column A as persons.
    void RunToRunPage()
    {
        Start(kImportWizardKind);
        Run(ImportOf(book_, kSpreadsheetType));
        Run({Row(kPersons), N(kFieldPage), Row(0), N(kRangePage), N(kRunPage)});
    }

    // The table files' contents, by name: what a run that stores nothing
    // leaves as it was.
    static std::map<QString, QByteArray> TableFiles()
    {
        std::map<QString, QByteArray> files;
        const QDir dir(DataStore().DataFolder);
        for (const QString& name : dir.entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                files[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
            }
        }
        return files;
    }

    static int PersonCount() { return int(RecordsOf<PersonRecord>(int(TableNumber::Persons)).size()); }

    static QStringList Cancelled() { return {GetResourceText(61, 794), GetResourceText(61, 581)}; }

    QString book_;
    QDateTime now_;
    // The clock's step in the reader's asks when it differs from a store's.
    int readStepMs_ = -1;
    platform::OfficeReadProgress installed_;
    std::function<bool(qint64, qint64)> installedStore_;
    QDateTime runStart_;
    int steps_ = 0;
    int drawnSteps_ = 0;
    qint64 firstDrawnMs_ = -1;
    // The progress line the last drawing step showed.
    QString shownLine_;
};

TEST_F(ImportReadProgressTest, ALongReadShowsItsProgressAndCancelStoresNothingThenTheFileIsStoredWhole)
{
    const std::map<QString, QByteArray> before = TableFiles();
    const int persons = PersonCount();
    bool drewProgress = false;
    bool nextIgnored = false;
    bool nestedIgnored = false;
    int cancelStep = 0;
    // 300 ms a step. Once the progress has shown twice Next is pressed and
    // a run started, which must do nothing; at the next step Cancel.
    WatchSteps(300, [&](int drawn) {
        if (drawn == 2 && !drewProgress) {
            drewProgress = Drew(shownLine_);
            EXPECT_TRUE(shownLine_.contains(QStringLiteral("xl/worksheets/data.xml"))) << shownLine_.toStdString();
            SaveWindowPicture(QStringLiteral("import_read_progress.png"));
            const qsizetype runs = RecordedTransferCalls().count(QStringLiteral("RunImport"));
            PressWizardNext(Window());
            nextIgnored = Page() == kRunPage && RecordedTransferCalls().count(QStringLiteral("RunImport")) == runs;
            // A run started some other way (a timer, say) does nothing.
            const int stepsBefore = steps_;
            TransferWizardServices().RunImport();
            nestedIgnored = steps_ == stepsBefore && TransferAnswers().RunResultLines.isEmpty();
        } else if (drawn == 3 && cancelStep == 0) {
            cancelStep = steps_;
            const QRect cancel = ExchangeState().ImportReadCancelButton;
            ASSERT_FALSE(cancel.isEmpty());
            QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {}, cancel.center());
        }
    });
    RunToRunPage();
    EXPECT_EQ(firstDrawnMs_, 1200) << "the first step past a second";
    EXPECT_TRUE(drewProgress);
    EXPECT_TRUE(nextIgnored);
    EXPECT_TRUE(nestedIgnored);
    EXPECT_EQ(drawnSteps_, 3);
    EXPECT_GT(cancelStep, 0);
    EXPECT_EQ(steps_, cancelStep) << "the read asked nothing after Cancel";
    EXPECT_EQ(TransferAnswers().RunResultLines, Cancelled());
    EXPECT_EQ(TableFiles(), before);
    EXPECT_EQ(PersonCount(), persons);
    EXPECT_FALSE(ImportReadWatched());
    EXPECT_FALSE(ExportState().ExcelSourceSheet);
    EXPECT_TRUE(WizardState().BackShown) << "the arrows are back";
    SaveWindowPicture(QStringLiteral("import_read_cancelled.png"));

    // Back, and the run again, its read under a second: no progress, every
    // name stored.
    WatchSteps(0);
    Run({B(kFieldPage), Row(0), N(kRangePage), N(kRunPage)});
    EXPECT_GT(steps_, 10);
    EXPECT_EQ(drawnSteps_, 0);
    const QStringList result = TransferAnswers().RunResultLines;
    ASSERT_GE(result.size(), 3) << result.join(u'\n').toStdString();
    EXPECT_EQ(result[2], TransferCountMessage(3, 83)) << result.join(u'\n').toStdString();
    EXPECT_EQ(PersonCount(), persons + 3);
}

// Escape, the wizard's close box and the main window's closing each cancel
// the read: the window stays, the wizard stays on its run page, nothing is
// stored. At exactly one second the progress does not show yet.
TEST_F(ImportReadProgressTest, EscapeTheCloseBoxAndClosingTheWindowCancelTheReadAndNothingElse)
{
    const int persons = PersonCount();
    struct Case {
        const char* name;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"escape", [this] { QTest::keyClick(Window().DetailedCanvas, Qt::Key_Escape); }},
        {"close box", [this] { PressWizardCloseBox(Window()); }},
        {"window", [this] { EXPECT_FALSE(Window().close()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pressStep = 0;
        WatchSteps(250, [&](int drawn) {
            if (drawn == 1 && pressStep == 0) {
                pressStep = steps_;
                c.press();
            }
        });
        RunToRunPage();
        EXPECT_EQ(firstDrawnMs_, 1250) << "not at 1000 ms";
        EXPECT_EQ(drawnSteps_, 1);
        EXPECT_EQ(steps_, pressStep);
        EXPECT_EQ(TransferAnswers().RunResultLines, Cancelled());
        EXPECT_TRUE(Window().isVisible());
        EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
        EXPECT_EQ(WizardState().Kind, kImportWizardKind);
        EXPECT_EQ(Page(), kRunPage);
        EXPECT_EQ(PersonCount(), persons);
        Finish();
    }
}

// A store that takes longer than a second shows its progress on the same
// page, with the same Cancel, whatever the source: a database table (read
// as it is stored), a workbook's rows (read before), a text file's lines
// (read as they are stored). Cancel refuses the import's group, so nothing
// is stored; the same file run again under a second stores every name.
TEST_F(ImportReadProgressTest, ALongStoreShowsItsProgressAndCancelStoresNothing)
{
    constexpr int kNames = 8;
    // Names of their own for each source: each run adds them all.
    const auto names = [](const QString& name) {
        QList<QStringList> rows;
        for (int i = 0; i < kNames; ++i) {
            rows.append({name + QString::number(i + 1)});
        }
        return rows;
    };
    // Lines of about 2 KiB; the text's progress is asked at the first line
    // from each 16 KiB on: the fourth ask, at 1,200 ms, is the first shown.
    QByteArray lines;
    const QByteArray pad(2040, 'x');
    qint64 nextAsk = 0;
    qint64 fourthAsk = -1;
    for (int i = 0, asks = 0; i < 8 * kNames; ++i) {
        if (lines.size() >= nextAsk) {
            nextAsk = lines.size() + 16 * 1024;
            if (++asks == 4) {
                fourthAsk = lines.size();
            }
        }
        lines += "Name " + QByteArray::number(i + 1) + ' ' + pad + '\n';
    }
    const QString base = TempPath() + QStringLiteral("/people.sqlite");
    const QString book = TempPath() + QStringLiteral("/people.xlsx");
    const QString text = TempPath() + QStringLiteral("/people.txt");
    ASSERT_TRUE(WriteDatabase(base, QStringLiteral("People"), {QStringLiteral("Name")}, names(QStringLiteral("Base "))));
    ASSERT_TRUE(office_fuzz::WriteZip(book, SheetOf(names(QStringLiteral("Book ")))));
    ASSERT_TRUE(office_fuzz::WriteAll(text, lines));
    struct Case {
        const char* name;
        QString file;
        qint32 type;
        std::vector<Step> pages;
        int stored;
        // The progress line as it first shows, at 1,200 ms.
        QString shown;
        // A workbook is read before it is stored: its read takes no time.
        int readStepMs = -1;
    };
    const Case cases[] = {
        {"database", base, 5, {Row(0), N(4), Row(kPersons), N(kFieldPage), Row(0), N(kRunPage)}, kNames,
         GetResourceText(61, 793).arg(QStringLiteral("People"), QStringLiteral("1"))},
        {"workbook", book, kSpreadsheetType,
         {Row(kPersons), N(kFieldPage), Row(0), N(kRangePage), N(kRunPage)}, kNames,
         GetResourceText(61, 795).arg(4).arg(kNames), 0},
        {"text", text, 1, {Row(kPersons), N(kFieldPage), Row(0), N(kRunPage)}, 8 * kNames,
         GetResourceText(61, 792).arg(QStringLiteral("people.txt"), Kilobytes(fourthAsk), Kilobytes(lines.size()))},
    };
    ExportState().AccessSourceTable.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<QString, QByteArray> before = TableFiles();
        const int persons = PersonCount();
        int cancelStep = 0;
        QString shown;
        readStepMs_ = c.readStepMs;
        WatchSteps(300, [&](int drawn) {
            if (drawn == 1 && cancelStep == 0) {
                cancelStep = steps_;
                shown = shownLine_;
                if (std::string(c.name) == "database") {
                    SaveWindowPicture(QStringLiteral("import_store_progress.png"));
                }
                QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                                  ExchangeState().ImportReadCancelButton.center());
            }
        });
        Start(kImportWizardKind);
        Run(ImportOf(c.file, c.type));
        Run(c.pages);
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        EXPECT_EQ(firstDrawnMs_ % 300, 0);
        EXPECT_EQ(steps_, cancelStep) << "nothing asked after Cancel";
        EXPECT_EQ(TransferAnswers().RunResultLines, Cancelled());
        EXPECT_EQ(PersonCount(), persons);
        EXPECT_EQ(TableFiles(), before);
        EXPECT_FALSE(ImportReadWatched());
        EXPECT_TRUE(WizardState().BackShown) << "the arrows are back";
        Finish();

        WatchSteps(0);
        Start(kImportWizardKind);
        Run(ImportOf(c.file, c.type));
        Run(c.pages);
        EXPECT_EQ(drawnSteps_, 0);
        const QStringList result = TransferAnswers().RunResultLines;
        ASSERT_GE(result.size(), 3) << result.join(u'\n').toStdString();
        EXPECT_EQ(result[2], TransferCountMessage(c.stored, 83)) << result.join(u'\n').toStdString();
        EXPECT_EQ(PersonCount(), persons + c.stored);
        Finish();
    }
}

}  // namespace
