// Scrambling of the few values that never travel or rest as plain text: the
// start-up password setting and bank login fields (stored), the values sent to
// the maker's site, and the scrambled lines of the site's documents. The site
// undoes what is sent with the same keys (scrambling_keys.h) and steps.
//
// The building blocks are a keyed exclusive-or of UTF-16 codes written in
// hexadecimal, digit shifting, column transposition and random digits. The
// random digits come from Foundation().ScrambleRandom.
#pragma once

#include <QString>

#include <cstdint>

// Reseeds the random digits: from the clock and the system's entropy, or
// from Foundation().ScrambleFixedSeed when a test has set one.
void RandomizeScrambling();

// Each character's code, exclusive-or the code of the key character at the
// (1-based, wrapping) start position, moving on one key character per text
// character: "0" and one digit below 16, two digits below 256, else "U" and
// four digits. Hexadecimal digits are upper case. An empty key gives the
// empty text.
QString XorHexEncode(const QString& key, const QString& text, int start);
// Reads units of "U" and four characters, or else two characters.
QString XorHexDecode(const QString& key, const QString& text, int start);
// A random digit s (1 to 9), then XorHexEncode(key, text, s).
QString EncodeWithStartDigit(const QString& key, const QString& text);
// A random digit b (1 to 9), then XorHexEncode(key, text, 10 * b + k).
QString EncodeWithOffsetDigit(int k, const QString& key, const QString& text);
// XorHexDecode of the text after its first character, which must be a digit
// 1 to 9 and not the whole text; otherwise the empty text.
QString DecodeWithStartDigit(const QString& key, const QString& text);
// Read from the last character, weights 1, 16, 256, ...; a character that is
// no hexadecimal digit counts as the one read before it (0 at first).
std::int32_t HexToNumber(const QString& text);
QString PadLeftZeros(const QString& text, int width);
QString RandomDigits(int count);
// A random digit c, then c random digits.
QString RandomPrefix();
QString StripRandomPrefix(const QString& text);
// Each digit moved by d (-9 to 9), wrapping within 0 to 9.
QString ShiftDigits(int d, const QString& text);
QString ShiftDigitsRandom(const QString& text);
QString UnshiftDigits(const QString& text);
// Characters 1, 1 + k, 1 + 2k, ..., then 2, 2 + k, ..., and so on.
QString TransposeColumns(const QString& text, int k);
QString TransposeRandom(const QString& text);
QString UntransposeColumns(const QString& text);

// Marker character 177, a six-character header carrying the format version,
// and the scrambled body. Every character survives the round trip.
QString EncodeStoredText(const QString& value);
// Texts without the marker (stored before scrambling) come back unchanged; a
// malformed scrambled text gives the empty text.
QString DecodeStoredText(const QString& stored);
// The stored form under the web key, escaped for a query string.
QString EncodeWebParam(const QString& value);
// n is the record's number in the upload ("Rec" followed by n).
QString EncodeUploadField(const QString& value, std::int32_t n);
QString EncodeQuestionText(const QString& value);
QString DecodeDownloadedLine(const QString& line);
