// How a procedure tells the user it failed, and how a fatal failure ends the
// program. Fixed English texts in the system message box: this works before
// the language table is open and before the main window exists.
#pragma once

#include <QString>

// Severity 10 or less: nothing. Above 10: one message. Above 50: a second
// message, then the program ends at once.
void ErrorReport(const QString& procedureName, int severity, const QString& text,
                 const QString& extraText);

// "Please report at " followed by the maker's site: the usual extra text.
QString ReportRequest();

void FileVersionMessage(const QString& fileName, bool showDownloadHint);

// The user's login name (USERNAME, else USER), empty when neither is set.
QString GetWindowsUserName();

// The caption of the program's message boxes.
inline const QString kProgramName = QStringLiteral("Coinharbor");
// The program's version text (System Status row 1, the site's version query,
// the creator comment of an XML export).
inline constexpr char kProgramVersionText[] = "4.60";
