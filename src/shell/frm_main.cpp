#include "shell/frm_main.h"

#include "shell/popup_rows.h"

#include "language/fonts.h"
#include "language/menu_captions.h"
#include "language/widgets/joined_access_keys.h"
#include "platform/widgets/flex_grid_view.h"
#include "platform/widgets/list_widgets.h"
#include "shell/backup_restore.h"
#include "shell/keyboard_input.h"
#include "shell/pointer_menu_bar.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/window_frame.h"
#include "foundation/ui_state.h"
#include "datastore/settings_state.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <vector>

namespace {

// The menu bar in order: each menu's control name and its items (an empty
// name is a separator line).
struct MenuSpec {
    const char* name;
    std::vector<const char*> items;
};

const std::vector<MenuSpec>& MenuBarSpec()
{
    static const std::vector<MenuSpec> kMenus = {
        {"StartFile", {"FileExit"}},
        {"File",
         {"OpenFolder", "NewFolder", "", "PrintMenu", "Backup", "Restore", "", "GetFromPDA", "WriteToPDA", "",
          "Folder1", "Folder2", "Folder3", "Folder4"}},
        {"View", {"ViewEnhanced"}},
        {"Data", {"Actions", "Payments", "", "Accounts", "Categories", "Persons", "Vendors", "", "ClearFilters",
                  "EraseAll"}},
        {"Tools", {"SwapCreditCard", "InternetSync", "", "Options", "SystemStatus", "Resources", "", "Import",
                   "Export", "UpdateSite"}},
        {"Analyst", {"CategoriesPie", "CategoriesBar", "PersonsPie", "", "ReportByCategories", "BudgetStatus",
                     "Balances", "Forecast"}},
        {"Finance", {"Rates", "StockVals", "IndexVals", "InterestVals", "GoodsVals", "Yields", "CompareYields", "",
                     "MyFavorites"}},
        {"Help", {"ThisScreenHelp", "ContentHelp", "OnLineHelp", "", "OnlineUpgrade", "About", "ExitProg"}},
    };
    return kMenus;
}

// A transparent grip with the west-east sizing pointer; it reports its
// presses, moves and releases with x relative to itself.
class SplitterGrip : public QWidget {
public:
    SplitterGrip(Splitter which, QWidget* parent) : QWidget(parent), which_(which)
    {
        setCursor(Qt::SplitHCursor);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { SplitterMouseDown(which_, qRound(event->position().x())); }
    void mouseMoveEvent(QMouseEvent* event) override { SplitterMouseMove(which_, qRound(event->position().x())); }
    void mouseReleaseEvent(QMouseEvent* event) override { SplitterMouseUp(which_, qRound(event->position().x())); }

private:
    Splitter which_;
};

}  // namespace

FrmMain::FrmMain()
{
    setWindowTitle(QStringLiteral("Coinharbor"));
    setFont(PlatformFont(QStringLiteral("Arial"), 11.25));
    BuildControls();
    BuildMenuBar();
    // A backup or restore copying must see no table change under it; the
    // run comes a second later rather than a whole interval.
    AFTimerSync.SetTimerHandler([this] {
        if (BackupRestore().CopyRunning) {
            AFTimerSync.SetEnabled(false);
            AFTimerSync.SetInterval(1000);
            AFTimerSync.SetEnabled(true);
            return;
        }
        ShellServices().SchedulerRun();
    });
    // The finishing step of internet sync runs once, a second after the
    // window is made, and again only while a scheduler run is busy.
    AFTimer2.SetHandler([] { AFTimer2Tick(); });
    AFTimerSyncFinish.SetHandler([this] {
        AFTimerSyncFinish.SetEnabled(false);
        RunSyncFinishStep();
    });
    // Keys reach the window before the control that has the focus.
    qApp->installEventFilter(this);
}

void FrmMain::RunSyncFinishStep()
{
    // A reply imported under a backup's or a transfer's copy would change a
    // table between its copies; one that arrives during a finish step (a
    // follow-up answered at once) waits for that step to end.
    if (SchedulerBusy || FinishBusy || BackupRestore().CopyRunning) {
        AFTimerSyncFinish.SetEnabled(true);
        return;
    }
    FinishBusy = true;
    ShellServices().FinishRun();
    FinishBusy = false;
}

FrmMain::~FrmMain()
{
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
    for (const auto& item : MenuItems) {
        MenuCaptions().Items.erase(item.first);
    }
    if (MainWindow() == this) {
        SetMainWindow(nullptr);
    }
}

void FrmMain::BuildControls()
{
    Inner = new QWidget(this);
    Inner->setAutoFillBackground(true);
    QPalette white = Inner->palette();
    white.setColor(QPalette::Window, Qt::white);
    Inner->setPalette(white);
    setCentralWidget(Inner);

    ImageStartWizard = new QLabel(Inner);
    ImageStartWizard->setGeometry(0, 38, 364, 305);

    MainCanvas = new OVCanvas(Inner);
    MainCanvas->setObjectName(QStringLiteral("MainCanvas"));
    MainCanvas->setGeometry(0, 38, 364, 305);
    MainCanvas->hide();

    FBCanvas = new OVCanvas(Inner);
    FBCanvas->setObjectName(QStringLiteral("FBCanvas"));
    FBCanvas->setGeometry(0, 0, 364, 38);
    FB2Canvas = new OVCanvas(Inner);
    FB2Canvas->setObjectName(QStringLiteral("FB2Canvas"));
    FB2Canvas->setGeometry(0, 0, 7 * 34, 38);
    FB2Canvas->hide();

    Text1 = new QLineEdit(Inner);
    Text1->setReadOnly(true);
    Text1->setFont(PlatformFont(QStringLiteral("Arial"), 8.25));
    Text1->setFrame(false);
    Text1->hide();

    PicSplitter = new QFrame(Inner);
    PicSplitter->setAutoFillBackground(true);
    QPalette workspace = PicSplitter->palette();
    workspace.setColor(QPalette::Window, workspace.color(QPalette::Dark));
    PicSplitter->setPalette(workspace);
    PicSplitter->hide();
    for (int i = 0; i < 5; ++i) {
        SplitterGrips[std::size_t(i)] = new SplitterGrip(Splitter(i), Inner);
        SplitterGrips[std::size_t(i)]->setGeometry(0, 0, 7, 0);
        SplitterGrips[std::size_t(i)]->hide();
    }

    // No web view: the site page is its address, opened in the user's browser.
    WebBrowserSite = new QLabel(Inner);
    WebBrowserSite->setTextFormat(Qt::RichText);
    WebBrowserSite->setAlignment(Qt::AlignCenter);
    WebBrowserSite->setWordWrap(true);
    connect(WebBrowserSite, &QLabel::linkActivated, this, [](const QString& link) {
        if (Shell().OpenUrl) {
            Shell().OpenUrl(QUrl(link));
        }
    });
    WebBrowserSite->hide();

    for (PaneControls& pane : Panes) {
        pane.GCanvas = new OVCanvas(Inner);
        pane.WinTitleCanvas = new OVCanvas(Inner);
        pane.DataFlexGrid = new platform::FlexGridView(Inner);
        pane.DataFlexGrid->setTwipsPerPixelSource([] { return Shell().TwipsPerPixel ? Shell().TwipsPerPixel() : 15.0; });
        // Row 0 holds the column titles.
        pane.DataFlexGrid->grid().setFixedRows(1);
        pane.DataFlexGrid->grid().setRows(1);
        pane.WebBrowser = new QLabel(Inner);
        // A web pane's address, like the site page's, opens in the user's browser.
        connect(pane.WebBrowser, &QLabel::linkActivated, this, [](const QString& link) {
            if (Shell().OpenUrl) {
                Shell().OpenUrl(QUrl(link));
            }
        });
        pane.DataTreeView = new QTreeWidget(Inner);
        // A tree view: nodes only, no column header.
        pane.DataTreeView->setHeaderHidden(true);
    }
    HidePaneControls();

    DetailedCanvas = new OVCanvas(Inner);
    DetailedCanvas->setObjectName(QStringLiteral("DetailedCanvas"));
    DetailedCanvas->hide();
    AFTextboxDetailed = new QPlainTextEdit(Inner);
    AFTextboxDetailed->setObjectName(QStringLiteral("AFTextboxDetailed"));
    AFTextboxDetailed->hide();
    AFTextBoxDetailedM = new QPlainTextEdit(Inner);
    AFTextBoxDetailedM->setObjectName(QStringLiteral("AFTextBoxDetailedM"));
    AFTextBoxDetailedM->hide();
    AFTextboxDetailedMasked = new QLineEdit(AFTextboxDetailed);
    AFTextboxDetailedMasked->setObjectName(QStringLiteral("AFTextboxDetailedMasked"));
    AFTextboxDetailedMasked->setEchoMode(QLineEdit::Password);
    AFTextboxDetailedMasked->hide();
    InstructionsCanvas = new OVCanvas(Inner);
    InstructionsCanvas->hide();
    for (int n = 0; n < 3; ++n) {
        LS[std::size_t(n)] = new QListWidget(Inner);
        LS[std::size_t(n)]->setUniformItemSizes(true);
        LS[std::size_t(n)]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        LS[std::size_t(n)]->hide();
    }
    CorvaneCombo = new QComboBox(Inner);
    CorvaneCombo->hide();
    AFDatePicker1 = new QCalendarWidget(Inner);
    AFDatePicker1->hide();
    WizardFlexGrid = new platform::FlexGridView(Inner);
    WizardFlexGrid->setObjectName(QStringLiteral("WizardFlexGrid"));
    WizardFlexGrid->setTwipsPerPixelSource([] { return Shell().TwipsPerPixel ? Shell().TwipsPerPixel() : 15.0; });
    WizardFlexGrid->hide();
    StatusLabel = new QLabel(Inner);
    StatusLabel->hide();
    // The popup canvas lies over everything else.
    AboutCanvas = new OVCanvas(Inner);
    AboutCanvas->setObjectName(QStringLiteral("AboutCanvas"));
    AboutCanvas->hide();
    std::vector<OVCanvas*> canvases{MainCanvas, FBCanvas, FB2Canvas, DetailedCanvas, AboutCanvas, InstructionsCanvas};
    for (const PaneControls& pane : Panes) {
        canvases.push_back(pane.GCanvas);
        canvases.push_back(pane.WinTitleCanvas);
    }
    for (OVCanvas* canvas : canvases) {
        canvas->SetBackColor(0xFFFFFF);
        canvas->Cls();
    }
}

void FrmMain::BuildMenuBar()
{
    auto* bar = new PointerMenuBar(this);
    setMenuBar(bar);
    UseJoinedAccessKeys(*bar);
    for (const MenuSpec& spec : MenuBarSpec()) {
        const QString menuName = QString::fromLatin1(spec.name);
        QMenu* menu = bar->addMenu(QString());
        menu->setObjectName(menuName);
        UseJoinedAccessKeys(*menu);
        Menus[menuName] = menu;
        MenuCaptions().Items[menuName] = menu->menuAction();
        for (const char* item : spec.items) {
            if (*item == '\0') {
                menu->addSeparator();
                continue;
            }
            const QString itemName = QString::fromLatin1(item);
            QAction* action = menu->addAction(QString());
            action->setObjectName(itemName);
            MenuItems[itemName] = action;
            MenuCaptions().Items[itemName] = action;
        }
    }
    Menus[QStringLiteral("StartFile")]->setTitle(QStringLiteral("&File"));
    MenuItems[QStringLiteral("FileExit")]->setText(QStringLiteral("&Exit"));
    // Until the stages run only the start menu shows.
    for (const auto& menu : Menus) {
        menu.second->menuAction()->setVisible(menu.first == QLatin1String("StartFile"));
    }
    connect(MenuItems[QStringLiteral("ViewEnhanced")], &QAction::triggered, this, [] { ViewEnhancedClick(); });
}

QAction* FrmMain::MenuItem(const QString& name) const
{
    const auto it = MenuItems.find(name);
    return it == MenuItems.end() ? nullptr : it->second;
}

QAction* FrmMain::MenuAction(const QString& menuName) const
{
    const auto it = Menus.find(menuName);
    return it == Menus.end() ? nullptr : it->second->menuAction();
}

void FrmMain::ShowPopupRows(int n)
{
    QListWidget& widget = *LS[std::size_t(n)];
    platform::ShowInListWidget(popupRows_[std::size_t(n)], widget);
    // The list's height and width are counted in rows of the measured font,
    // with no padding around a row: the widget has to draw them so, or its
    // last rows fall under the edge and a scroll bar covers the texts.
    widget.setFont(FoundationUi().MainWindowFont);
    // A wizard page may have wrapped its rows (ShowWizardList); a popup is
    // as wide as its widest row and never wraps.
    widget.setWordWrap(false);
    widget.setUniformItemSizes(true);
    const int rowHeight = std::max(1, int(LayoutMetrics().ListTextHeight));
    for (int i = 0; i < widget.count(); ++i) {
        widget.item(i)->setSizeHint(QSize(0, rowHeight));
    }
}

void FrmMain::HidePaneControls()
{
    for (PaneControls& pane : Panes) {
        pane.GCanvas->hide();
        pane.WinTitleCanvas->hide();
        pane.DataFlexGrid->hide();
        pane.WebBrowser->hide();
        pane.DataTreeView->hide();
    }
    WebBrowserSite->hide();
}

QSize FrmMain::InnerSize() const
{
    int menuHeight = 0;
    if (const QWidget* bar = menuWidget(); bar != nullptr && !bar->isHidden()) {
        menuHeight = bar->hasHeightForWidth() ? bar->heightForWidth(width()) : bar->sizeHint().height();
    }
    return {width(), std::max(0, height() - menuHeight)};
}

void FrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The first activation runs once the window is on the screen, whether or
    // not the platform ever activates it.
    if (!activationQueued_) {
        activationQueued_ = true;
        QTimer::singleShot(0, this, [] { FrmMainActivate(); });
    }
}

void FrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FrmMainResize();
}

void FrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FrmMainActivate();
    } else if (event->type() == QEvent::WindowStateChange) {
        RecordWindowsState();
    }
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    if (!CloseOtherWindowsAndUnload()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool FrmMain::OwnsObject(QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget != nullptr && widget->window() == this;
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        lastKeyEvent_ = nullptr;
    } else if (event->type() == QEvent::KeyPress && OwnsObject(watched)) {
        // A key the control leaves travels up its parents, passing here at
        // each: it is handled at the first.
        const auto* receiver = static_cast<QWidget*>(watched);
        const bool propagated = event == lastKeyEvent_ && lastKeyReceiver_ != nullptr &&
                                receiver != lastKeyReceiver_ && receiver->isAncestorOf(lastKeyReceiver_);
        lastKeyEvent_ = event;
        lastKeyReceiver_ = const_cast<QWidget*>(receiver);
        if (!propagated) {
            const auto* key = static_cast<QKeyEvent*>(event);
            FormKeyDown(WindowsKeyCode(*key), WindowsShiftState(key->modifiers()));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

platform::ListControl& LS(int n)
{
    return MainWindow()->PopupList(n);
}
