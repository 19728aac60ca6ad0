/*
 * Maps the paths and names a device writes onto a local folder, and matches names against wildcard
 * patterns. The work is done on the text alone, without looking at the disk, so a mapped path may
 * name a file that does not exist. A path is refused as a whole rather than repaired when one of
 * its parts is not acceptable.
 */
#include "platform/devices/device_paths.h"

#include <QStringList>

namespace platform {
namespace {

bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return true;
        }
    }
    return false;
}

bool IsDrivePart(const QString& part)
{
    return part.size() == 2 && part[1] == QLatin1Char(':') && part[0].isLetter();
}

}  // namespace

std::optional<QString> MapDevicePath(const QString& root, const QString& devicePath, DriveRule drives)
{
    // With an empty root, "a" would become "/a", a path from the top of the desktop's file system.
    if (root.isEmpty() || devicePath.startsWith(QLatin1Char('/')) ||
        devicePath.startsWith(QStringLiteral("\\\\")) || HasControlCharacter(devicePath)) {
        return std::nullopt;
    }
    QString normal = devicePath;
    normal.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QStringList parts = normal.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString path = root;
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        // Only the first part may be a drive; a later "C:" falls to the colon test below and is
        // refused. With AsTopFolder, "c:\My\.\a.txt" below "/r" gives "/r/C/My/a.txt".
        if (i == 0 && IsDrivePart(part)) {
            if (drives == DriveRule::Refused) {
                return std::nullopt;
            }
            part = part.left(1).toUpper();
        } else if (part == QLatin1String("..") || part.contains(QLatin1Char(':'))) {
            return std::nullopt;
        } else if (part == QLatin1String(".")) {
            continue;
        }
        path += QLatin1Char('/') + part;
    }
    return path;
}

bool IsPlainDeviceName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String("..")) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !HasControlCharacter(name);
}

bool MatchesDevicePattern(const QString& name, const QString& pattern)
{
    // Greedy match with one back-track point for the last "*".
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') || pattern[p].toLower() == name[n].toLower())) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            // Lets the last "*" take one more character and tries again behind it: "*ab" fails on
            // "aab" from the first "a", then matches from the second.
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match empty text, so "a*" takes "a".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace platform
