// System facts the program once read from Windows and that Linux has no
// equivalent for.
#pragma once

namespace platform {

// The system's "ANSI" code page (what GetACP answered). Linux texts are
// UTF-8: 65001, unless a test set another.
int SystemAnsiCodePage();
// 0 goes back to the system's own answer.
void SetSystemAnsiCodePageForTest(int codePage);

}  // namespace platform
