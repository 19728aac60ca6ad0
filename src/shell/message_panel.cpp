#include "shell/message_panel.h"

#include "language/language_tables.h"
#include "shell/shell_seams.h"

namespace {

MessagePanelState g_panel;

}  // namespace

MessagePanelState& MessagePanel()
{
    return g_panel;
}

void ResetMessagePanelState()
{
    g_panel = MessagePanelState{};
}

QString GetMsgTitle()
{
    return GetResourceText(62, 1);
}

// Until the panel is drawn, what it was asked to show is only recorded.
void MyMsgGBox(const QString& text, qint32 buttons, QString&, quint8 dontAsk)
{
    PlaceholderShellCalls() << QStringLiteral("MyMsgGBox(%1,%2,%3)").arg(text).arg(buttons).arg(dontAsk);
}

void ShowNoticePanel(const QString& text, const QString&, const QString&)
{
    g_panel.PendingMsgAction = QStringLiteral("TT");
    PlaceholderShellCalls() << QStringLiteral("ShowNoticePanel(%1)").arg(text);
}

void ShowTipPanel(const QString& text, const QString&, int x, int y, const QString&)
{
    g_panel.PendingMsgAction = QStringLiteral("TT");
    PlaceholderShellCalls() << QStringLiteral("ShowTipPanel(%1,%2,%3)").arg(text).arg(x).arg(y);
}
