// The drawn keyboard's calls into the detail editor: the text box it types
// into, the field it stands by, whether that field runs right to left and
// the picture behind the keys.
#pragma once

class QPlainTextEdit;

// The box a key types into: the long-text box while a long-text field is
// being typed (its change copies the text on into AFTextboxDetailed), else
// AFTextboxDetailed; null without a window.
QPlainTextEdit* KeyboardTargetBox();

// Puts the functions above, with the field's left edge, right-to-left
// input and the tiled picture, behind SoftKeyboard().Services, and the
// editor's ShowKeyboard behind its seam.
void InstallDetailSoftKeyboard();
