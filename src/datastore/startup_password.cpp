/*
 * Turns the start-up password into a hash text that carries all it needs for a later check, and
 * tests typed texts against it. MakeHash writes the marker, iteration count, salt and key that
 * ParseHash takes apart again, and both making and checking go through DeriveKey. The stored text
 * is read from Settings().StartupPassword and replaced through SaveDefaultStr, with an empty text
 * meaning that no password is set.
 */
#include "datastore/startup_password.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/scrambling.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr qint32 kStartupPasswordId = 62;
const QString kHashMarker = QStringLiteral("$pbkdf2-sha256$");
constexpr int kIterations = 100000;
// Bounds for a stored iteration count, so a tampered value can neither
// weaken the check to nothing nor stall the start.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

struct PasswordHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

QByteArray DeriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kKeyBytes);
}

// The fields of hash may be partly filled when this returns False, so they count only after True.
bool ParseHash(const QString& stored, PasswordHash& hash)
{
    if (!stored.startsWith(kHashMarker)) {
        return false;
    }
    // Base64 text has no "$", so a stored "100000$<salt>$<key>" after the marker splits into
    // exactly three parts.
    const QStringList parts = stored.mid(kHashMarker.size()).split(QLatin1Char('$'));
    if (parts.size() != 3) {
        return false;
    }
    bool ok = false;
    hash.iterations = parts[0].toInt(&ok);
    if (!ok || hash.iterations < kMinIterations || hash.iterations > kMaxIterations) {
        return false;
    }
    const auto decode = [](const QString& text, QByteArray& out) {
        const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        out = result.decoded;
        return bool(result);
    };
    // The key must be as long as the one DeriveKey returns, otherwise ConstantTimeEqual could
    // never match it.
    return decode(parts[1], hash.salt) && !hash.salt.isEmpty() && decode(parts[2], hash.key) &&
           hash.key.size() == kKeyBytes;
}

QString MakeHash(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // fillRange counts 32-bit words, here 16 / 4 = 4, so kSaltBytes must stay a multiple of 4 or
    // the last bytes would remain uninitialised.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray key = DeriveKey(password, salt, kIterations);
    // The count travels with the hash, so hashes made with another kIterations still check.
    return kHashMarker + QString::number(kIterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Differing bits are gathered without leaving the loop early, so the time does not show
        // where the first difference lies.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

QByteArray Sha256(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace

bool IsStartupPasswordHash(const QString& stored)
{
    PasswordHash hash;
    return ParseHash(stored, hash);
}

bool SetStartupPassword(const QString& password)
{
    return SaveDefaultStr(kStartupPasswordId, password.isEmpty() ? QString() : MakeHash(password));
}

bool CheckStartupPassword(const QString& typed)
{
    const QString stored = Settings().StartupPassword;
    if (stored.isEmpty()) {
        return typed.isEmpty();
    }
    PasswordHash hash;
    if (ParseHash(stored, hash)) {
        return ConstantTimeEqual(DeriveKey(typed, hash.salt, hash.iterations), hash.key);
    }
    // An older form: compare digests, so the time does not depend on where
    // the texts differ, and keep only the hash from now on.
    const QString password = DecodeStoredText(stored);
    const bool matches = ConstantTimeEqual(Sha256(typed), Sha256(password));
    if (matches) {
        // The answer stands even if this save fails.
        SetStartupPassword(password);
    }
    return matches;
}

void UpgradeStoredStartupPassword()
{
    const QString stored = Settings().StartupPassword;
    // A hash must not go through again, or its own text would become the password.
    if (stored.isEmpty() || IsStartupPasswordHash(stored)) {
        return;
    }
    SetStartupPassword(DecodeStoredText(stored));
}
