/*
 * Leads the user from the File menu through the sync window to the point where a transfer can
 * begin. A menu click stores the direction in the shared handheld state and either opens the
 * device page or, if the registry says to skip it, goes on with the stored device. Page 2 then
 * fills one four-column grid, with remembered folders or with Palm users, and copies the chosen
 * row to the boxes. The last part lays out page 3, draws the connecting animation and makes the
 * transfer objects. SelectedDevice must be set before page 2 or 3 is laid out, since both use it
 * as an index into the window's widgets.
 */
#include "handheld/transfer_start.h"

#include "handheld/device_folders.h"
#include "handheld/handheld_state.h"
#include "handheld/phone_link.h"
#include "handheld/pocket_pc.h"
#include "handheld/remembered_folders.h"
#include "handheld/sync_options.h"
#include "handheld/sync_window.h"

#include "foundation/error_report.h"
#include "foundation/numbers.h"
#include "foundation/registry.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "platform/devices/device_paths.h"
#include "platform/ui/messagebox.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTableWidget>

namespace {

// The single record of flows; HandheldFlows hands it out by reference, so whatever is put in it is
// seen by every later caller.
HandheldFlowSeams g_flows;

// Positions and sizes are in twips, except kResultBufferSize, which counts characters. The grid's
// bottom edge is fixed, so a page that starts it lower gets a shorter grid: 2100 high from top
// 1650, 2670 from top 1080.
constexpr int kGridLeft = 200;
constexpr int kGridWidth = 6230;
constexpr int kGridBottom = 3750;
constexpr int kButtonWidth = 1095;
constexpr int kFolderLabelWidth = 1500;
constexpr int kControlHeight = kFolderBoxHeight;
constexpr int kPalmNameWidth = 960;
constexpr int kPalmOptionsWidth = 960;
constexpr int kResultBufferSize = 200;

bool Rtl()
{
    return FoundationUi().RightToLeftLayout;
}

QString Printable(qint32 section, qint32 number)
{
    return PrintableText(GetResourceText(section, number));
}

// The folder box's left in twips (mirrored right to left).
int FolderBoxLeft()
{
    return Rtl() ? kSyncWindowWidth - kFolderBoxLeft - kFolderBoxWidth : kFolderBoxLeft;
}

// Places a control of the given width 100 twips beside the folder box: on
// the reading side's start (label, Options) or its end (browse).
void PlaceBesideFolderBox(FrmSync& w, QWidget* control, int top, int width, bool before)
{
    const int boxLeft = FolderBoxLeft();
    // The two flags cancel out: a label (before = true) stands left of the box in a left-to-right
    // layout and right of it in a right-to-left one, and the browse button the other way round.
    const bool leftOfBox = before != Rtl();
    const int left = leftOfBox ? boxLeft - 100 - width : boxLeft + kFolderBoxWidth + 100;
    w.Place(control, left, top, width, kControlHeight);
}

// The grid cleared to its header, laid out for the page.
void PrepareGrid(FrmSync& w, int top, const std::array<int, 4>& widths, const QStringList& headers,
                 Qt::Alignment headerAlignment)
{
    QTableWidget* grid = w.UserGrid;
    grid->clearContents();
    grid->setRowCount(0);
    grid->setColumnCount(4);
    grid->setLayoutDirection(Rtl() ? Qt::RightToLeft : Qt::LeftToRight);
    w.Place(grid, kGridLeft, top, kGridWidth, kGridBottom - top);
    grid->setHorizontalHeaderLabels(headers);
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    grid->horizontalHeader()->setFont(bold);
    grid->horizontalHeader()->setDefaultAlignment(headerAlignment | Qt::AlignVCenter);
    grid->horizontalHeader()->setStretchLastSection(false);
    // A width of 0 hides the column, but its cells are still filled and can be read, so a row can
    // carry data the user doesn't see.
    for (int column = 0; column < 4; ++column) {
        grid->setColumnHidden(column, widths[std::size_t(column)] == 0);
        grid->setColumnWidth(column, w.Px(widths[std::size_t(column)]));
    }
}

// The column order is fixed for both pages: 0 the raw options string, 1 the user name, 2 the
// folder, 3 the readable options. Code that reads a row back relies on these numbers. The table
// widget takes ownership of the new items.
void AddGridRow(FrmSync& w, const QString& options, const QString& name, const QString& folder,
                const QString& summary)
{
    QTableWidget* grid = w.UserGrid;
    const int row = grid->rowCount();
    grid->insertRow(row);
    const QString cells[] = {options, name, folder, summary};
    for (int column = 0; column < 4; ++column) {
        grid->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

// A cell without an item reads as empty text, so callers need no null check.
QString GridText(const FrmSync& w, int row, int column)
{
    const QTableWidgetItem* item = w.UserGrid->item(row, column);
    return item != nullptr ? item->text() : QString();
}

// Page 2's common start: the device page gone, the check box for page 2.
void EnterPage2(FrmSync& w, quint8 skipFolder)
{
    HandheldStateRecord& s = HandheldState();
    s.page = 2;
    s.AlreadySync = false;
    // Uses SelectedDevice as an index, so the device must be stored before page 2 is entered.
    w.Selected[s.SelectedDevice]->hide();
    w.Page1Visible(false);
    w.DontShowAgain->show();
    w.DontShowAgain->setChecked(skipFolder != 0);
    w.Label6->show();
    w.Label6->setText(GetResourceText(61, 142));
}

// The raw options string goes into the state, while the box shows only the text BuildOptions makes
// of it. The cursor is put at the start so that a text longer than the box shows its beginning.
void SetOptionsBox(FrmSync& w, const QString& options)
{
    HandheldState().SelectedOptionsStr = options;
    w.SelectedOptions->setText(BuildOptions(options));
    w.SelectedOptions->setCursorPosition(0);
}

}  // namespace

// An empty result means the device has no default folder, and page 2 then adds no default row for
// it.
QString DefaultDeviceFolder(quint8 device)
{
    switch (device) {
    case SyncDevice::P800:
        return kPhoneDefaultFolder;
    case SyncDevice::PocketPC:
        return kPocketPcDefaultFolder;
    default:
        return QString();
    }
}

// --- the File menu ---------------------------------------------------------------

namespace {

// Common path of both menu items. What an earlier run left in the folder and options boxes is
// cleared first, because page 2 fills them again from the registry.
void StartFromMenu(quint8 direction)
{
    FrmSync& w = SyncWindow();
    if (direction == SyncDirection::Receive) {
        w.RightArrowText->hide();
    }
    w.Shape1Visible = false;
    const quint8 skipDevice = SafeCByte(GetRegValue(QStringLiteral("RegShowSelectDevice")));
    const quint8 device = SafeCByte(GetRegValue(QStringLiteral("MyPDA")));
    HandheldStateRecord& s = HandheldState();
    s.SyncType = direction;
    w.SetFolderBox(QString());
    s.SelectedOptionsStr.clear();
    w.SelectedOptions->clear();
    // Despite its name, a nonzero RegShowSelectDevice skips the device page. The stored device
    // must also be below 5; otherwise the user is asked to choose.
    if (skipDevice != 0 && device < 5) {
        StartKnownDeviceTransfer();
    } else {
        w.SelectPDA();
    }
}

}  // namespace

void GetFromPDA_Click()
{
    StartFromMenu(SyncDirection::Receive);
}

void WriteToPDA_Click()
{
    StartFromMenu(SyncDirection::Send);
}

// A menu item that isn't found is passed over. The window is the context object of each
// connection, so the connections end with it.
void ConnectHandheldMenuItems(FrmMain& window)
{
    if (QAction* item = window.MenuItem(QStringLiteral("GetFromPDA"))) {
        QObject::connect(item, &QAction::triggered, &window, [] { GetFromPDA_Click(); });
    }
    if (QAction* item = window.MenuItem(QStringLiteral("WriteToPDA"))) {
        QObject::connect(item, &QAction::triggered, &window, [] { WriteToPDA_Click(); });
    }
}

void StartKnownDeviceTransfer()
{
    FrmSync& w = SyncWindow();
    w.SetDirection();
    // The device page, which names the button, is skipped.
    w.CommandCancel->setText(Language().UITexts[96]);
    HandheldStateRecord& s = HandheldState();
    // Must come before Page2Navigate, as the page 2 code works on the stored device.
    s.SelectedDevice = SafeCByte(GetRegValue(QStringLiteral("MyPDA")));
    const quint8 skipFolder = SafeCByte(GetRegValue(QStringLiteral("RegShowSelectDirectory")));
    w.Page2Navigate();
    // Next is pressed for the user only if page 2 came up with a folder and the skip setting is
    // on; without a folder the page stays open so that one can be chosen. The folder is therefore
    // tested after Page2Navigate.
    if (!s.SelectedDir.isEmpty() && skipFolder != 0) {
        w.RightArrow_Click();
    }
    w.show();
    w.repaint();
}

// --- page 2 ------------------------------------------------------------------------

void SelectionOfPDADirectory(quint8 device, quint8 /*direction*/)
{
    FrmSync& w = SyncWindow();
    const quint8 skipFolder = SafeCByte(GetRegValue(QStringLiteral("RegShowSelectDirectory")));
    w.ButtonBrowse1->hide();
    w.ButtonBrowse1->setText(GetResourceText(61, 10));
    PlaceBesideFolderBox(w, w.ButtonBrowse1, 600, kButtonWidth, false);
    w.Place(w.SelectedDir, FolderBoxLeft(), 600, kFolderBoxWidth, kControlHeight);
    EnterPage2(w, skipFolder);
    const QString defaultFolder = DefaultDeviceFolder(device);
    // The browse button was hidden above, so a device not named here, such as the Pocket PC, gets
    // a typed or listed folder only.
    if (device == SyncDevice::P800 || device == SyncDevice::Laptop || device == SyncDevice::Nokia) {
        w.ButtonBrowse1->show();
    }
    w.Label1->setText(StepX(2) + QStringLiteral(": ") + Printable(61, 336));
    w.Label1->show();
    const Qt::LayoutDirection direction = Rtl() ? Qt::RightToLeft : Qt::LeftToRight;
    w.Label1->setLayoutDirection(direction);
    PlaceBesideFolderBox(w, w.LabelDirectory, 630, kFolderLabelWidth, true);
    PlaceBesideFolderBox(w, w.OptionsButton, 1080, kFolderLabelWidth, true);
    w.Place(w.SelectedOptions, FolderBoxLeft(), 1080, kFolderBoxWidth, kControlHeight);
    w.LabelDirectory->setAlignment((Rtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    w.LabelDirectory->setLayoutDirection(direction);
    w.OptionsButton->setLayoutDirection(direction);
    w.LabelDirectory->setText(Printable(61, 218));
    w.OptionsButton->setText(Printable(0, 15));

    // The summary column fits its bold header.
    QFont bold = w.UserGrid->font();
    bold.setBold(true);
    // The font metrics give pixels while the grid is laid out in twips, hence the factor.
    const int headerWidth = qRound(QFontMetrics(bold).horizontalAdvance(Printable(0, 15)) * Shell().TwipsPerPixel());
    const int summaryWidth = std::max(headerWidth + 100, 500);
    // The folder column takes what the summary leaves, less 100 twips. A header 600 wide gives a
    // summary of 700 and a folder column of 6230 - 700 - 100 = 5430.
    const int folderWidth = std::max(kGridWidth - summaryWidth - 100, 100);
    PrepareGrid(w, 1650, {0, 0, folderWidth, summaryWidth},
                {QString(), QString(), Printable(61, 218), Printable(0, 15)}, Qt::AlignHCenter);

    QStringList folders;
    for (int slot = 1; slot <= kRememberedSlots; ++slot) {
        const QString folder = GetRegValue(SavedDirValueName(device, slot));
        // Empty slots are skipped, so a row number isn't a slot number: with only slots 1 and 3
        // filled, slot 3 is shown in row 1.
        if (folder.isEmpty()) {
            continue;
        }
        const QString options = GetRegValue(SavedOptionsValueName(device, slot));
        AddGridRow(w, options, QString(), folder, BuildOptions(options));
        folders << folder;
    }
    // The default folder is added last, without options, and only while a slot is free and the
    // list doesn't hold it already. The grid thus never exceeds kRememberedSlots rows, and a
    // remembered default keeps its own options.
    if (folders.size() < kRememberedSlots && !defaultFolder.isEmpty() && !folders.contains(defaultFolder)) {
        AddGridRow(w, QString(), QString(), defaultFolder, QString());
    }
    if (w.UserGrid->rowCount() > 0) {
        // Row 0 is copied to the boxes here, so the page starts with a folder and options that
        // match the highlighted row.
        w.SetFolderBox(GridText(w, 0, 2));
        SetOptionsBox(w, GridText(w, 0, 0));
        w.UserGrid->show();
        w.UserGrid->setCurrentCell(0, 0);
        w.UserGrid->selectRow(0);
    } else {
        w.SetFolderBox(QString());
        SetOptionsBox(w, QString());
        w.UserGrid->hide();
    }
    w.ShowHideDirSelection(true);
    // Next needs a folder, so it stays off while the box is empty.
    w.RightArrow->setEnabled(!w.SelectedDir->text().isEmpty());
    w.update();
}

// Builds page 2 for the Palm, where a user is chosen instead of a folder. The folder box, its
// label and the browse button are hidden, and the options controls move up to the folder box's row
// at 600.
void SelectionOfPalmUser()
{
    FrmSync& w = SyncWindow();
    const quint8 skipFolder = SafeCByte(GetRegValue(QStringLiteral("RegShowSelectDirectory")));
    const QString defUser = GetRegValue(QStringLiteral("PalmDefUser"));
    EnterPage2(w, skipFolder);
    w.OptionsButton->setText(Printable(0, 15));
    PlaceBesideFolderBox(w, w.OptionsButton, 600, kFolderLabelWidth, true);
    w.Place(w.SelectedOptions, FolderBoxLeft(), 600, kFolderBoxWidth, kControlHeight);
    w.OptionsButton->setLayoutDirection(Rtl() ? Qt::RightToLeft : Qt::LeftToRight);
    w.OptionsButton->show();
    w.SelectedOptions->show();
    w.SelectedDir->hide();
    w.LabelDirectory->hide();
    w.ButtonBrowse1->hide();
    w.Label1->setText(StepX(3) + QStringLiteral(": ") + Printable(61, 216));
    w.Label1->show();
    // Column 0 is hidden here too. The others take 960 + 4210 + 960 = 6130 of the grid's 6230
    // twips.
    PrepareGrid(w, 1080, {0, kPalmNameWidth, std::max(kGridWidth - 2020, 30), kPalmOptionsWidth},
                {QString(), Printable(61, 217), Printable(61, 218), Printable(0, 15)}, Qt::AlignLeft);

    platform::PalmDesktop& palm = PalmOfDevice();
    const qint32 users = palm.PltGetUserCount();
    int selected = -1;
    for (qint32 index = 0; index < users; ++index) {
        // The Palm calls write into a buffer supplied by the caller, so each string is filled to
        // its full length beforehand and the result is cut at the first zero character.
        QString nameBuffer(kResultBufferSize, QLatin1Char(' '));
        palm.PltGetUser(index, nameBuffer, kResultBufferSize);
        const QString name = platform::TextToFirstZero(nameBuffer);
        QString folderBuffer(kResultBufferSize, QLatin1Char(' '));
        palm.PltGetUserDirectory(name, folderBuffer, kResultBufferSize);
        const QString folder = platform::TextToFirstZero(folderBuffer);
        // Options are remembered by folder, so the user's folder has to be fetched before them.
        const QString options = RememberedOptionsOf(SyncDevice::Palm, folder);
        AddGridRow(w, options, name, folder, BuildOptions(options));
        if (name == defUser) {
            // The row just added is the last one. If two users bear the default name, the later
            // one is selected.
            selected = w.UserGrid->rowCount() - 1;
        }
    }
    w.UserGrid->show();
    if (selected >= 0) {
        w.SelectGridRow(selected);
    } else {
        w.SetFolderBox(QString());
        SetOptionsBox(w, QString());
    }
    w.RightArrow->setEnabled(true);
    w.update();
}

// --- page 3 and the connection -------------------------------------------------------

void PrepareTransferPage()
{
    FrmSync& w = SyncWindow();
    HandheldStateRecord& s = HandheldState();
    w.ShowHideDirSelection(false);
    w.HideDirButtons();
    w.UserGrid->hide();
    w.Page1Visible(false);
    s.page = kTransferPage;
    for (QLabel* label : {w.Label1, w.Label2, w.Label2A, w.Label3, w.Label4, w.Label5, w.Label5A}) {
        label->clear();
    }
    // Only the position changes: the picture's own size is read and passed back. The device and
    // the computer both get top 1440, so they stand in one row.
    w.Place(w.Image1[s.SelectedDevice], 500, 1440, w.TwipsRect(w.Image1[s.SelectedDevice]).width(),
            w.TwipsRect(w.Image1[s.SelectedDevice]).height());
    const QRect computer = w.TwipsRect(w.Computer);
    w.Place(w.Computer, computer.x(), 1440, computer.width(), computer.height());
    w.Computer->show();
    w.Page3Visible(true);
    w.RightArrow->setEnabled(false);
    w.CommandCancel->setEnabled(true);
    s.AskToCancel = false;
}

// Shows page 3, plays the animation and then replaces the caller's pointer with a new, initialized
// Pocket PC transfer, which the caller owns. The call returns only after the whole animation has
// been drawn.
void ConnectPDA(std::unique_ptr<IFileTransfer>& transfer)
{
    FrmSync& w = SyncWindow();
    PrepareTransferPage();
    w.show();
    HandheldProgress().RepaintWindow();
    w.Label1->setText(StepX(2) + QStringLiteral(": ") + Printable(61, 210));
    // Read after PrepareTransferPage, which moves both pictures; earlier values would put the
    // lines in the wrong place.
    const QRect computer = w.TwipsRect(w.Computer);
    const QRect device = w.TwipsRect(w.Image1[HandheldState().SelectedDevice]);
    // All three lines meet 100 twips left of the computer, at half its height. Line2 starts level
    // with the device's top edge and Line3 with its bottom edge, so they frame the area Line1
    // sweeps.
    const QPoint joint(computer.x() - 100, computer.y() + computer.height() / 2);
    const int t = device.y();
    const int h = device.height();
    w.Line1 = {QPoint(1920, w.Line1.from.y()), joint, true};
    w.Line2 = {QPoint(w.Line2.from.x(), t), joint, true};
    w.Line3 = {QPoint(w.Line3.from.x(), t + h), joint, true};
    w.Shape1Visible = false;
    HandheldProgress().RepaintWindow();
    // The start of Line1 sweeps along the device: down, up, down and up,
    // each step drawn at once.
    const auto sweep = [&w](int from, int to) {
        // The sign of the step follows the direction, and the loop test changes with it. A device
        // 480 twips high takes 97 repaints per sweep, 388 for the four sweeps.
        const int step = from < to ? 5 : -5;
        for (int y = from; step > 0 ? y <= to : y >= to; y += step) {
            w.Line1.from.setY(y);
            HandheldProgress().RepaintWindow();
        }
    };
    for (int round = 0; round < 2; ++round) {
        sweep(t, t + h);
        sweep(t + h, t);
    }
    transfer = std::make_unique<clsPPCFileTransfer>();
    transfer->Initialize();
    w.Line1.visible = w.Line2.visible = w.Line3.visible = false;
    w.update();
}

// The result is always true, since an empty registry value is replaced by the default folder. The
// default isn't written back.
bool FindRemotePath(QString& path)
{
    path = GetRegValue(QStringLiteral("RemotePass"));
    if (path.isEmpty()) {
        path = kPocketPcDefaultFolder;
    }
    return true;
}

// True means that a different path was entered and stored. An unchanged answer writes nothing.
// FindRemotePath reads the same registry value.
bool ChangeRemotePath(const QString& currentPath)
{
    const QString answer = Shell().AskText(GetResourceText(61, 335) + QStringLiteral("\r\n") + GetResourceText(61, 336),
                                           GetResourceText(61, 336), currentPath);
    if (answer == currentPath) {
        return false;
    }
    SetRegValue(QStringLiteral("RemotePass"), answer);
    return true;
}

// --- helpers -------------------------------------------------------------------------

QString StepX(int step)
{
    return TextX(Printable(61, 209), step);
}

QString TextX(const QString& text, qint32 n)
{
    return TextXstr(text, QString::number(n));
}

// Deletes the files that match a pattern in one folder, hidden ones included; subfolders are left
// alone. "Backup\Temp\*.x" is split at the last slash into the folder "Backup/Temp" and the name
// pattern "*.x"; a pattern without a slash applies to the current folder.
void SafeKill(const QString& pattern)
{
    QString path = pattern;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : path.left(slash);
    const QString name = path.mid(slash + 1);
    QDir dir(folder);
    // The list of names is complete before the first file is removed, so the deletions don't
    // disturb the loop.
    for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (platform::MatchesDevicePattern(file, name)) {
            QFile::remove(dir.filePath(file));
        }
    }
}

// The caller owns the object and must still initialize it. An unknown kind shows a message and
// gives null, so the result has to be checked before use.
std::unique_ptr<IFileTransfer> NewFileTransfer(int kind)
{
    switch (kind) {
    case FileTransferKind::PocketPC:
        return std::make_unique<clsPPCFileTransfer>();
    case FileTransferKind::Nokia:
        return std::make_unique<clsNokiaFileTransfer>();
    case FileTransferKind::Folder:
        return std::make_unique<clsWin32FileTransfer>();
    default:
        platform::MsgBox(QStringLiteral("Unsupported File Transfer type"), platform::MbOk, kProgramName);
        return nullptr;
    }
}

// --- the flows -------------------------------------------------------------------------

HandheldFlowSeams& HandheldFlows()
{
    return g_flows;
}
