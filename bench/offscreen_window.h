// One offscreen application and main window for every benchmark that draws,
// made at the first use and kept to the end of the process.
#pragma once

namespace bench {

// True when the window exists and is the program's main window.
bool EnsureOffscreenWindow();

}  // namespace bench
