/*
 * Answers small questions for the list screens from popup lists, settings and layout metrics. The
 * lookups by number go through the main window's popup lists, so they depend on those lists being
 * filled, and give an empty text when there is no window.
 */
#include "lists/list_lookups.h"

#include "datastore/settings_state.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <cmath>

QString GetListItemTextById(const platform::ListControl& list, qint32 id)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemData(i) == id) {
            return list.text(i);
        }
    }
    return QString();
}

QString GetListItemTextById(int n, qint32 id)
{
    FrmMain* w = MainWindow();
    if (n < 0 || n > 2 || w == nullptr) {
        return QString();
    }
    return GetListItemTextById(w->PopupList(n), id);
}

int FindListBoxText(const platform::ListControl& list, const QString& text)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.text(i) == text) {
            return i;
        }
    }
    return -1;
}

// The fixed negative values are account groups and need no list; anything else is looked up as an
// account ID in list n.
QString AccountGroupText(int n, qint32 filter)
{
    constexpr int kAllAccountsText = 84;
    switch (filter) {
    case -9999:
        return Language().UITexts[kAllAccountsText];
    case -3:
        return QStringLiteral("cash");
    case -2:
        return QStringLiteral("bank");
    case -1:
        return QStringLiteral("credit");
    default:
        return GetListItemTextById(n, filter);
    }
}

QString GetDetailFieldList(qint32 screenType)
{
    const QString* list = DetailFieldListSetting(screenType);
    return list != nullptr ? *list : QString();
}

// Returns a pointer into the live settings, so writing through it changes the setting itself. When
// the result is null, defId is left as the caller set it and must not be relied on.
QString* DetailFieldListSetting(qint32 screenType, qint32* defId)
{
    SettingsState& s = Settings();
    const auto found = [defId](QString& list, qint32 id) {
        if (defId != nullptr) {
            *defId = id;
        }
        return &list;
    };
    switch (screenType) {
    case ScreenType::Accounts:
        return found(s.AccountsFields, 145);
    case ScreenType::Vendors:
        return found(s.VendorsFields, 142);
    case ScreenType::Actions:
        return found(s.ActionsFields, 141);
    case ScreenType::Categories:
        return found(s.CategoriesFields, 143);
    case ScreenType::Persons:
        return found(s.PersonsFields, 144);
    default:
        return nullptr;
    }
}

bool IsNonZero(double number)
{
    return number != 0;
}

int DetailLineY(int line, int extra)
{
    const LayoutMetricsState& m = LayoutMetrics();
    return line * m.RowMetrics[1] + FoundationUi().EditRowHeight + m.DetailLineHeight + extra;
}

int LimitDetailWidth(int narrow, int wide)
{
    Q_UNUSED(narrow);
    // A negative width stands for 350, and the result never exceeds the screen: on a screen 320
    // wide, -1 gives 320.
    const int width = wide < 0 ? 350 : wide;
    return std::min(width, int(std::lround(double(Shell().ScreenSize.width()))));
}
