// The file chooser of the import and export wizards on a folder tree made
// for the test: the listing (drive, path parts, subfolders, files, their
// indents and item data), the filters and their cycle, presses on
// subfolders, path parts and "..", hidden names, a folder that cannot be
// opened, a path deeper than the listing shows, the drive button over
// injected mount roots, and the presses on the header's two boxes.
#include "exchange_fixture.h"
#include "file_permissions.h"

#include <QListWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace exchange_test;

class FileChooserTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        tree_ = TempPath() + QStringLiteral("/tree");
        for (const char* folder : {"sub1", "sub2", ".git", "sub1/inner"}) {
            ASSERT_TRUE(QDir().mkpath(tree_ + QLatin1Char('/') + QLatin1String(folder)));
        }
        for (const char* file : {"b.txt", "A.TXT", "mytxt", "data.qif", "book.xlsx", ".hidden.txt", "sub1/in.txt"}) {
            QFile f(tree_ + QLatin1Char('/') + QLatin1String(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // One mount, the root: the listing starts at "/".
        platform::SetDriveRootsSource([] { return QStringList{QStringLiteral("/")}; });
    }

    // The import's file page on the folder.
    void ImportChooserOn(const QString& folder)
    {
        TransferAnswers().ChooserFolder = folder;
        StartFromMenu(kImportWizardKind);
        Run({Row(2), N(1)});
    }

    // The rows the folder's path lists above its entries: the drive "/"
    // and each folder, one blank further in each.
    static WizardRows PathRows(const QString& folder)
    {
        WizardRows rows{{QStringLiteral("+/"), 1}};
        const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString path = QStringLiteral("/");
        for (int i = 0; i < parts.size(); ++i) {
            path += parts[i] + QLatin1Char('/');
            rows.emplace_back(QString(i + 1, QLatin1Char(' ')) + QLatin1Char('+') + parts[i], qint32(path.size()));
        }
        return rows;
    }

    static QString Indent(const QString& folder)
    {
        const QString text = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        return QString(text.count(QLatin1Char('/')), QLatin1Char(' '));
    }

    // Rows of LS(0) whose trimmed text is the text, pressed.
    void PressText(const QString& text)
    {
        const int row = FindListIndexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        PressWizardListRow(Window(), 0, row);
        Settle();
    }

    void PressHeader(bool upper)
    {
        const WizardStateRecord& wz = WizardState();
        const int x = (wz.FileChooserLeft + wz.FileChooserRight) / 2;
        PressWizardCanvas(Window(), QPoint(x, upper ? wz.FileChooserTop + 2 : wz.FileChooserBottom - 2));
        Settle();
    }

    QString Box() const { return MainWindow()->AFTextboxDetailed->toPlainText(); }

    QString tree_;
};

TEST_F(FileChooserTest, TheListingShowsThePathThenSubfoldersThenFiles)
{
    ImportChooserOn(tree_);
    EXPECT_TRUE(Drew(GetResourceText(61, 70)));
    const QString in = Indent(tree_);
    WizardRows expected = PathRows(tree_);
    // Subfolders above the files, in the reverse of their name order.
    for (const char* folder : {"sub2", "sub1"}) {
        expected.emplace_back(in + QStringLiteral(" <") + QLatin1String(folder) + QLatin1Char('>'), 0);
    }
    for (const char* file : {"A.TXT", "b.txt", "book.xlsx", "data.qif", "mytxt"}) {
        expected.emplace_back(in + QLatin1Char(' ') + QLatin1String(file), 0);
    }
    EXPECT_EQ(RowsOf(0), expected);
    EXPECT_TRUE(Window().LS[0]->isVisible());
    EXPECT_TRUE(Window().AFTextboxDetailed->isVisible());
    EXPECT_TRUE(Window().AFTextboxDetailed->hasFocus());
    SaveWindowPicture(QStringLiteral("exchange_chooser.png"));
}

TEST_F(FileChooserTest, TheHeaderAndTheTextBoxStandWhereThePageSays)
{
    ImportChooserOn(tree_);
    const int h = 2 * FoundationUi().TextHeight + 7;
    const WizardStateRecord& wz = WizardState();
    EXPECT_EQ(wz.FileChooserLeft, 4);
    EXPECT_EQ(wz.FileChooserTop, FoundationUi().EditRowHeight + FoundationUi().TextHeight + 4);
    EXPECT_EQ(wz.FileChooserRight, 4 + h);
    EXPECT_EQ(wz.FileChooserBottom, wz.FileChooserTop + h);
    const QPlainTextEdit& box = *Window().AFTextboxDetailed;
    EXPECT_EQ(box.height(), h);
    EXPECT_EQ(box.width(), DetailedCanvasWidth() - 9 - h);
    EXPECT_EQ(box.x(), DetailedCanvasLeft() + 4 + h);
    // The filter box's text, white boxes, the yellow arrow in the lower one.
    const OVCanvas& c = *Window().DetailedCanvas;
    const int half = int(RoundHalfEven(h / 2.0));
    const int xc = wz.FileChooserLeft + half;
    const int yt = wz.FileChooserTop + half + int(RoundHalfEven((half - 6) / 2.0)) - 1;
    EXPECT_EQ(c.Pixel(xc, yt + 4), 0x00FFFF) << "the arrow";
    EXPECT_EQ(c.Pixel(wz.FileChooserLeft + 2, wz.FileChooserBottom - 3), 0xFFFFFF);
    EXPECT_EQ(c.Pixel(wz.FileChooserLeft + 3, wz.FileChooserTop + half), 0) << "the line between the boxes";
}

TEST_F(FileChooserTest, EachFilterKeepsTheNamesEndingInItsExtension)
{
    ImportChooserOn(tree_);
    const QString in = Indent(tree_) + QLatin1Char(' ');
    const std::vector<std::pair<QString, QStringList>> filters = {
        {QStringLiteral("txt"), {QStringLiteral("A.TXT"), QStringLiteral("b.txt"), QStringLiteral("mytxt")}},
        {QStringLiteral("qif"), {QStringLiteral("data.qif")}},
        {QStringLiteral("xml"), {}},
        {QStringLiteral("docx"), {}},
        {QStringLiteral("sqlite"), {}},
        {QStringLiteral("xlsx"), {QStringLiteral("book.xlsx")}},
        {QStringLiteral("ofx"), {}},
        {QStringLiteral("*.*"),
         {QStringLiteral("A.TXT"), QStringLiteral("b.txt"), QStringLiteral("book.xlsx"), QStringLiteral("data.qif"),
          QStringLiteral("mytxt")}},
    };
    const int pathRows = int(PathRows(tree_).size()) + 2;
    for (const auto& [extension, files] : filters) {
        SCOPED_TRACE(extension.toStdString());
        drawn_.clear();
        PressHeader(true);
        EXPECT_EQ(SetChooserExtension(), extension);
        QStringList shown;
        for (int i = pathRows; i < LS(0).count(); ++i) {
            shown.append(LS(0).text(i).mid(in.size()));
        }
        EXPECT_EQ(shown, files);
        EXPECT_TRUE(Drew(extension)) << "the filter box shows it";
    }
    EXPECT_EQ(ExchangeState().ChooserFilter, 0) << "eight presses come back to every file";
}

TEST_F(FileChooserTest, PressesOnTheListingGoIntoFoldersUpTheirPathAndPickFiles)
{
    ImportChooserOn(tree_);
    PressText(QStringLiteral("<sub1>"));
    EXPECT_EQ(TransferAnswers().ChooserFolder, tree_ + QStringLiteral("/sub1/"));
    EXPECT_EQ(Box(), tree_ + QStringLiteral("/sub1/"));
    EXPECT_GE(FindListIndexOf(QStringLiteral("<inner>")), 0);
    EXPECT_GE(FindListIndexOf(QStringLiteral("in.txt")), 0);
    PressText(QStringLiteral("in.txt"));
    EXPECT_EQ(Box(), tree_ + QStringLiteral("/sub1/in.txt"));
    EXPECT_EQ(ExportState().ExportFormatType, ImportExportFileType::DelimitedText);
    // A path part: its folder, as long as its item data.
    PressText(QStringLiteral("+tree"));
    EXPECT_EQ(TransferAnswers().ChooserFolder, tree_ + QLatin1Char('/'));
    PressText(QStringLiteral("+/"));
    EXPECT_EQ(TransferAnswers().ChooserFolder, QStringLiteral("/"));
    EXPECT_EQ(RowsOf(0).front(), (std::pair<QString, qint32>{QStringLiteral("+/"), 1}));
    Finish();

    // The export's text box proposes its file in the folder reached.
    TransferAnswers().ExportFileBaseName = QStringLiteral("Actions");
    TransferAnswers().ExportFileExtension = QStringLiteral(".txt");
    TransferAnswers().ChooserFolder = tree_;
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6), Row(0), N(7)});
    PressText(QStringLiteral("<sub2>"));
    EXPECT_EQ(Box(), tree_ + QStringLiteral("/sub2/Actions.txt"));
    Run({N(8)});
    EXPECT_EQ(ExportState().ExportFilePath, tree_ + QStringLiteral("/sub2/Actions.txt"));
}

TEST_F(FileChooserTest, AFolderThatCannotBeOpenedShowsItsPathOnly)
{
    const QString locked = tree_ + QStringLiteral("/sub2");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const std::vector<QString> folders = {tree_ + QStringLiteral("/gone"), locked};
    // Root too is refused a folder without permissions.
    const file_permissions::ModesObeyed modes;
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        ImportChooserOn(folder);
        EXPECT_EQ(RowsOf(0), PathRows(folder));
        Finish();
    }
}

TEST_F(FileChooserTest, ADeepPathShowsTheParentRowAndNoIndent)
{
    QString deep = tree_;
    // The folder's text, with its last "/", holds 15 of them.
    while (deep.count(QLatin1Char('/')) < 14) {
        deep += QStringLiteral("/d");
    }
    ASSERT_TRUE(QDir().mkpath(deep + QStringLiteral("/e")));
    QFile f(deep + QStringLiteral("/f.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ImportChooserOn(deep);
    EXPECT_EQ(RowsOf(0), (WizardRows{{QStringLiteral(".."), 0}, {QStringLiteral(" <e>"), 0}, {QStringLiteral(" f.txt"), 0}}));
    PressText(QStringLiteral("f.txt"));
    EXPECT_EQ(Box(), deep + QStringLiteral("/f.txt"));
    PressText(QStringLiteral(".."));
    EXPECT_EQ(TransferAnswers().ChooserFolder, deep.left(deep.lastIndexOf(QLatin1Char('/')) + 1));
    EXPECT_EQ(LS(0).text(0), QStringLiteral("+/")) << "one level up the path shows again";

    // ".." at the root leaves it.
    TransferAnswers().ChooserFolder = QStringLiteral("/");
    LS(0).clear();
    LS(0).addItem(QStringLiteral(".."), 0);
    LS(0).setSelected(0, true);
    FileChooserListClick(true);
    EXPECT_EQ(TransferAnswers().ChooserFolder, QStringLiteral("/"));
}

TEST_F(FileChooserTest, TheDriveButtonStepsThroughTheMountRootsAndWrapsAround)
{
    const QString first = tree_ + QStringLiteral("/sub1");
    const QString second = tree_ + QStringLiteral("/sub2");
    platform::SetDriveRootsSource([first, second] { return QStringList{QStringLiteral("/"), first, second}; });
    ImportChooserOn(second + QStringLiteral("/x"));
    // The folder's drive is the mount that holds it.
    EXPECT_EQ(RowsOf(0).front(), (std::pair<QString, qint32>{QLatin1Char('+') + second, qint32(second.size() + 1)}));
    EXPECT_EQ(LS(0).text(1), QString(Indent(second + QStringLiteral("/x")).size() - 1, QLatin1Char(' ')) +
                                 QStringLiteral("+x"));
    PressHeader(false);
    EXPECT_EQ(TransferAnswers().ChooserFolder, QStringLiteral("/")) << "after the last, the first";
    EXPECT_EQ(Box(), QStringLiteral("/"));
    PressHeader(false);
    EXPECT_EQ(TransferAnswers().ChooserFolder, first + QLatin1Char('/'));
    EXPECT_EQ(Box(), first + QLatin1Char('/'));
    EXPECT_GE(FindListIndexOf(QStringLiteral("<inner>")), 0);
    PressHeader(false);
    EXPECT_EQ(TransferAnswers().ChooserFolder, second + QLatin1Char('/'));
    Finish();

    // A folder on none of the drives: the program folder's drive, else the
    // walk starts after the first.
    platform::SetDriveRootsSource([first, second] { return QStringList{first, second}; });
    ImportChooserOn(tree_);
    PressHeader(false);
    EXPECT_EQ(TransferAnswers().ChooserFolder, second + QLatin1Char('/'));
    Finish();

    // The export's box proposes its file on the new drive.
    platform::SetDriveRootsSource([first, second] { return QStringList{QStringLiteral("/"), first, second}; });
    TransferAnswers().ChooserFolder = first;
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6), Row(0), N(7)});
    PressHeader(false);
    EXPECT_EQ(Box(), second + QStringLiteral("/Actions.txt"));
}

TEST_F(FileChooserTest, TheChooserStartsInTheProgramFolder)
{
    EXPECT_EQ(TransferAnswers().ChooserFolder, DataStore().ProgramFolder);
    EXPECT_EQ(ExchangeState().ChooserFilter, 0);
    StartFromMenu(kImportWizardKind);
    Run({Row(2), N(1)});
    EXPECT_GE(LS(0).count(), 2);
    const QString last = DataStore().ProgramFolder.section(QLatin1Char('/'), -1);
    EXPECT_GE(FindListIndexOf(QLatin1Char('+') + last), 0);
}

}  // namespace
