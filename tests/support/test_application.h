// Every test program's start, around making its application.
#pragma once

#include <QTemporaryDir>

// Before the application: the user's folders replaced by ones under home,
// the C locale.
void PrepareTestProcess(const QTemporaryDir& home);
// After it: the message box's dialog and the pinned font.
void PrepareTestApplication();
