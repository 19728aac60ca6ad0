// Calls from the data store up into subsystems built above it. Each is a
// function that the higher subsystem installs; until it does, a placeholder
// that does the least the data store needs stands in (README.md here
// lists them).
#pragma once

#include "platform/ui/list_control.h"

#include <QString>
#include <QStringList>

#include <functional>

struct DataStoreSeams {
    // The open language table. Installed by the language tables when they
    // open one; the placeholders find nothing. The text of a ResourceID, false
    // (with the table's error code) when it is missing.
    std::function<bool(qint32 resourceId, QString& text, qint32& errorCode)> FindLanguageText;
    // The number (0 to 999) of the first text of the section equal to text.
    std::function<bool(qint32 section, const QString& text, qint32& number)> FindLanguageTextNumber;

    // The payments and balances tables of one account (money engine).
    // Placeholders: create whichever of "P"/"B" + AccountID is missing, empty
    // and closed; delete "P" + AccountID, and "B" + AccountID when asked,
    // without a report.
    std::function<void(qint32 accountId)> CreateAccountTables;
    std::function<void(qint32 accountId, bool alsoBalances)> DeleteAccountTables;

    // The status label of the main window; an empty text hides it.
    // Placeholder: nothing is shown.
    std::function<void(const QString& text)> ShowStatusLabel;
    // The wait label of the main window (slow commands show their progress
    // in it) and its hiding, for every subsystem. Placeholders: the captions
    // go into PlaceholderWaitLabel() and nothing is shown.
    std::function<void(const QString& caption)> ShowWaitLabel;
    std::function<void()> HideWaitLabel;

    // The message panel of the main window with a question or notice whose
    // answer runs later through the pending message action (buttons as
    // platform::MsgBox's; an empty title: none of its own), for every
    // subsystem below the shell. Placeholder: the request goes into
    // PlaceholderMessagePanel() and nothing is shown or answered.
    std::function<void(const QString& msgAction, const QString& text, const QString& title,
                       int buttons, bool dontAskBox)>
        OpenMessagePanel;

    // The main window's notice panel without buttons (text, title), its
    // closing, and its progress bar (percent, text) while the category
    // table is verified. Placeholders: nothing is shown.
    std::function<void(const QString& text, const QString& title)> ShowNoticePanel;
    std::function<void()> HideNoticePanel;
    std::function<void(int percent, const QString& text)> DrawProgressBar;

    // A category picker's list fitted to its rows and shown (the list
    // control's window geometry belongs to the screens). Placeholder: the
    // list is left as it is.
    std::function<void(platform::ListControl& list)> FitAndShowList;
    // A name as a right-to-left interface shows it (the text order of the
    // language layer). Placeholder: the text unchanged.
    std::function<QString(const QString&)> ReverseIfRTL;

    // Conversions of stored texts between Unicode and the Windows code pages,
    // Arabic shaping, and the visual order of right-to-left texts.
    // Placeholders: the text unchanged.
    std::function<QString(const QString&)> UnicodeToHebrew;
    std::function<QString(const QString&)> HebrewToUnicode;
    std::function<QString(const QString&)> ShapeArabic;
    std::function<QString(const QString&)> UnicodeToRussian;
    std::function<QString(const QString&)> RussianToUnicode;
};

// What the message-panel placeholder was asked to show last.
struct PlaceholderPanelRequest {
    QString msgAction;
    QString text;
    QString title;
    int buttons = 0;
    bool dontAskBox = false;
    int count = 0;  // how many requests came
};

DataStoreSeams& DataStoreServices();
// Every seam back to its placeholder (the placeholder panel request too).
void ResetDataStoreSeams();
// What the wait label's placeholders were given.
QStringList& PlaceholderWaitLabel();
bool& PlaceholderWaitLabelShown();
PlaceholderPanelRequest& PlaceholderMessagePanel();
