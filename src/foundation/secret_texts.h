// Secrets kept in the data tables (bank login values, card numbers):
// authenticated encryption under a random key that lives in the user's own
// configuration folder, never beside the data, readable by the user alone.
// DecodeStoredText (scrambling.h) reads this form as well as the older
// scrambled one, so readers need nothing new.
#pragma once

#include <QString>

// The secret in its stored form: a marker, then the nonce, the cipher text
// and the tag in base64 (never a ","). Empty stays empty. When no key can
// be made or kept, the older scrambled form is written instead.
QString EncodeSecretText(const QString& value);
// True when the text is in the form above.
bool IsSecretText(const QString& stored);
// The secret back; empty for a text that does not open under this user's
// key (another user's, tampered with, or the key lost).
QString DecodeSecretText(const QString& stored);
// The key's file: $XDG_CONFIG_HOME/Orvantec/Coinharbor.secret.
QString SecretKeyFile();
