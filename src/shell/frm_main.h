// The main window: one fixed frame whose controls the program places itself
// (the header band with the shortcut bar, the drawing area, the dashboard
// panes or the site page of the enhanced views, the status line), the popup
// controls, the timers, the menu bar, and the state the window keeps.
#pragma once

#include "foundation/widgets/canvas.h"
#include "foundation/timer_control.h"
#include "platform/ui/list_control.h"
#include "shell/form_timer.h"
#include "shell/popup_rows.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <map>

class QAction;
class QCalendarWidget;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
namespace platform {
class FlexGridView;
}

// The five splitters of the enhanced views.
enum class Splitter { Main = 0, X11, X12, X2, X3 };

// Splitter pixels of the current view.
struct DashboardGeometryRecord {
    int MainX = 0;
    int X11 = 0;
    int X12 = 0;
    int X2 = 0;
    int X3 = 0;
    int Top = 0;
    int Row1End = 0;
    int Row2End = 0;
    int Bottom = 0;
};

// The remembered splitter positions as fractions: the main ratio per view
// (1 to 7), the inner ones per dashboard page (1 to 3).
struct SplitterRatiosRecord {
    std::array<double, 8> Main{};
    std::array<double, 4> X11{};
    std::array<double, 4> X12{};
    std::array<double, 4> X2{};
    std::array<double, 4> X3{};
    std::array<double, 4> Row1{};
    std::array<double, 4> Row2{};
};

// One dashboard pane's controls.
struct PaneControls {
    OVCanvas* GCanvas = nullptr;
    OVCanvas* WinTitleCanvas = nullptr;
    platform::FlexGridView* DataFlexGrid = nullptr;
    QLabel* WebBrowser = nullptr;
    QTreeWidget* DataTreeView = nullptr;
};

class FrmMain : public QMainWindow {
    Q_OBJECT
public:
    FrmMain();
    ~FrmMain() override;

    // --- controls ---
    QWidget* Inner = nullptr;  // everything under the menu bar
    OVCanvas* MainCanvas = nullptr;
    OVCanvas* FBCanvas = nullptr;
    OVCanvas* FB2Canvas = nullptr;
    OVCanvas* DetailedCanvas = nullptr;
    OVCanvas* AboutCanvas = nullptr;
    OVCanvas* InstructionsCanvas = nullptr;
    QPlainTextEdit* AFTextboxDetailed = nullptr;
    // The multi-line text box of the detail window's long texts.
    QPlainTextEdit* AFTextBoxDetailedM = nullptr;
    // The masked one-line box laid over AFTextboxDetailed (its child, so it
    // hides with it) while a password field is typed.
    QLineEdit* AFTextboxDetailedMasked = nullptr;
    QLineEdit* Text1 = nullptr;
    QFrame* PicSplitter = nullptr;
    std::array<QWidget*, 5> SplitterGrips{};
    QLabel* WebBrowserSite = nullptr;
    QLabel* ImageStartWizard = nullptr;
    // The one-line status label of slow table work.
    QLabel* StatusLabel = nullptr;
    std::array<PaneControls, 7> Panes;
    std::array<QListWidget*, 3> LS{};
    QComboBox* CorvaneCombo = nullptr;
    QCalendarWidget* AFDatePicker1 = nullptr;
    // The step dialog's grid, laid over the detail canvas.
    platform::FlexGridView* WizardFlexGrid = nullptr;

    // --- timers ---
    TimerX AFTimerSync;
    FormTimer AFTimerSyncFinish{1000, true};
    FormTimer AFTimer2{kPopupOpenMs, false};
    FormTimer AFTimerHelpArrow{200, false};
    FormTimer TimerMenu{1000, false};
    // The yields comparison's instruction banner, a tick a second.
    FormTimer AFTimerInstructions{1000, false};

    // --- menu bar: menus and items by control name ---
    std::map<QString, QMenu*> Menus;
    std::map<QString, QAction*> MenuItems;
    QAction* MenuItem(const QString& name) const;
    QAction* MenuAction(const QString& menuName) const;

    // --- the state the window keeps ---
    bool FirstActivationDone = false;
    float StartupStage = 0;
    quint8 MainView = 0;
    DashboardGeometryRecord DashboardGeometry;
    SplitterRatiosRecord SplitterRatios;
    bool SplitterDragging = false;
    std::array<QString, 5> SeriesTablePrefixes;
    std::array<qint32, 24> YieldsFundChoices{};
    bool SchedulerBusy = false;
    bool FinishBusy = false;
    // The finish step of internet sync, as a loaded page starts it: at once,
    // or a second later (AFTimerSyncFinish) while a scheduler run is busy.
    void RunSyncFinishStep();
    // The title line takes clicks.
    bool InputReady = false;
    // What LS(0) is open for.
    qint32 PopupListCode = 0;
    // The setting the Options screen edits in the detail window (0 none).
    qint32 EditedOptionID = 0;
    // The scale of the budget status bars: the larger of the categories'
    // largest absolute monthly budget and largest absolute total.
    double BudgetScaleMax = 0;
    double BudgetScaleMonthlyMax = 0;
    double BudgetScaleTotalMax = 0;
    // Per screen type (0 to 14): non-zero once the detail window's page 0 of
    // that screen type is laid out; the detail window sets it.
    std::array<qint32, 15> DetailLayoutBuilt{};

    // The rows of the popup lists LS(0) to LS(2).
    platform::ListControl& PopupList(int n) { return popupRows_[std::size_t(n)]; }
    // Shows LS(n)'s rows in its widget.
    void ShowPopupRows(int n);

    void HidePaneControls();
    // The window's client area under the menu bar, in pixels.
    QSize InnerSize() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenuBar();
    bool OwnsObject(QObject* object) const;

    std::array<platform::ListControl, 3> popupRows_;
    bool activationQueued_ = false;
    const QEvent* lastKeyEvent_ = nullptr;
    QPointer<QWidget> lastKeyReceiver_;
};

// The main window's popup row list n, as the pages and popups name it.
platform::ListControl& LS(int n);
