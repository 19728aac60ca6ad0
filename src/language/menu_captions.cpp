/*
 * Captions the menu by walking two sequences in step: the records of the open language table and
 * the names of MenuCaptionItemNames. SetMenuCaptions drives the walk, and NextMenuCaption leaves
 * each prepared text in PendingCaption, from where it goes to the registered item. The state lives
 * in g_menu, so the main window has to register its items before SetMenuCaptions runs.
 */
#include "language/menu_captions.h"

#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/registry.h"
#include "language/language_state.h"
#include "language/languages.h"
#include "platform/ui/text_order.h"

#include <QAction>

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

// The placeholder reaches the state through MenuCaptions() when it is called; a reference to the
// local state would dangle once this function returns.
MenuCaptionsState FreshState()
{
    MenuCaptionsState state;
    state.MainView = [] { return 0; };
    state.SetWindowCaption = [](const QString& caption) { MenuCaptions().PlaceholderWindowCaption = caption; };
    return state;
}

MenuCaptionsState g_menu = FreshState();

// The recent folders are captioned between the rows of WriteToPDA and View.
constexpr int kViewRow = 51;
// Both row constants are positions in MenuCaptionItemNames, counted from 0, and must move with it.
// Rows 52 and 53 fill the two ViewEnhancedCaptions, so no row may follow them.
constexpr int kFirstViewEnhancedRow = 52;

// A name that is not registered is skipped. The map holds plain pointers, so an entry must be
// removed or set to null before its action is destroyed.
void Caption(const QString& name, const QString& caption)
{
    const auto it = g_menu.Items.find(name);
    if (it != g_menu.Items.end() && it->second != nullptr) {
        it->second->setText(caption);
    }
}

void Hide(const QString& name)
{
    const auto it = g_menu.Items.find(name);
    if (it != g_menu.Items.end() && it->second != nullptr) {
        it->second->setVisible(false);
    }
}

void CaptionRecentFolders()
{
    Caption(QStringLiteral("Folder1"), QStringLiteral("&1 ") + DataStore().DataFolder);
    for (int n = 2; n <= 4; ++n) {
        // Writing the bare prefix first clears a path left from an earlier call. "&2 " has 3
        // characters, so the slot stays hidden below unless the registry gives a longer value such
        // as "&2 C:/Data".
        Caption(QStringLiteral("Folder%1").arg(n), QStringLiteral("&%1 ").arg(n));
    }
    for (int n = 1; n <= 4; ++n) {
        const QString name = QStringLiteral("Folder%1").arg(n);
        const QString value = GetRegValue(name);
        if (value.startsWith(QStringLiteral("&%1 ").arg(n)) && value.size() > 3) {
            Caption(name, value);
        }
        // A slot without a folder would offer the empty path as a data folder.
        const auto it = g_menu.Items.find(name);
        if (it != g_menu.Items.end() && it->second != nullptr) {
            it->second->setVisible(it->second->text().size() > 3);
        }
    }
}

}  // namespace

const QStringList& MenuCaptionItemNames()
{
    static const QStringList kNames = {
        "Data",          "Actions",      "Payments",      "Accounts",       "Categories",   "Persons",
        "Vendors",       "ClearFilters", "EraseAll",      "Tools",          "SwapCreditCard", "InternetSync",
        "OnlineUpgrade", "UpdateSite",   "Options",       "SystemStatus",   "Resources",    "Import",
        "Export",        "Analyst",      "CategoriesPie", "CategoriesBar",  "PersonsPie",   "",
        "ReportByCategories", "BudgetStatus", "Balances", "Forecast",      "Help",         "ThisScreenHelp",
        "ContentHelp",   "OnLineHelp",   "About",         "ExitProg",       "Finance",      "Rates",
        "StockVals",     "IndexVals",    "InterestVals",  "GoodsVals",      "Yields",       "CompareYields",
        "MyFavorites",   "File",         "OpenFolder",    "NewFolder",      "PrintMenu",    "Backup",
        "Restore",       "GetFromPDA",   "WriteToPDA",    "View",           "ViewEnhanced", "ViewEnhanced",
    };
    return kNames;
}

MenuCaptionsState& MenuCaptions()
{
    return g_menu;
}

// This drops the registered items and installed callbacks as well, so the main window must supply
// them again.
void ResetMenuCaptionsState()
{
    g_menu = FreshState();
}

void NextMenuCaption()
{
    const db::Handle h = Language().LanguageTableHandle;
    if (h == 0 || db::IsEOF(h)) {
        // A table shorter than the menu leaves the rest without captions.
        g_menu.PendingCaption.clear();
        return;
    }
    QString text = db::GetField(h, 1).toString();
    const QString& language = Settings().LanguageName;
    bool reversed = false;
    if (IsRightToLeftLanguage(language) && Settings().VisualTextOrder) {
        std::reverse(text.begin(), text.end());
        reversed = true;
    }
    if (language == QLatin1String("Hebrew") && Settings().MenuHebrewEncoding == 2) {
        text = DataStoreServices().HebrewToUnicode(text);
    }
    // A caption reversed for the menu reaches Qt with its ordering off.
    g_menu.PendingCaption = QLatin1Char('&') + (reversed ? platform::Unreordered(text, false) : text);
    db::MoveNext(h);
}

void SetMenuCaptions()
{
    Hide(QStringLiteral("Resources"));
    Hide(QStringLiteral("SwapCreditCard"));
    const bool english = Settings().CharacterWidthMode == 2;
    if (english) {
        UseEnglishResources();
    }
    // The handle is read only now because UseEnglishResources closes the previous table and opens
    // another.
    const db::Handle h = Language().LanguageTableHandle;
    if (h != 0) {
        db::MoveFirst(h);
    }
    g_menu.SetWindowCaption(QStringLiteral("Coinharbor"));
    // One record is read ahead, and each pass ends by reading the next, so row n meets record n.
    // Even the row with the empty name must read its record, or the later captions would shift by
    // one.
    NextMenuCaption();
    const QStringList& names = MenuCaptionItemNames();
    for (int row = 0; row < names.size(); ++row) {
        if (row == kViewRow) {
            CaptionRecentFolders();
        }
        if (row >= kFirstViewEnhancedRow) {
            g_menu.ViewEnhancedCaptions[std::size_t(row - kFirstViewEnhancedRow)] = g_menu.PendingCaption;
        } else if (!names[row].isEmpty()) {
            Caption(names[row], g_menu.PendingCaption);
        }
        NextMenuCaption();
    }
    Caption(QStringLiteral("ViewEnhanced"), g_menu.ViewEnhancedCaptions[g_menu.MainView() == 0 ? 1 : 0]);
    if (english) {
        RestoreLanguageResources();
    }
}
