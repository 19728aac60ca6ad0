// The captions of the main window's menu bar: the language table's first 54
// records in ResourceID order (section 0), each prepared for the menu and
// given to the item the main window registered under its control name.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>

class QAction;

// The items in the order of the table's first records; an empty name is a
// record read and not used.
const QStringList& MenuCaptionItemNames();

struct MenuCaptionsState {
    // Control name to menu item, as the main window registers them.
    std::map<QString, QAction*> Items;
    // The View menu's toggle captions: [0] while a dashboard page is shown,
    // [1] in the classic view.
    std::array<QString, 2> ViewEnhancedCaptions;
    // The pending caption NextMenuCaption prepared.
    QString PendingCaption;
    // The main window's view (MainView, 0 classic, 1 to 3 dashboard pages)
    // and its caption. Placeholders until the main window installs them:
    // the classic view, and a caption kept here.
    std::function<int()> MainView;
    std::function<void(const QString&)> SetWindowCaption;
    QString PlaceholderWindowCaption;
};

MenuCaptionsState& MenuCaptions();
void ResetMenuCaptionsState();

// Prepares the language table's current record as the pending caption and
// moves to the next record (past the end: an empty caption).
void NextMenuCaption();
// Captions every registered item, the window and the recent folders.
void SetMenuCaptions();
