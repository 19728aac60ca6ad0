// The text encoding of an import file, detected from its bytes: UTF-8 with
// or without a byte-order mark, UTF-16 by its mark (or zero bytes in
// alternate places), else a Windows code page chosen by the file's letters
// (Western 1252, Hebrew 1255, Arabic 1256, Cyrillic 1251), the interface's
// own code page first when the letters fit it.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

struct ImportEncodingGuess {
    // The code page a file that is not Unicode is read in (0 for Unicode).
    int CodePage = 0;
    // The encoding's name as the run's result shows it.
    QString Name;
    // U+FFFD characters in the file as read: letters lost before the file
    // reached the import.
    qint32 Replacements = 0;
    // The file holds bytes beyond ASCII (else every encoding reads it alike).
    bool HasNonAscii = false;
    bool Read = false;
};

// The bytes read are at most kEncodingSampleBytes from the file's start.
inline constexpr qint64 kEncodingSampleBytes = qint64(4) << 20;

ImportEncodingGuess GuessImportEncoding(const QString& path, int interfaceCodePage);
// The code page of bytes that are not UTF-8.
int GuessLegacyCodePage(QByteArrayView bytes, int interfaceCodePage);

// False for a file that is no text in any of the forms the import reads:
// a NUL, or more than one control character in fifty (tab, line ends, form
// feed and the old end-of-file mark aside), among its first characters.
bool LooksLikeText(const QString& path);
