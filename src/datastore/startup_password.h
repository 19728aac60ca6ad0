// The start-up password (setting 62). Only a salted hash is kept: PBKDF2 with
// SHA-256, written as "$pbkdf2-sha256$<iterations>$<salt>$<key>" (base64), a
// form that cannot be mistaken for the scrambled form older folders hold
// (which starts with the character 177) or for a plain text. The password
// itself is never stored, shown, logged or exported.
#pragma once

#include <QString>

// Stores the hash of the password ("" removes it) in the settings. True when
// it was committed.
bool SetStartupPassword(const QString& password);
// True when the typed text is the password; compares in constant time. A
// value still in an older form is accepted once and replaced by its hash.
bool CheckStartupPassword(const QString& typed);
// True when the stored value is in the hash form.
bool IsStartupPasswordHash(const QString& stored);
// The settings loader's step: a stored value in an older form (scrambled or
// plain) is unscrambled once and replaced by its hash.
void UpgradeStoredStartupPassword();
