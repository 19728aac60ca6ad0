// Help on the popup canvas: the help panel ("TS") with the shown screen's
// help text, the contents page and the third page, paged from its title
// strip; and the About panel ("A"), which opens growing step by step.
#pragma once

#include <QString>
#include <QtGlobal>

struct HelpPanelState {
    // 1 the shown screen's help, 2 the contents page, 3 the third page.
    quint8 HelpKind = 0;
    QString HelpTitle;
    // 0 on the first page, minus the scrolled height on later pages.
    qint16 HelpScroll = 0;
    // Where the next help line is written, relative to the text area; after
    // a page is written, the scrolled height plus the whole text's height.
    qint16 HelpWriteY = 0;
    // The About panel's growing: the next width step (0 when not growing).
    int AboutStep = 0;
};

HelpPanelState& HelpPanel();
void ResetHelpPanelState();

// The shown screen's help text number (section 72) and its title
// ResourceID; left unchanged on a step-dialog page.
void GetScreenHelpKeys(qint32& helpText, qint32& titleId);

// The Help menu's items.
void ThisScreenHelpClick();
void ContentHelpClick();
void AboutClick();

// The help panel of kind 2 (contents) or 3 (the third page).
void ShowHelpContents(const QString& letter, quint8 kind);
void HelpPanelSize(int& height, int& width, int& top);

void DrawHelpPageText();
void DrawScreenHelpText();
void DrawHelpContentsText();
void DrawThirdHelpPage();
void DrawHelpText(const QString& text, bool underline);
// -1 moves one text line.
void AdvanceTextLine(int pixels);
void DrawHelpFrame();
void DrawHelpPageArrows();
int HelpPageStep();
void HelpPageBack();
void HelpPageForward();

// Starts the About panel's growing; each tick of its timer paints one step.
void AnimateAboutPanel();
void DrawAboutLogo(int x, int y);

// The Help menu's items connected to their handlers (once per window).
void InstallHelpPanels();
