// A password field is typed into a masked one-line box laid over the
// detail text box: the typed characters are never drawn, while the text
// box behind it still carries the text through the one typing handler.
#pragma once

#include <QChar>

class FrmMain;

// The masked box over AFTextboxDetailed with the text box's text and caret
// (passwordChar not null), or put away and emptied (null).
void SetDetailPasswordChar(QChar passwordChar);
// The masked box's typing and the text box's hiding connected.
void ConnectDetailPasswordBox(FrmMain& window);
