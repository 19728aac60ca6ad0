// The message panel on the popup canvas: questions, notices and pointer
// tips. It never waits: the caller sets PendingMsgAction, the panel is drawn
// and the call returns; the answer runs later from a button or the close box.
#pragma once

#include <QString>
#include <QtGlobal>

struct MessagePanelState {
    // What the panel is for; empty when none (question codes, or the
    // display codes "TT", "TS", "A", "KB", "NKB").
    QString PendingMsgAction;
    // The usage tip the panel shows ("UT") and its extra byte, for the answer.
    quint8 UsageTipNumber = 0;
    quint8 UsageTipExtra = 0;
};

MessagePanelState& MessagePanel();
void ResetMessagePanelState();

// Opens a question or notice (buttons a code, title replaced as the panel
// shows it, dontAsk 0 for no check box, else the box's kind).
void MyMsgGBox(const QString& text, qint32 buttons, QString& title, quint8 dontAsk);
// A white framed panel without buttons ("TT").
void ShowNoticePanel(const QString& text, const QString& title, const QString& text2 = QString());
// A pointer tip touching the main-window point (x, y) ("TT").
void ShowTipPanel(const QString& text, const QString& title, int x, int y, const QString& text2 = QString());
// The usual message title, language text 62/1.
QString GetMsgTitle();
