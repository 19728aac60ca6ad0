// Small text routines of the site requests.
#pragma once

#include <QString>

// A text for a query string: a blank becomes "+", codes below 16 "%0" and one
// hexadecimal digit, ASCII letters and digits stay, every other character "%"
// and its code in the interface language's code page
// (Foundation().InterfaceCodePage) in upper-case hexadecimal; a character
// that code page lacks is sent as "?" ("%3F").
QString URLEncode(const QString& text);

// The text without every occurrence of the character; a second argument that
// is not exactly one character removes nothing.
QString RemoveChar(const QString& text, const QString& character);
