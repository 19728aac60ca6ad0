/*
 * Encrypts text with AES-256-GCM under a key file of the user and packs the result into one marked
 * string. EncodeSecretText lets SecretKey make a missing key; DecodeSecretText does not, since a
 * new key could not open older texts. When the key, the nonce or the cipher fails, encoding falls
 * back to EncodeStoredText, while a failed decoding gives the empty text.
 */
#include "foundation/secret_texts.h"

#include "foundation/scrambling.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// DecodeSecretText cuts the packed bytes by the nonce and tag sizes, so changing either makes
// existing texts unreadable.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
const QString kSecretMarker = QStringLiteral("\u00B2S1");

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key of this user, made on first use; empty when it can be neither
// read nor made.
QByteArray SecretKey(bool create)
{
    const QString path = SecretKeyFile();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.readAll();
        if (key.size() == kKeyBytes) {
            return key;
        }
        // A file of the wrong length counts as no key and is left as it is, even when create is
        // set.
        return QByteArray();
    }
    if (!create) {
        return QByteArray();
    }
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1) {
        return QByteArray();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The key appears under its final name only on commit, so an interrupted write leaves no short
    // file that later reads would refuse.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        return QByteArray();
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(key) != kKeyBytes || !out.commit()) {
        return QByteArray();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

}  // namespace

QString SecretKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvantec/Coinharbor.secret");
}

bool IsSecretText(const QString& stored)
{
    return stored.startsWith(kSecretMarker);
}

QString EncodeSecretText(const QString& value)
{
    if (value.isEmpty()) {
        return QString();
    }
    const QByteArray key = SecretKey(true);
    if (key.isEmpty()) {
        return EncodeStoredText(value);
    }
    const QByteArray plain = value.toUtf8();
    // GCM must not use a nonce twice under one key, so each call draws a new one; encoding the
    // same value again therefore gives a different text.
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1) {
        return EncodeStoredText(value);
    }
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(kTagBytes, '\0');
    int length = 0;
    // The order matters: the nonce length is set before the nonce is handed over, and the tag
    // exists only after the final step. GCM adds no padding, so the cipher text is as long as the
    // plain text and its buffer needs no spare room.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &length,
                          reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
    if (!ok) {
        return EncodeStoredText(value);
    }
    // Five bytes of plain text pack into 12 + 5 + 16 = 33 bytes, which is 44 base64 characters
    // after the marker.
    return kSecretMarker + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString DecodeSecretText(const QString& stored)
{
    if (!IsSecretText(stored)) {
        return QString();
    }
    const QByteArray key = SecretKey(false);
    const QByteArray packed = QByteArray::fromBase64(stored.mid(kSecretMarker.size()).toLatin1());
    // Fewer than 28 bytes cannot hold a nonce and a tag, and the cipher length computed below
    // would be negative.
    if (key.isEmpty() || packed.size() < kNonceBytes + kTagBytes) {
        return QString();
    }
    const QByteArray nonce = packed.left(kNonceBytes);
    const QByteArray tag = packed.right(kTagBytes);
    const QByteArray cipher = packed.mid(kNonceBytes, packed.size() - kNonceBytes - kTagBytes);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size(), '\0');
    int length = 0;
    QByteArray tagCopy = tag;
    // The update step fills plain before anything is verified; the final step compares the tag,
    // which must be set by then. So plain may be used only when the whole chain succeeds.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tagCopy.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + length, &length) == 1;
    if (!ok) {
        return QString();
    }
    return QString::fromUtf8(plain);
}
