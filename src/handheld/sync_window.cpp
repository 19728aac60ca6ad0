/*
 * Runs the sync window as a sequence of pages whose number is kept in HandheldState().page.
 * SelectPDA shows the choice of device, Page2Navigate the folders or Palm users, and
 * RightArrow_Click then starts the flow for the chosen device and direction. The window, its
 * options dialog and the flows share their choices through the handheld state, and the device and
 * folder choices are also kept in the registry. A running transfer draws its progress through the
 * callbacks of InstallSyncWindowProgress. Positions are held in twips and turned into pixels by
 * Px.
 */
#include "handheld/sync_window.h"

#include "handheld/device_folders.h"
#include "handheld/handheld_state.h"
#include "handheld/phone_browser.h"
#include "handheld/phone_link.h"
#include "handheld/remembered_folders.h"
#include "handheld/sync_options.h"
#include "handheld/transfer_start.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/error_report.h"
#include "foundation/numbers.h"
#include "foundation/picture_files.h"
#include "foundation/registry.h"
#include "foundation/ui_state.h"
#include "language/fonts.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/timer_source.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>

#include <algorithm>

namespace {

// Made by the first SyncWindow call and deleted by ReleaseSyncWindow; null in between, which
// SyncWindowIfMade passes on to its callers.
FrmSync* g_window = nullptr;

constexpr int kOkText = 95;
constexpr int kCancelText = 96;
// The interval at which Timer1_Timer looks at the Palm's state; it also sets the speed of the dot
// in ShowPalmSyncStatus.
constexpr int kPollMs = 100;

// Sizes of the design, in twips.
constexpr int kPictureWidth = 1335;
constexpr int kPictureHeight = 780;
constexpr int kComputerHeight = 975;
constexpr int kLabelWidth = 6000;
constexpr int kSubLabelWidth = 5800;
constexpr int kLineHeight = 285;
constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;
constexpr int kButtonTop = 4080;
constexpr int kCheckTop = 3870;
constexpr int kCheckSize = 255;
constexpr int kLabel6Width = 3600;

// Indexed by the device number, as are kDevicePictures, Image1, Selected and DeviceName; a change
// of order in one must be made in all of them, and it would change the meaning of the stored MyPDA
// number.
const std::array<const char*, 5> kDeviceNames = {"P800/P900", "Pocket PC", "Palm", "Laptop", "Nokia"};
const std::array<const char*, 5> kDevicePictures = {"SyncP800.png", "SyncPocketPC.png", "SyncPalm.png",
                                                    "SyncLaptop.png", "SyncNokia.png"};

bool Rtl()
{
    return FoundationUi().RightToLeftLayout;
}

void SetShown(QWidget* control, bool visible)
{
    // Asks whether the control would show if its parent were shown. A plain isVisible is false for
    // every child of a hidden window, so a control could not be hidden before the window first
    // appears.
    if (control->isVisibleTo(control->parentWidget()) != visible) {
        control->setVisible(visible);
    }
}

// Draws the lines and the dot of the transfer picture over the window.
class TransferOverlay : public QWidget {
public:
    explicit TransferOverlay(FrmSync* window) : QWidget(window), window_(window)
    {
        // The overlay covers the whole window, so clicks must pass through it to the pictures and
        // buttons below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a background of its own the overlay leaves the controls under it visible between
        // the lines.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The lines and the dot are stored in twips, so they are converted at each paint.
        const auto px = [this](QPoint twips) {
            return QPoint(window_->Px(twips.x()), window_->Px(twips.y()));
        };
        p.setPen(QPen(Qt::black, 3));
        for (const SyncLine* line : {&window_->Line1, &window_->Line2, &window_->Line3}) {
            if (line->visible) {
                p.drawLine(px(line->from), px(line->to));
            }
        }
        if (window_->Shape1Visible) {
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(Qt::red);
            const QRect& r = window_->Shape1;
            p.drawEllipse(QRect(px(r.topLeft()), QSize(window_->Px(r.width()), window_->Px(r.height()))));
        }
    }

private:
    FrmSync* window_;
};

// Centred on the owner's frame, kept on the owner's screen.
void CentreOn(QWidget& window, const QWidget& owner)
{
    const QRect frame = owner.frameGeometry();
    QPoint place = frame.center() - QPoint(window.width() / 2, window.height() / 2);
    if (const QScreen* screen = owner.screen()) {
        const QRect area = screen->availableGeometry();
        // The upper limit is kept at or above the left edge, because std::clamp needs ordered
        // bounds and a window wider than the screen would reverse them. QRect::right is left +
        // width - 1, hence the + 1: on an area 1920 wide from 0, a window of 400 may start at 1520
        // at most.
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - window.width())));
        place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - window.height())));
    }
    window.move(place);
}

}  // namespace

// --- the pictures ----------------------------------------------------------

SyncPicture::SyncPicture(const QString& fileName, QWidget* parent) : QWidget(parent), fileName_(fileName) {}

void SyncPicture::paintEvent(QPaintEvent*)
{
    // The file is read again at each paint; one that cannot be read leaves the control blank.
    const QImage image = ReadPictureFile(DataStore().ProgramFolder + QLatin1Char('/') + fileName_);
    if (image.isNull()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fits the picture into the control without distortion: 200 by 100 in a control of 90 by 60
    // becomes 90 by 45, drawn 7 pixels from the top.
    const QSize size = image.size().scaled(this->size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
}

void SyncPicture::mousePressEvent(QMouseEvent* event)
{
    // Clicked is an optional callback; calling an empty std::function would throw, so pictures
    // without one, such as the computer, ignore the click.
    if (event->button() == Qt::LeftButton && Clicked) {
        Clicked();
    }
}

// --- the grid's folder column ------------------------------------------------

void FolderColumnDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class must run first, since it fills the option from the index and would overwrite
    // the alignment set below.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != kFolderColumn || option->direction == Qt::LeftToRight) {
        return;
    }
    // Still on the reading side's start: right aligned, drawn left to right.
    option->direction = Qt::LeftToRight;
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

// --- the options dialog ------------------------------------------------------

FrmSyncOptions::FrmSyncOptions(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sync Options"));
    // Not modal, so the sync window stays usable while the dialog is open; its arrows and its
    // Cancel button therefore hide the dialog themselves.
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ComboSyncType = new QComboBox(this);
    ComboOpText = new QComboBox(this);
    ComboEncodingText = new QComboBox(this);
    ComboBackup = new QComboBox(this);
    LabelSyncType = new QLabel(this);
    LabelOpText = new QLabel(this);
    LabelEncodingText = new QLabel(this);
    LabelBackup = new QLabel(this);
    for (QLabel* label : {LabelSyncType, LabelOpText, LabelEncodingText, LabelBackup}) {
        label->setWordWrap(true);
    }
    ButtonCancel = new QPushButton(this);
    ButtonOK = new QPushButton(this);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOK_Click(); });
    // Only hides the dialog: the lists are copied into the handheld state by ButtonOK_Click alone,
    // so the options stay as they were.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { hide(); });
}

// Lays out and fills the dialog anew at each opening, so that a changed language or reading
// direction takes effect. Filling clears the lists and with them their selections, so the caller
// sets the current indexes afterwards, as OptionsButton_Click does.
void FrmSyncOptions::PrepareForm()
{
    const double twips = Shell().TwipsPerPixel();
    const auto px = [twips](int t) { return qRound(t / twips); };
    setFixedSize(px(6705), px(3420));
    const bool rtl = Rtl();
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    struct Row {
        QLabel* label;
        QComboBox* list;
        int top;
        int labelHeight;
    };
    const Row rows[] = {{LabelSyncType, ComboSyncType, 360, 255},
                        {LabelOpText, ComboOpText, 840, 255},
                        {LabelEncodingText, ComboEncodingText, 1320, 375},
                        {LabelBackup, ComboBackup, 1800, 540}};
    // Right to left swaps the columns: the label moves from 480 to 4560 and the list from 2520 to
    // 480.
    for (const Row& row : rows) {
        // Labels sit 45 twips below their list's top.
        row.label->setGeometry(px(rtl ? 4560 : 480), px(row.top + 45), px(1695), px(row.labelHeight));
        row.label->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        row.label->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        row.list->setGeometry(px(rtl ? 480 : 2520), px(row.top), px(3855), row.list->sizeHint().height());
        row.list->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    }
    if (!rtl) {
        const QString& language = Settings().LanguageName;
        if (language == QLatin1String("Japanese")) {
            SetOptionsFormCharset(128);
        } else if (language == QLatin1String("Polish")) {
            SetOptionsFormCharset(238);
        }
    }
    ButtonCancel->setGeometry(px(2280), px(2760), px(975), px(375));
    ButtonOK->setGeometry(px(3480), px(2760), px(975), px(375));
    ButtonCancel->setText(Language().UITexts[kCancelText]);
    ButtonOK->setText(Language().UITexts[kOkText]);
    LabelSyncType->setText(GetResourceText(61, 398));
    LabelOpText->setText(GetResourceText(10, 96));
    LabelEncodingText->setText(GetResourceText(61, 397));
    LabelBackup->setText(GetResourceText(61, 396));
    for (QComboBox* list : {ComboSyncType, ComboOpText, ComboEncodingText, ComboBackup}) {
        list->clear();
    }
    // The position of an entry is the number that gets stored, so the order of the entries in
    // these lists must not change. The backup list is the exception: its positions 0 and 1 stand
    // for the values 1 and 2.
    for (int n = 0; n <= 3; ++n) {
        ComboSyncType->addItem(GetResourceText(172, n));
    }
    ComboOpText->addItems({GetResourceText(177, 0), GetResourceText(188, 1), GetResourceText(188, 2)});
    ComboEncodingText->addItems({GetResourceText(177, 0), QStringLiteral("ASCII"), QStringLiteral("Unicode")});
    ComboBackup->addItems({GetResourceText(188, 1), GetResourceText(188, 2)});
    if (parentWidget() != nullptr) {
        CentreOn(*this, *parentWidget());
    }
}

void FrmSyncOptions::SetOptionsFormCharset(qint32 charset)
{
    // The number is just kept in OptionsCharset; the look changes through the script font's face.
    // With no face set, the labels keep their fonts.
    OptionsCharset = charset;
    const QString& face = Fonts().ScriptFontName;
    if (face.isEmpty()) {
        return;
    }
    for (QLabel* label : {LabelOpText, LabelEncodingText, LabelBackup}) {
        QFont font = label->font();
        font.setFamilies(PlatformFaceFamilies(face));
        label->setFont(font);
    }
}

// Turns the list positions into the options string, shows its summary in the sync window and has
// the string stored. The state must be set before the store functions run, as they read the string
// from there.
void FrmSyncOptions::ButtonOK_Click()
{
    SyncOptionChoices choices;
    choices.syncType = ComboSyncType->currentIndex();
    choices.opText = ComboOpText->currentIndex();
    choices.eText = ComboEncodingText->currentIndex();
    choices.backup = ComboBackup->currentIndex();
    HandheldStateRecord& s = HandheldState();
    s.SelectedOptionsStr = OptionsFromChoices(choices);
    if (FrmSync* window = SyncWindowIfMade()) {
        window->SelectedOptions->setText(BuildOptions(s.SelectedOptionsStr));
    }
    // A Palm entry goes through StoreSyncDirectoryToReg and may be added as a new one; for the
    // other devices only a folder that is already remembered gets the new options.
    if (s.SelectedDevice == SyncDevice::Palm) {
        StorePalmUserOptions();
    } else {
        StoreDirectoryOptions();
    }
    hide();
}

void StoreDirectoryOptions()
{
    // Nothing was written when the folder is not remembered or its options are the same, so the
    // grid needs no rebuilding.
    if (!StoreRememberedFolderOptions()) {
        return;
    }
    FrmSync& w = SyncWindow();
    // Taken before the rebuilding, which changes the current row.
    const int row = w.UserGrid->currentRow();
    SelectionOfPDADirectory(HandheldState().SelectedDevice, HandheldState().SyncType);
    // Rebuilding selects the first row; a later one is selected again.
    if (row >= 0 && row < w.UserGrid->rowCount()) {
        w.SelectGridRow(row);
    }
}

void StorePalmUserOptions()
{
    FrmSync& w = SyncWindow();
    const int row = w.UserGrid->currentRow();
    // Must come before SelectionOfPalmUser, so that the rebuilt list can show the options just
    // stored.
    StoreSyncDirectoryToReg(true);
    SelectionOfPalmUser();
    // The row count is that of the rebuilt grid; a row that no longer exists is not selected.
    if (row >= 0 && row < w.UserGrid->rowCount()) {
        w.SelectGridRow(row);
    }
}

// --- the sync window ---------------------------------------------------------

FrmSync::FrmSync() : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("Sync status"));
    setFixedSize(Px(kSyncWindowWidth), Px(kSyncWindowHeight));
    setAutoFillBackground(true);
    // Goes over the addresses of the members, so that each new label is stored in its own field;
    // as children of the window they are deleted with it.
    for (QLabel** label : {&Label1, &Label2, &Label2A, &Label3, &Label4, &Label4A, &Label5, &Label5A}) {
        *label = new QLabel(this);
    }
    Place(Label1, 200, 240, kLabelWidth, kLineHeight);
    Place(Label2, 200, 2700, kLabelWidth, kLineHeight);
    Place(Label2A, 400, 3000, kSubLabelWidth, kLineHeight);
    Place(Label3, 200, 3300, kLabelWidth, kLineHeight);
    Place(Label4, 200, 3300, kLabelWidth, kLineHeight);
    Place(Label4A, 400, 3300, kSubLabelWidth, kLineHeight);
    Place(Label5, 200, 3600, kLabelWidth, kLineHeight);
    Place(Label5A, 400, 3600, kSubLabelWidth, kLineHeight);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    for (int i = 0; i < 5; ++i) {
        Image1[std::size_t(i)] = new SyncPicture(QString::fromLatin1(kDevicePictures[std::size_t(i)]), this);
        // The index is captured by value and becomes the device number in Image1_Click.
        Image1[std::size_t(i)]->Clicked = [this, i] { Image1_Click(i); };
        Image1[std::size_t(i)]->setCursor(Qt::PointingHandCursor);
        auto* frame = new QWidget(this);
        // The frame lies on top of the picture once chosen, so it must let clicks through to it.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The name is what the style sheet below selects by, which limits the border to this one
        // frame.
        frame->setObjectName(QStringLiteral("Selected%1").arg(i));
        frame->setStyleSheet(QStringLiteral("#Selected%1 { border: 2px solid rgb(40, 90, 190); background: transparent; }")
                                 .arg(i));
        // Lets a plain QWidget paint the border given by its style sheet.
        frame->setAttribute(Qt::WA_StyledBackground);
        frame->hide();
        Selected[std::size_t(i)] = frame;
        DeviceName[std::size_t(i)] = new QLabel(QString::fromLatin1(kDeviceNames[std::size_t(i)]), this);
        DeviceName[std::size_t(i)]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    Computer = new SyncPicture(QStringLiteral("SyncComputer.png"), this);
    Place(Computer, 4800, 1440, kPictureWidth, kComputerHeight);
    PalmSync = new SyncPicture(QStringLiteral("SyncHotSync.png"), this);
    Place(PalmSync, 2640, 1440, kPictureWidth, kPictureHeight);
    Finish = new SyncPicture(QStringLiteral("SyncFinish.png"), this);
    Place(Finish, 2640, 1440, kPictureWidth, kPictureHeight);

    SelectedDir = new QLineEdit(this);
    LabelDirectory = new QLabel(this);
    ButtonBrowse1 = new QPushButton(this);
    OptionsButton = new QPushButton(this);
    SelectedOptions = new QLineEdit(this);
    // Display only: the text is the readable summary, while the string that counts is
    // SelectedOptionsStr in the handheld state.
    SelectedOptions->setEnabled(false);
    UserGrid = new QTableWidget(this);
    UserGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    UserGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    UserGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UserGrid->verticalHeader()->hide();
    UserGrid->horizontalHeader()->setHighlightSections(false);
    // The view does not take ownership of a delegate, so the grid is given as its parent.
    UserGrid->setItemDelegate(new FolderColumnDelegate(UserGrid));
    DontShowAgain = new QCheckBox(this);
    Label6 = new QLabel(this);
    LeftArrow = new QPushButton(this);
    RightArrow = new QPushButton(this);
    RightArrowText = new QPushButton(this);
    CommandCancel = new QPushButton(this);
    const QString folder = DataStore().ProgramFolder;
    LeftArrow->setIcon(QPixmap::fromImage(ReadPictureFile(folder + QStringLiteral("/ArrowLeft.png"))));
    RightArrow->setIcon(QPixmap::fromImage(ReadPictureFile(folder + QStringLiteral("/ArrowRight.png"))));
    RightArrowText->setIcon(QPixmap::fromImage(ReadPictureFile(folder + QStringLiteral("/SyncFinish.png"))));
    Place(CommandCancel, 240, kButtonTop, kButtonWidth, kButtonHeight);
    Place(LeftArrow, 4080, kButtonTop, kButtonWidth, kButtonHeight);
    Place(RightArrow, 5280, kButtonTop, kButtonWidth, kButtonHeight);
    // Shares its place with RightArrow, so the two are not meant to show together; it starts
    // hidden.
    Place(RightArrowText, 5280, kButtonTop, kButtonWidth, kButtonHeight);
    Place(SelectedDir, kFolderBoxLeft, 600, kFolderBoxWidth, kFolderBoxHeight);
    RightArrowText->hide();
    overlay_ = new TransferOverlay(this);
    overlay_->setGeometry(rect());

    // Raising sets the stacking order: first the frames above the pictures, then the overlay above
    // everything, so that the lines and the dot are not covered.
    for (int i = 0; i < 5; ++i) {
        Selected[std::size_t(i)]->raise();
    }
    overlay_->raise();
    connect(RightArrow, &QPushButton::clicked, this, [this] { RightArrow_Click(); });
    connect(LeftArrow, &QPushButton::clicked, this, [this] { LeftArrow_Click(); });
    connect(RightArrowText, &QPushButton::clicked, this, [this] { RightArrowText_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { CommandCancel_Click(); });
    connect(DontShowAgain, &QCheckBox::clicked, this, [this] { DontShowAgain_Click(); });
    // Copies each change of the box, typed or set by code, into the handheld state, from which the
    // flows and the registry functions take the folder. On page 2 an empty box also blocks the way
    // forward.
    connect(SelectedDir, &QLineEdit::textChanged, this, [this](const QString& text) {
        HandheldState().SelectedDir = text;
        if (HandheldState().page == 2) {
            RightArrow->setEnabled(!text.isEmpty());
        }
    });
    // A grid that is emptied reports row -1, which has nothing to load.
    connect(UserGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0) {
            UserGrid_EnterCell();
        }
    });
    // A click on the row that is already current raises no currentCellChanged; this connection
    // loads it all the same, for example to bring back its folder after the box was edited.
    connect(UserGrid, &QTableWidget::cellClicked, this, [this] { UserGrid_EnterCell(); });
    connect(OptionsButton, &QPushButton::clicked, this, [this] { OptionsButton_Click(); });
    connect(ButtonBrowse1, &QPushButton::clicked, this, [this] { ButtonBrowse1_Click(); });
    Page1Visible(false);
    ShowHideDirSelection(false);
    HideDirButtons();
    // Started last, when the controls its callback works on exist.
    Timer1 = platform::Timers().StartTimer(kPollMs, false, [this] { Timer1_Timer(); });
}

FrmSync::~FrmSync()
{
    // The callback holds this window's pointer, so the timer must not outlive it.
    platform::Timers().StopTimer(Timer1);
}

int FrmSync::Px(int twips) const
{
    // At 15 twips per pixel a picture 1335 wide takes 89 pixels.
    return qRound(twips / Shell().TwipsPerPixel());
}

void FrmSync::Place(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

QRect FrmSync::TwipsRect(const QWidget* control) const
{
    // The reverse of Place. Because pixels are whole numbers, a value that went through both may
    // differ a little from the one of the design.
    const double t = Shell().TwipsPerPixel();
    const QRect r = control->geometry();
    return QRect(qRound(r.x() * t), qRound(r.y() * t), qRound(r.width() * t), qRound(r.height() * t));
}

bool FrmSync::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Runs at each activation, so also when the user comes back from another window, not just
        // at the first showing. The event then goes on to QWidget.
        StartMSymbian();
    }
    return QWidget::event(event);
}

void FrmSync::showEvent(QShowEvent* event)
{
    // A window of its own: without a place the window manager puts it at
    // the screen's edge, away from the program.
    if (!event->spontaneous()) {
        // Without a main window the placing is left to the window manager.
        if (const QWidget* owner = MainWindow()) {
            CentreOn(*this, *owner);
        }
    }
    QWidget::showEvent(event);
}

void FrmSync::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Keeps the overlay as large as the window, so that nothing it draws is cut off.
    overlay_->setGeometry(rect());
}

FrmSyncOptions& FrmSync::Options()
{
    // Made at the first use and owned by this window as its child. Until then options_ is null,
    // which is why the button handlers test it before they hide the dialog.
    if (options_ == nullptr) {
        options_ = new FrmSyncOptions(this);
    }
    return *options_;
}

// --- the pages -----------------------------------------------------------------

void FrmSync::SelectPDA()
{
    // Shows page 1 with the device of the last run selected. Page1Visible has to come before
    // UpdateSelectedImg, because it places the pictures whose geometry the selection frame copies.
    HandheldStateRecord& s = HandheldState();
    const quint8 skipDevice = SafeCByte(GetRegValue(QStringLiteral("RegShowSelectDevice")));
    s.page = 1;
    for (QWidget* control : std::initializer_list<QWidget*>{SelectedDir, SelectedOptions, ButtonBrowse1,
                                                             OptionsButton, LabelDirectory}) {
        control->hide();
    }
    SetDirection();
    s.SelectedDevice = SafeCByte(GetRegValue(QStringLiteral("MyPDA")));
    SyncPage1Title();
    CommandCancel->setText(Language().UITexts[kCancelText]);
    CommandCancel->setEnabled(true);
    Page1Visible(true);
    RightArrow->setEnabled(true);
    DontShowAgain->show();
    Label6->show();
    // The number is used as an index into arrays of five, so a stored 5 or more is replaced by
    // P800. In that case the check box is hidden until a click on a picture confirms a device.
    if (s.SelectedDevice < 5) {
        UpdateSelectedImg();
    } else {
        s.SelectedDevice = SyncDevice::P800;
        DontShowAgain->hide();
        Label6->hide();
    }
    DontShowAgain->setChecked(skipDevice != 0);
    setLayoutDirection(Rtl() ? Qt::RightToLeft : Qt::LeftToRight);
    Label6->setLayoutDirection(Rtl() ? Qt::RightToLeft : Qt::LeftToRight);
    show();
    repaint();
}

void FrmSync::Page2Navigate()
{
    const HandheldStateRecord& s = HandheldState();
    if (s.SelectedDevice == SyncDevice::Palm) {
        SelectionOfPalmUser();
    } else if (s.SelectedDevice < 5) {
        SelectionOfPDADirectory(s.SelectedDevice, s.SyncType);
    }
    // Enabled again here because UpdateSelectedImg turned it off for page 1, which has no page
    // before it.
    LeftArrow->setEnabled(true);
}

// Places the labels for the reading direction and picks the character set of the language. Each
// label keeps its current height on the page and only its left edge and alignment change, so the
// function can run again at every visit to page 1.
void FrmSync::SetDirection()
{
    const int width = kSyncWindowWidth;
    const QString& language = Settings().LanguageName;
    // -1 stands for no change; 0 is a real value, used for three of the languages below, so the
    // test at the end is for 0 or more.
    qint32 charset = -1;
    if (Rtl()) {
        for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) {
            Place(label, width - kLabelWidth - 200, TwipsRect(label).y(), kLabelWidth, kLineHeight);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        for (QLabel* label : {Label2A, Label5A}) {
            Place(label, width - kSubLabelWidth - 400, TwipsRect(label).y(), kSubLabelWidth, kLineHeight);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        // The box ends where the first picture ends: 4800 + 1335 gives 6135, and less its size of
        // 255 it starts at 5880.
        const int imageRight = 4800 + kPictureWidth;
        Place(DontShowAgain, imageRight - kCheckSize, kCheckTop, kCheckSize, kCheckSize);
        Place(Label6, width - 1000 - kLabel6Width, kCheckTop, kLabel6Width, kCheckSize);
        Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label6->setLayoutDirection(Qt::RightToLeft);
        SelectedOptions->setAlignment(Qt::AlignRight);
        SelectedOptions->setLayoutDirection(Qt::RightToLeft);
        if (language == QLatin1String("Hebrew")) {
            charset = 177;
        } else if (language == QLatin1String("Persian") || language == QLatin1String("Arabic")) {
            charset = 178;
        }
    } else {
        for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) {
            Place(label, 200, TwipsRect(label).y(), kLabelWidth, kLineHeight);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        for (QLabel* label : {Label2A, Label5A}) {
            Place(label, 400, TwipsRect(label).y(), kSubLabelWidth, kLineHeight);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        Place(DontShowAgain, 500, kCheckTop, kCheckSize, kCheckSize);
        Place(Label6, 1000, kCheckTop, kLabel6Width, kCheckSize);
        Label6->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Label6->setLayoutDirection(Qt::LeftToRight);
        SelectedOptions->setAlignment(Qt::AlignLeft);
        SelectedOptions->setLayoutDirection(Qt::LeftToRight);
        if (language == QLatin1String("Russian")) {
            charset = 204;
        } else if (language == QLatin1String("Greek")) {
            charset = 161;
        } else if (language == QLatin1String("Japanese")) {
            charset = 128;
        } else if (language == QLatin1String("Polish")) {
            charset = 238;
        } else if (language == QLatin1String("Chinese") || language == QLatin1String("ChineseSim") ||
                   language == QLatin1String("Swedish")) {
            charset = 0;
        }
    }
    if (charset >= 0) {
        SetSyncFormCharset(charset);
    }
}

void FrmSync::SetSyncFormCharset(qint32 charset)
{
    SyncCharset = charset;
    const QString& face = Fonts().ScriptFontName;
    if (face.isEmpty()) {
        return;
    }
    for (QWidget* control : std::initializer_list<QWidget*>{Label1, Label2, Label2A, Label3, Label4, Label4A, Label5,
                                                             Label5A, DontShowAgain, Label6, LabelDirectory,
                                                             CommandCancel, UserGrid}) {
        // Starts from the control's own font and replaces just the families, so that its size and
        // the bold of Label1 remain.
        QFont font = control->font();
        font.setFamilies(PlatformFaceFamilies(face));
        control->setFont(font);
    }
}

void FrmSync::SyncPage1Title()
{
    Label1->setText(StepX(1) + QStringLiteral(": ") + GetResourceText(61, 208));
    Label6->setText(GetResourceText(61, 142));
}

// Hides the controls of the other pages whichever value is given, and shows or hides the five
// devices. With false it therefore clears the window, as the constructor uses it.
void FrmSync::Page1Visible(bool visible)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             RightArrowText, OptionsButton, SelectedOptions, SelectedDir, LabelDirectory, ButtonBrowse1, Finish,
             UserGrid, Label2, Label2A, Label3, Label4, Label5, Label5A, Computer, PalmSync}) {
        SetShown(control, false);
    }
    Line1.visible = Line2.visible = Line3.visible = false;
    SetShown(RightArrow, true);
    SetShown(Label1, visible);
    for (int i = 0; i < 5; ++i) {
        SetShown(Image1[std::size_t(i)], visible);
        SetShown(DeviceName[std::size_t(i)], visible);
        // The first three devices run from right to left in the upper row, at 4800, 2640 and 480;
        // the last two stand in the lower row, at 3720 and 1560.
        const int left = i < 3 ? 4800 - 2160 * i : 10200 - 2160 * i;
        const int top = i < 3 ? 840 : 1920;
        Place(Image1[std::size_t(i)], left, top, kPictureWidth, kPictureHeight);
        // The name reaches 200 twips beyond its picture on both sides, so that it stays centred
        // under it: for the first device it starts at 4600 and is 1735 wide.
        Place(DeviceName[std::size_t(i)], left - 200, top + kPictureHeight + 20, kPictureWidth + 400, 255);
    }
    update();
}

void FrmSync::Page3Visible(bool visible)
{
    SetShown(Label1, visible);
    SetShown(Label2, visible);
    SetShown(Label2A, visible);
    for (QWidget* control : std::initializer_list<QWidget*>{Label3, Label4, Label5, Label5A, DontShowAgain, Label6}) {
        SetShown(control, false);
    }
    for (QWidget* frame : Selected) {
        SetShown(frame, false);
    }
    // The chosen device's picture is shown whatever the argument says, as the transfer line starts
    // from it. SelectedDevice must be below 5 here, since it is used as an index unchecked.
    SetShown(Image1[HandheldState().SelectedDevice], true);
}

void FrmSync::ShowHideDirSelection(bool visible)
{
    // ButtonBrowse1 is not part of this group, so a caller that wants it changed has to do so
    // itself.
    for (QWidget* control : std::initializer_list<QWidget*>{SelectedDir, LabelDirectory, OptionsButton,
                                                             SelectedOptions}) {
        SetShown(control, visible);
    }
}

void FrmSync::HideDirButtons()
{
    SetShown(OptionsButton, false);
    SetShown(ButtonBrowse1, false);
}

void FrmSync::UpdateSelectedImg()
{
    // Page 1 has nothing to go back to.
    LeftArrow->setEnabled(false);
    const quint8 chosen = HandheldState().SelectedDevice;
    for (int i = 0; i < 5; ++i) {
        QLabel* name = DeviceName[std::size_t(i)];
        QFont font = name->font();
        const bool isChosen = i == chosen;
        font.setPointSize(isChosen ? 10 : 8);
        name->setFont(font);
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, isChosen ? QColor(Qt::blue) : QColor(Qt::black));
        name->setPalette(palette);
        QWidget* frame = Selected[std::size_t(i)];
        if (isChosen) {
            // The frame takes the picture's present place, so the pictures must be placed before
            // this runs.
            frame->setGeometry(Image1[std::size_t(i)]->geometry());
            frame->show();
            frame->raise();
        } else {
            frame->hide();
        }
    }
}

// Steps 0 to 4 lead from the device to the target in quarters. With the device at (1000, 1000),
// the target at (5000, 2000) and a dot of 200 by 200, step 2 gives left 1100 + 2 * 3600 / 4 = 2900
// and top 1000 + 500 - 100 = 1400. At step 4 the dot ends 100 short of the target. Multiplying
// before dividing keeps the integer rounding small.
QPoint TransferDotPosition(QPoint device, QPoint target, QSize dot, int step)
{
    const int left = device.x() + 100 + step * ((target.x() - device.x() - 200) - dot.width()) / 4;
    const int top = device.y() + step * (target.y() - device.y()) / 4 - dot.height() / 2;
    return QPoint(left, top);
}

namespace {

// The centre of the chosen device's picture in twips, the unit in which the overlay's shapes are
// stored.
QPoint DevicePoint(const FrmSync& w)
{
    const QRect r = w.TwipsRect(w.Image1[HandheldState().SelectedDevice]);
    return QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2);
}

QPoint TargetPoint(const FrmSync& w)
{
    const QRect r = w.TwipsRect(w.Computer);
    // A fixed point inside the computer's picture, which is 1335 by 975, to the right of and below
    // its centre.
    return QPoint(r.x() + 950, r.y() + 650);
}

}  // namespace

void FrmSync::SetPCLineFilesTransfer()
{
    // The ends are taken from the pictures' present places, so this must be called again when the
    // pictures have moved.
    Line1.from = DevicePoint(*this);
    Line1.to = TargetPoint(*this);
    Line1.visible = true;
    overlay_->update();
}

void FrmSync::MoveTransferDot(int step)
{
    // Moves the dot without changing its size, which the position depends on.
    Shape1.moveTopLeft(TransferDotPosition(DevicePoint(*this), TargetPoint(*this), Shape1.size(), step));
    Shape1Visible = true;
    overlay_->update();
}

void FrmSync::ShowPalmSyncStatus()
{
    HandheldStateRecord& s = HandheldState();
    qint32 status = 0;
    // When the state cannot be had, the picture stays as it was until the next tick.
    if (PalmOfDevice().HsGetSyncStatus(status) != 0) {
        return;
    }
    QWidget* device = Image1[s.SelectedDevice];
    if (status != 0) {
        s.AlreadySync = true;
        Label6->hide();
        DontShowAgain->hide();
        Label1->setText(HebrewDisplayText(GetResourceText(61, 221)));
        SetShown(Computer, true);
        SetShown(device, true);
        SetShown(PalmSync, false);
        SetPCLineFilesTransfer();
        // Counts down from 20 to -4 and starts again, 25 ticks or about two and a half seconds at
        // kPollMs. The values 20, 15, 10, 5 and 0 give the steps 4 to 0, so the dot travels from
        // the computer to the device and moves every fifth tick.
        s.PalmAnimationLoc = qint16(s.PalmAnimationLoc - 1);
        if (s.PalmAnimationLoc < -4) {
            s.PalmAnimationLoc = 20;
        }
        if (s.PalmAnimationLoc % 5 == 0 && s.PalmAnimationLoc >= 0) {
            MoveTransferDot(s.PalmAnimationLoc / 5);
        }
    } else {
        SetShown(Computer, false);
        Shape1Visible = false;
        Line1.visible = false;
        SetShown(device, false);
        // A status of 0 is read in two ways: after a sync was seen running it means finished,
        // before that it means that the user still has to start one.
        if (s.AlreadySync) {
            Label1->setText(HebrewDisplayText(GetResourceText(61, 222)));
            SetShown(Finish, true);
            Label6->hide();
            DontShowAgain->hide();
        } else {
            SetShown(PalmSync, true);
        }
    }
    overlay_->update();
}

// --- the events ------------------------------------------------------------------

void FrmSync::Image1_Click(int device)
{
    HandheldStateRecord& s = HandheldState();
    s.SelectedDevice = quint8(device);
    // Stored at the click, not at the transfer, so that SelectPDA selects this device the next
    // time.
    SetRegValue(QStringLiteral("MyPDA"), QString::number(device));
    Label6->show();
    DontShowAgain->show();
    UpdateSelectedImg();
    // A folder chosen for the former device must not be carried over to the new one.
    SetFolderBox(QString());
}

// Moves on from the present page: page 1 leads to the folder list, page 2 starts the transfer and
// page 3 closes the window. An open options dialog is hidden first, so that its choices cannot be
// confirmed after the step is taken.
void FrmSync::RightArrow_Click()
{
    if (options_ != nullptr && options_->isVisible()) {
        options_->hide();
    }
    HandheldStateRecord& s = HandheldState();
    if (s.page == 1) {
        Page2Navigate();
        return;
    }
    if (s.page == 3) {
        hide();
        return;
    }
    if (s.page != 2) {
        return;
    }
    // The value 2 has a message of its own, so it must be tested before the general check for
    // anything other than 1. Both leave the user on page 2.
    if (s.SelectedDevice == SyncDevice::P800 && s.IsSymbianInstalled == 2) {
        platform::MsgBox(QStringLiteral("Could not connect Symbian phone. ") + SymbianRuntimeNotice(), platform::MbOk,
                         kProgramName);
        return;
    }
    if (s.SelectedDevice == SyncDevice::P800 && s.IsSymbianInstalled != 1) {
        platform::MsgBox(QStringLiteral("Could not initialize the connection with Symbian phone. Try to rerun "
                                        "Coinharbor or to restart your computer."),
                         platform::MbOk, kProgramName);
        return;
    }
    HandheldFlowSeams& flows = HandheldFlows();
    switch (s.SelectedDevice) {
    case SyncDevice::Palm: {
        HideDirButtons();
        // Remembers the entry before the flow starts, so it is kept even if the transfer fails.
        StoreSyncDirectoryToReg(true);
        const int row = UserGrid->currentRow();
        // Column 1 holds the user's name. Without a current row or item the user becomes an empty
        // string.
        const QTableWidgetItem* user = row >= 0 ? UserGrid->item(row, 1) : nullptr;
        s.PalmUser = user != nullptr ? user->text() : QString();
        s.PalmDirectory = s.SelectedDir;
        SetRegValue(QStringLiteral("PalmDefUser"), s.PalmUser);
        s.SyncType == SyncDirection::Send ? flows.ToMyPalm() : flows.FromMyPalm();
        return;
    }
    case SyncDevice::PocketPC:
        HideDirButtons();
        StoreSyncDirectoryToReg(false);
        s.SyncType == SyncDirection::Send ? flows.ToMyWindowsMobile() : flows.FromMyWindowsMobile();
        return;
    case SyncDevice::P800:
    case SyncDevice::Laptop:
    case SyncDevice::Nokia:
        HideDirButtons();
        StoreSyncDirectoryToReg(false);
        // One pair of flows serves these three devices, told apart by the device number that is
        // passed along with the folder.
        if (s.SyncType == SyncDirection::Send) {
            flows.ToNetwork(s.SelectedDevice, s.SelectedDir);
        } else {
            flows.FromNetwork(s.SelectedDevice, s.SelectedDir);
        }
        return;
    default:
        hide();
        return;
    }
}

void FrmSync::LeftArrow_Click()
{
    if (options_ != nullptr && options_->isVisible()) {
        options_->hide();
    }
    switch (HandheldState().page) {
    case 2:
        SelectPDA();
        return;
    case 3:
        // Goes through Page2Navigate, so the list is built anew and shows the folder that the
        // transfer has just put in slot 1.
        Page2Navigate();
        return;
    default:
        return;
    }
}

void FrmSync::RightArrowText_Click()
{
    hide();
}

void FrmSync::CommandCancel_Click()
{
    if (options_ != nullptr && options_->isVisible()) {
        options_->hide();
    }
    if (FrmSymbianBrowse* browser = SymbianBrowserIfMade(); browser != nullptr && browser->isVisible()) {
        browser->hide();
    }
    // Prevents a second click while the cancelling is under way; SelectPDA enables the button
    // again.
    CommandCancel->setEnabled(false);
    HandheldStateRecord& s = HandheldState();
    if (s.page == 3) {
        // The transfer is asked to stop by a flag and is not broken off here. While InReadLoop is
        // set the window also stays open, because the loop is still at work when this click is
        // handled.
        s.AskToCancel = true;
        if (s.InReadLoop) {
            return;
        }
    }
    hide();
}

void FrmSync::DontShowAgain_Click()
{
    const QString value = DontShowAgain->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // One check box serves two pages, and the page number decides which registry value it writes.
    switch (HandheldState().page) {
    case 1:
        SetRegValue(QStringLiteral("RegShowSelectDevice"), value);
        return;
    case 2:
        SetRegValue(QStringLiteral("RegShowSelectDirectory"), value);
        return;
    default:
        return;
    }
}

// Loads the current row into the folder box and the handheld state. Column 0 holds the options
// string, column 2 the folder and column 3, where the grid has one, the readable summary.
void FrmSync::UserGrid_EnterCell()
{
    const int row = UserGrid->currentRow();
    if (row < 0) {
        return;
    }
    const auto text = [this, row](int column) {
        const QTableWidgetItem* item = UserGrid->item(row, column);
        // A cell without an item counts as empty text.
        return item != nullptr ? item->text() : QString();
    };
    SetFolderBox(text(2));
    HandheldState().SelectedOptionsStr = text(0);
    if (UserGrid->columnCount() > 3) {
        SelectedOptions->setText(text(3));
    }
}

void FrmSync::SelectGridRow(int row)
{
    UserGrid->setCurrentCell(row, 0);
    UserGrid->selectRow(row);
    // Called directly because setCurrentCell raises no signal when the cell is already current;
    // loading a row twice gives the same result.
    UserGrid_EnterCell();
}

void FrmSync::SetFolderBox(const QString& folder)
{
    // Set here as well as in the textChanged handler, which does not run when the box already
    // holds this text.
    HandheldState().SelectedDir = folder;
    // Setting an equal text would still move the cursor to the end and drop the selection, a
    // nuisance while the user is typing.
    if (SelectedDir->text() != folder) {
        SelectedDir->setText(folder);
    }
}

void FrmSync::OptionsButton_Click()
{
    FrmSyncOptions& dialog = Options();
    // Must come before the indexes are set, as it refills the lists and so loses their selection.
    dialog.PrepareForm();
    ParseSelectedOptions();
    const HandheldStateRecord& s = HandheldState();
    // The entry of each value is the one at its index (matching by text would
    // fail where texts repeat, as in a language that lacks some of them).
    dialog.ComboSyncType->setCurrentIndex(s.SelectedOptionsSyncType);
    dialog.ComboOpText->setCurrentIndex(s.SelectedOptionsOpText);
    dialog.ComboEncodingText->setCurrentIndex(s.SelectedOptionsEncodeText);
    // The backup value is 1 or 2 after ParseSelectedOptions, so the index is 0 or 1.
    dialog.ComboBackup->setCurrentIndex(s.SelectedOptionsBackup - 1);
    dialog.show();
}

void FrmSync::ButtonBrowse1_Click()
{
    const quint8 device = HandheldState().SelectedDevice;
    // These two devices use the phone browser; the others choose a folder of the computer.
    if (device == SyncDevice::P800 || device == SyncDevice::Nokia) {
        BrowsePhoneFolder();
        return;
    }
    const QString chosen = Shell().ChooseFolder(GetResourceText(61, 10), QString());
    // Brings the sync window back to the front after the folder dialog, unless it has been hidden
    // meanwhile.
    if (isVisible()) {
        activateWindow();
    }
    // An empty answer means that no folder was chosen, and the box keeps its text.
    if (!chosen.isEmpty()) {
        SetFolderBox(chosen);
    }
}

void FrmSync::Timer1_Timer()
{
    const HandheldStateRecord& s = HandheldState();
    // The timer runs as long as the window object exists, hidden or not, so the Palm is asked only
    // on the transfer page.
    if (s.page == kTransferPage && s.SelectedDevice == SyncDevice::Palm) {
        ShowPalmSyncStatus();
    }
}

// --- the one window ------------------------------------------------------------

FrmSync& SyncWindow()
{
    // Builds the window at the first call. g_window is set before the callbacks are installed, so
    // that one of them running from then on finds this window and does not build another.
    if (g_window == nullptr) {
        g_window = new FrmSync;
        InstallSyncWindowProgress();
    }
    return *g_window;
}

FrmSync* SyncWindowIfMade()
{
    return g_window;
}

void ReleaseSyncWindow()
{
    delete g_window;
    // Cleared so that the next SyncWindow call makes a new window instead of using the deleted
    // one.
    g_window = nullptr;
}

// Connects the transfer code to the window through callbacks that call SyncWindow each time and
// hold no pointer. They therefore stay usable after ReleaseSyncWindow, but calling one that needs
// the window then makes a new one.
void InstallSyncWindowProgress()
{
    HandheldProgressSeams& p = HandheldProgress();
    p.PrepareTransferDot = [] { SyncWindow().SetPCLineFilesTransfer(); };
    p.ShowProgressLine = [](const QString& text) { SyncWindow().Label2A->setText(text); };
    p.MoveTransferDot = [](int step) { SyncWindow().MoveTransferDot(step); };
    p.HideTransferDot = [] {
        SyncWindow().Shape1Visible = false;
        SyncWindow().update();
    };
    // Paints at once, unlike update, which waits for the event loop that a running transfer may be
    // holding up.
    p.RepaintWindow = [] { SyncWindow().repaint(); };
    // Lets waiting clicks through during a transfer; this is how CommandCancel_Click can set
    // AskToCancel while a loop is running. Handlers may thus run in the middle of a flow.
    p.RunPendingEvents = [] { QCoreApplication::processEvents(); };
    p.ShowSelectedDir = [] { SyncWindow().SetFolderBox(HandheldState().SelectedDir); };
}
