/*
 * Fills, sizes and shows the popup lists of the main window, and hides list 0 again when its timer
 * ticks. Command rows also raise a shared widest-text width, which FitPopupWidth then uses. A
 * list's top and height must be set before ShowPopupListAt, which reads them back from the list
 * control. Without a main window, the functions that need one do nothing or return false.
 */
#include "shell/popup_rows.h"

#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "datastore/settings_state.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "platform/ui/list_control.h"

#include <QListWidget>

#include <algorithm>

namespace {

constexpr int kAboveBarMaxHeight = 240;
constexpr int kCommandTextPadding = 12;

void AddTo(int n, const QString& text, qint32 id)
{
    if (FrmMain* w = MainWindow()) {
        AddListItem(w->PopupList(n), text, id);
    }
}

// Only ever raises the shared width, so it must be put back before a new list is filled, or a
// narrower list keeps the width of the earlier one.
void Widen(const QString& text)
{
    int& widest = Shell().PopupMaxTextWidth;
    widest = std::max(widest, GetTextWidth(text));
}

}  // namespace

void AddListItem(platform::ListControl& list, const QString& text, qint32 id)
{
    list.addItem(text, id);
}

// Unlike AddPopupCommandItem, this leaves the shared width alone; the last argument is ignored.
void AddPopupItem(const QString& text, qint32 id, bool)
{
    AddTo(0, text, id);
}

void AddSecondListItem(const QString& text, qint32 id)
{
    AddTo(1, text, id);
}

void AddPopupCommandItem(const QString& text, qint32 id)
{
    AddTo(0, text, id);
    Widen(text);
}

void AddPopupTextItem(qint32 section, qint32 number, qint32 id)
{
    AddPopupCommandItem(GetResourceText(section, number), id);
}

// The id serves twice, as text number in section 10 and as the row's id.
void AddMenuCommandItem(qint32 id)
{
    AddPopupTextItem(10, id, id);
}

void FillDayPlaceholderList(int n)
{
    if (FrmMain* w = MainWindow()) {
        platform::ListControl& list = w->PopupList(n);
        list.clear();
        list.addItem(QStringLiteral("dd"));
        list.setSelected(list.newIndex(), true);
    }
}

// The width passed in is a minimum. With left 200, width 80, widest text 100 and list width 300,
// the width becomes 112 and left moves to 188. A popup wider than the whole list starts at 0 and
// is cut to the list width.
void FitPopupWidth(int& left, int& width)
{
    width = std::max(width, Shell().PopupMaxTextWidth + kCommandTextPadding);
    const int listWidth = Shell().ListWidth;
    if (left + width > listWidth) {
        left = listWidth - width;
        if (left < 0) {
            left = 0;
            width = listWidth;
        }
    }
}

void PlacePopupListAboveBar()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    const LayoutMetricsState& m = LayoutMetrics();
    platform::ListControl& list = w->PopupList(0);
    // Five rows of 20 with a margin of 4 give 104; fifteen would give 304 and are held at 240. The
    // top is then derived from this height, so the lower edge stays put however many rows there
    // are.
    const int height = std::min(int(m.ListTextHeight) * list.count() + int(m.ListMargin), kAboveBarMaxHeight);
    list.setHeight(height);
    list.setTop(int(m.ListBottom) + Shell().HeaderHeight - height);
}

bool GetRightToLeftFlag()
{
    return FoundationUi().RightToLeftLayout;
}

void SetPopupListDirection(int n)
{
    if (FrmMain* w = MainWindow()) {
        w->LS[std::size_t(n)]->setLayoutDirection(GetRightToLeftFlag() ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

// An empty list is not shown, and false tells the caller so.
bool ShowPopupListAt(int left, int width, int n)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->PopupList(n).count() == 0) {
        return false;
    }
    const platform::ListControl& list = w->PopupList(n);
    QListWidget& widget = *w->LS[std::size_t(n)];
    w->ShowPopupRows(n);
    widget.setGeometry(left, list.top(), width, list.height());
    widget.show();
    widget.raise();
    return true;
}

void RestartPopupTimer()
{
    if (FrmMain* w = MainWindow()) {
        // Switched off first so that the wait starts afresh even if the timer was already running.
        w->AFTimer2.SetEnabled(false);
        w->AFTimer2.SetEnabled(true);
    }
}

void StopPopupTimer()
{
    if (FrmMain* w = MainWindow()) {
        w->AFTimer2.SetEnabled(false);
    }
}

bool AFTimer2Running()
{
    const FrmMain* w = MainWindow();
    return w != nullptr && w->AFTimer2.Running();
}

void AFTimer2Tick()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    // Makes the timer fire once per start.
    w->AFTimer2.SetEnabled(false);
    w->LS[0]->hide();
    // The code stays: a later choice still knows what the list was for.
    int button = 0;
    // Finds the toolbar button that belongs to the list's code and sets its state to 0 below;
    // other codes leave the toolbar alone.
    switch (w->PopupListCode) {
    case 4000:
    case 4001:
        button = 3;
        break;
    case 5000:
    case 5010:
        button = 6;
        break;
    case 8000:
        button = 5;
        break;
    default:
        break;
    }
    if (button != 0) {
        ShellServices().SetToolbarButtonState(button, 0);
    }
}
