// The Options and System Status screens: the settings and the program's
// facts as two-column lists on the main canvas, paged with the bottom bar.
#pragma once

// The bottom bar's paging on either screen: button 1 the first page, 2 the
// previous, 7 the next, 8 the last; the page is painted again.
void SettingsPageCommand(int button);
