/*
 * Reads each key from its registry value and falls back to a built-in text when that value does
 * not fit. The fallback also sets the required length, so lengthening a default changes which
 * settings are accepted. Nothing is cached: each call reads the settings again through
 * GetRegValue.
 */
#include "foundation/scrambling_keys.h"

#include "foundation/registry.h"

namespace {

bool IsUsableKey(const QString& value, qsizetype length)
{
    if (value.size() != length) {
        return false;
    }
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return false;
        }
    }
    return true;
}

QString KeySetting(const char* valueName, const QString& fallback)
{
    const QString value = GetRegValue(QString::fromLatin1(valueName));
    return IsUsableKey(value, fallback.size()) ? value : fallback;
}

}  // namespace

QString StoredTextKey()
{
    return KeySetting("StoredTextKey", QStringLiteral("harbor coin tide ledger"));
}

QString DownloadKey()
{
    return KeySetting("DownloadKey", QStringLiteral("Mq7vT2#pLx9cWz4!rN8kYs3bHd"));
}

QString UploadKey()
{
    return KeySetting("UploadKey", QStringLiteral("kR5$wE1zQn8@vB3mXc6^tL0pJa4&yF7hUg"));
}

QString QuestionKey()
{
    return KeySetting("QuestionKey", QStringLiteral("Zt8&bK2qWm5!xR9vLc"));
}

QString WebParamKey()
{
    return KeySetting("WebParamKey", QStringLiteral("pH4#nV7wQz1^rM6yKs3@dXe9T"));
}
