// Single-byte Windows code pages (1250 to 1258), for the few places where a
// text must travel as code-page bytes.
#pragma once

#include <QList>
#include <QString>

// The code of each UTF-16 unit of the text in the code page; 63 ("?") for a
// unit that the code page cannot write, as the system has always given. A
// code page this build cannot convert is read as Latin-1.
QList<int> AnsiCodes(const QString& text, int codePage);
// The text of the codes in the code page (a code page this build cannot
// convert is read as Latin-1).
QString FromAnsiCodes(const QList<int>& codes, int codePage);
