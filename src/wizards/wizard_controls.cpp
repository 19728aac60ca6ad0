/*
 * Gives wizard pages the main window's detail text box and a plain message with one button.
 */
#include "wizards/wizard_controls.h"

#include "shell/frm_main.h"
#include "shell/shell_state.h"
#include "shell/message_panel.h"

#include <QPlainTextEdit>
#include <QString>

QPlainTextEdit& WizardTextBox()
{
    return *MainWindow()->AFTextboxDetailed;
}

void ShowWizardMessage(const QString& text)
{
    QString title;
    MyMsgGBox(text, 1, title, 0);
}
