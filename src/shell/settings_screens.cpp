#include "shell/settings_screens.h"

#include "shell/shell_seams.h"

// Placeholder until the screens are drawn: the page number moves, the
// repaint is only logged.
void SettingsPageCommand(int button)
{
    ListPageState& page = ListPage();
    switch (button) {
    case 1:
        page.SettingsPage = 0;
        break;
    case 2:
        page.SettingsPage = page.SettingsPage > 0 ? page.SettingsPage - 1 : 0;
        break;
    case 7:
        ++page.SettingsPage;
        break;
    default:
        return;
    }
    ShellServices().RepaintSettingsScreen();
}
