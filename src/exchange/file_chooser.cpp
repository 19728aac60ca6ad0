/*
 * Lists one folder as rows of LS(0) and turns presses on those rows or on the header into a new
 * folder, a new filter or a file path. The current folder and the filter live in the shared
 * transfer answers and exchange state, so the handlers change those and then call ShowFileChooser,
 * which rebuilds the page from them. What a row means is carried by its text: "+" for a path part,
 * "<...>" for a subfolder, ".." for the way up, otherwise a file. The listing and the row handler
 * must therefore agree on indents and marks.
 */
#include "exchange/file_chooser.h"

#include "exchange/exchange_state.h"

#include "datastore/datastore_state.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "platform/runtime/directory_listing.h"
#include "platform/runtime/drives.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_layout.h"

#include <QPlainTextEdit>
#include <QTextOption>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr QChar kSlash = QLatin1Char('/');
// Deeper paths are listed without their parts and without indent.
constexpr int kDeepestListedLevel = 15;
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kBlack = 0;
// Colours hold red in the lowest byte, so red and green together read 0x00FFFF.
constexpr qint32 kYellow = 0x00FFFF;

// The closing "/" lets paths be compared by prefix and joined to a name directly. An empty folder
// becomes "/".
QString WithSlash(const QString& folder)
{
    return folder.endsWith(kSlash) ? folder : folder + kSlash;
}

// A reference into the wizard's answers: assigning to it changes the folder that every later page
// build reads.
QString& Folder()
{
    return TransferAnswers().ChooserFolder;
}

// The folder's "/" counted up to the deepest listed level.
int FolderLevel(const QString& folderText)
{
    return std::min(int(folderText.count(kSlash)), kDeepestListedLevel);
}

// At the deepest level the indent is dropped altogether. FileChooserListClick strips a file row by
// this same length, so both must keep using this function.
QString IndentOf(int level)
{
    return level < kDeepestListedLevel ? QString(level, QLatin1Char(' ')) : QString();
}

bool Hidden(const QString& name)
{
    return name.startsWith(QLatin1Char('.'));
}

int HeaderHeight()
{
    return 2 * FoundationUi().TextHeight + 7;
}

// Shared by the drawing and the press test, so that the visible border is also the border for
// presses. A text height of 16 gives a header of 39, and 19.5 rounds to the even 20.
int HalfHeader()
{
    return RoundHalfEvenToInt(HeaderHeight() / 2.0);
}

bool ExportWizard()
{
    return WizardState().Kind == kExportWizardKind;
}

// What the text box shows once the folder changed: the export's proposed
// file in it, the import's folder.
void ShowFolderInTextBox()
{
    const TransferWizardAnswers& a = TransferAnswers();
    QString text = Folder();
    if (ExportWizard()) {
        text += a.ExportFileBaseName + a.ExportFileExtension;
    }
    QPlainTextEdit& box = *MainWindow()->AFTextboxDetailed;
    box.setPlainText(text);
    box.moveCursor(QTextCursor::End);
}

// The drive and the folders of the path above the listing, from the mount
// root down; a folder the drives do not hold is listed from "/".
void InsertPathParts(platform::ListControl& rows, const QString& folderText, int level)
{
    QString root = MountRootOf(folderText, ChooserDriveRoots());
    if (root.isEmpty()) {
        root = QString(kSlash);
    }
    const QStringList parts = folderText.mid(root.size()).split(kSlash, Qt::SkipEmptyParts);
    std::vector<std::pair<QString, qint32>> entries;
    // The drive is shown without its closing "/", except when the root is "/" itself.
    const QString drive = root.size() > 1 ? root.chopped(1) : root;
    // The number stored with a row is the length of the path up to and including that part. A
    // press cuts the folder to that length, so the shown text need not be parsed.
    entries.emplace_back(QLatin1Char('+') + drive, qint32(root.size()));
    QString path = root;
    for (int i = 0; i < parts.size(); ++i) {
        path += parts[i] + kSlash;
        // Counted back from the folder itself, which gets level - 1. For "/home/docs/" the level
        // is 3, so "home" gets 1 blank and "docs" 2.
        const int indent = std::max(0, level - 1 - int(parts.size() - 1 - i));
        entries.emplace_back(QString(indent, QLatin1Char(' ')) + QLatin1Char('+') + parts[i], qint32(path.size()));
    }
    // Each row goes in at the top, so walking backwards leaves the drive first and the deepest
    // folder last, above the subfolders already listed.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        rows.insertItem(0, it->first, it->second);
    }
}

void ListFolder(bool listFiles)
{
    platform::ListControl& rows = LS(0);
    rows.clear();
    const QString folderText = WithSlash(Folder());
    const int level = FolderLevel(folderText);
    const QString indent = IndentOf(level);
    platform::DirectoryListing listing(folderText, {QStringLiteral("*")});
    if (listFiles) {
        const QString extension = SetChooserExtension().toLower();
        const bool everyFile = extension.isEmpty() || extension == QStringLiteral("*.*");
        for (QString name = listing.FirstFile(); !name.isEmpty(); name = listing.NextFile()) {
            // The extension has no dot and is compared as a plain ending, with case ignored.
            if (Hidden(name) || (!everyFile && !name.toLower().endsWith(extension))) {
                continue;
            }
            AddListItem(rows, indent + QLatin1Char(' ') + name, 0);
        }
    }
    for (QString name = listing.FirstSubfolder(); !name.isEmpty(); name = listing.NextSubfolder()) {
        if (!Hidden(name)) {
            // Inserting at row 0 puts the subfolders above the files added before them, in the
            // reverse of the order walked.
            rows.insertItem(0, indent + QStringLiteral(" <") + name + QLatin1Char('>'), 0);
        }
    }
    if (level < kDeepestListedLevel) {
        InsertPathParts(rows, folderText, level);
    } else {
        rows.insertItem(0, QStringLiteral(".."), 0);
    }
}

// The text box beside the header, as high as the header, its text kept.
void PlaceChooserTextBox()
{
    QPlainTextEdit& box = *MainWindow()->AFTextboxDetailed;
    // Read before the box is shown and placed again, and put back at the end, so a path typed or
    // chosen survives a rebuild of the page.
    const QString text = box.toPlainText();
    const int h = HeaderHeight();
    WizardStateRecord& wz = WizardState();
    wz.FileChooserLeft = 4;
    wz.FileChooserTop = FoundationUi().EditRowHeight + FoundationUi().TextHeight + 4;
    wz.FileChooserRight = wz.FileChooserLeft + h;
    wz.FileChooserBottom = wz.FileChooserTop + h;
    ShowWizardTextBox();
    // The width left beside the square header; a canvas narrower than that gives 0 instead of a
    // negative size.
    box.resize(std::max(0, DetailedCanvasWidth() - 9 - h), h);
    PlaceWizardTextBox();
    // Paths read from left to right even when the interface language does not.
    box.setLayoutDirection(Qt::LeftToRight);
    QTextOption option = box.document()->defaultTextOption();
    option.setAlignment(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    box.document()->setDefaultTextOption(option);
    box.setPlainText(text);
    box.moveCursor(QTextCursor::End);
}

}  // namespace

QString ChooserFilterText(quint8 filter)
{
    static const char* const kTexts[] = {"*.*", "txt", "qif", "xml", "docx", "sqlite", "xlsx", "ofx"};
    return filter < std::size(kTexts) ? QString::fromLatin1(kTexts[filter]) : QString();
}

QString SetChooserExtension()
{
    return ChooserFilterText(ExchangeState().ChooserFilter);
}

QStringList ChooserDriveRoots()
{
    QStringList roots;
    for (QString drive = platform::FirstDrive(); !drive.isEmpty(); drive = platform::NextDrive()) {
        roots.append(WithSlash(drive));
    }
    platform::EndDrives();
    return roots;
}

QString MountRootOf(const QString& folder, const QStringList& roots)
{
    const QString path = WithSlash(folder);
    QString best;
    for (const QString& root : roots) {
        // Both sides end in "/", so "/media/usb2/" is not taken to lie on "/media/usb/". When "/"
        // matches as well, the longer root wins.
        if (path.startsWith(root) && root.size() > best.size()) {
            best = root;
        }
    }
    return best;
}

void ShowFileChooser(bool listFiles)
{
    BeginWizardPage();
    if (Folder().isEmpty()) {
        Folder() = DataStore().ProgramFolder;
    }
    int y = 0;
    const QString text = GetResourceText(61, 70);
    // A text too wide for the canvas is replaced by text 61/10.
    WriteWizardText(y, GetTextWidth(text) < DetailedCanvasWidth() - 4 ? text
                                                                        : ReverseIfRTL(GetResourceText(61, 10)));
    PlaceWizardList(0, 3);
    ListFolder(listFiles);
    // Must come before DrawChooserHeader, which takes its position from the rectangle stored here.
    PlaceChooserTextBox();
    DrawChooserHeader();
    MainWindow()->ShowPopupRows(0);
    ShowWizardList();
    MainWindow()->AFTextboxDetailed->setFocus();
}

void DrawChooserHeader()
{
    OVCanvas& c = *MainWindow()->DetailedCanvas;
    const WizardStateRecord& wz = WizardState();
    const int x0 = wz.FileChooserLeft;
    const int y0 = wz.FileChooserTop;
    const int h = HeaderHeight();
    const int half = HalfHeader();
    c.SetBrushStyle(0);
    c.SetBrushColor(kWhite);
    c.SetPenColor(kBlack);
    c.DrawRoundRectangle(x0, y0, h, half, 4);
    c.DrawRoundRectangle(x0, y0 + half, h, half, 4);
    const QString extension = SetChooserExtension();
    c.DrawText(x0 + RoundHalfEvenToInt((h - GetTextWidth(extension)) / 2.0), y0, extension, true);
    c.SetBrushColor(kYellow);
    const int xc = x0 + half;
    // Centres a triangle 6 high in the lower box, one pixel up: with a half of 20 it starts 26
    // below the header's top.
    const int yt = y0 + half + RoundHalfEvenToInt((half - 6) / 2.0) - 1;
    c.DrawTriangle(xc, yt, xc - 6, yt + 6, xc + 6, yt + 6);
}

void FileChooserClick(int x, int y)
{
    const WizardStateRecord& wz = WizardState();
    if (wz.Kind != kImportWizardKind && wz.Kind != kExportWizardKind) {
        return;
    }
    // Only the height of the press decides between the two boxes.
    if (y < wz.FileChooserTop + HalfHeader()) {
        NextChooserFilter();
    } else {
        NextChooserDrive(x, y, true);
    }
    DrawChooserHeader();
    RefreshDetailedCanvas();
}

void NextChooserFilter()
{
    quint8& filter = ExchangeState().ChooserFilter;
    // Wraps after 7, the last entry of ChooserFilterText's table.
    filter = filter >= 7 ? 0 : quint8(filter + 1);
    ShowFileChooser(true);
}

void NextChooserDrive(int, int, bool listFiles)
{
    const QStringList roots = ChooserDriveRoots();
    if (roots.isEmpty()) {
        return;
    }
    QString current = MountRootOf(Folder(), roots);
    if (current.isEmpty()) {
        current = MountRootOf(DataStore().ProgramFolder, roots);
    }
    const qsizetype at = current.isEmpty() ? 0 : roots.indexOf(current);
    if (at < 0) {
        return;
    }
    // The root after the current one, wrapping at the end: with three drives, index 2 leads to 0.
    // With a single drive this returns to its root.
    Folder() = roots[(at + 1) % roots.size()];
    ShowFolderInTextBox();
    ShowFileChooser(listFiles);
}

void FileChooserListClick(bool showFiles)
{
    DrawChooserHeader();
    RefreshDetailedCanvas();
    const platform::ListControl& rows = LS(0);
    const int row = FindFirstSelectedRow(rows);
    if (row < 0) {
        return;
    }
    const QString shown = rows.text(row);
    const QString text = shown.trimmed();
    if (text.isEmpty()) {
        return;
    }
    QString& folder = Folder();
    const QString folderText = WithSlash(folder);
    if (text.startsWith(QLatin1Char('+'))) {
        const qint32 length = rows.itemData(row);
        if (length > 0) {
            // With "/home/docs/", the row "+home" holds 6 and leaves "/home/".
            folder = folderText.left(length);
        }
    } else if (text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'))) {
        // The name as listed, blanks of its own included.
        const qsizetype open = shown.indexOf(QLatin1Char('<'));
        // Drops the indent and both brackets: "   <docs>" has 9 characters with "<" at 3, so 4 are
        // taken.
        const QString name = shown.mid(open + 1, shown.size() - open - 2);
        folder = (folder.isEmpty() ? folder : folderText) + name + kSlash;
    } else if (text == QStringLiteral("..")) {
        // The closing "/" goes first, then everything after the last one left: "/a/b/" becomes
        // "/a/". At "/" nothing remains to cut and the folder stays.
        const QString rest = folder.isEmpty() ? QString() : folder.chopped(1);
        if (rest.contains(kSlash)) {
            folder = rest.left(rest.lastIndexOf(kSlash) + 1);
        }
    } else {
        // The file entry is the indent, a blank and the name.
        const QString name = shown.mid(IndentOf(FolderLevel(folderText)).size() + 1);
        QPlainTextEdit& box = *MainWindow()->AFTextboxDetailed;
        box.setPlainText(folderText + name);
        box.moveCursor(QTextCursor::End);
        // A file leaves the folder as it is, so the listing is not rebuilt and the row stays
        // selected.
        return;
    }
    ShowFileChooser(showFiles);
    ShowFolderInTextBox();
}
