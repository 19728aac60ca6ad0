/*
 * Gathers small system services that do not depend on each other: copying list rows, finding a
 * host's IPv4 address, naming the Windows version and finding special folders. Only the host
 * lookup keeps state: SetHostLookup stores a resolver that GetIPFromHostName then uses through
 * LookUp in place of QHostInfo. What cannot be found comes back as an empty text, without a
 * message.
 */
#include "foundation/platform_helpers.h"

#include <QHostInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <utility>

#include "platform/ui/list_control.h"

namespace {

HostLookup& InstalledLookup()
{
    // Created at first use and empty until a resolver is installed; LookUp takes the empty state
    // as the sign to ask QHostInfo.
    static HostLookup lookup;
    return lookup;
}

QList<QHostAddress> LookUp(const QString& hostName)
{
    if (InstalledLookup()) {
        return InstalledLookup()(hostName);
    }
    // Blocks the calling thread until the system answers, which can take a while on a slow
    // network.
    const QHostInfo info = QHostInfo::fromName(hostName);
    if (info.error() != QHostInfo::NoError) {
        return {};
    }
    return info.addresses();
}

}  // namespace

void CopyListItems(const platform::ListControl& source, platform::ListControl& target, qint32 currentItemData)
{
    // Rows are read by value first: source and target may be the same list.
    const QList<platform::ListRow> rows = source.rows();
    for (const platform::ListRow& row : rows) {
        const int index = target.addItem(row.text, row.itemData);
        // Selected right after the row is added, while index still points at it; in a sorted
        // target a later row may push it down.
        if (row.itemData == currentItemData) {
            target.setSelected(index, true);
        }
    }
}

HostLookup SetHostLookup(HostLookup lookup)
{
    // Hands back the former resolver, so a caller can put it back when done.
    return std::exchange(InstalledLookup(), std::move(lookup));
}

QString GetIPFromHostName(const QString& hostName)
{
    // A blank name is answered here and never reaches the resolver.
    if (hostName.trimmed().isEmpty()) {
        return {};
    }
    for (const QHostAddress& address : LookUp(hostName)) {
        bool isV4 = false;
        const quint32 value = address.toIPv4Address(&isV4);
        if (isV4) {
            return QStringLiteral("%1.%2.%3.%4")
                .arg((value >> 24) & 0xFF)
                .arg((value >> 16) & 0xFF)
                .arg((value >> 8) & 0xFF)
                .arg(value & 0xFF);
        }
    }
    return {};
}

QString WindowsVersionName(int major, int minor, bool platformNT)
{
    // The minor number matters only for major 5 and for major 4 without NT. A 5 with a minor above
    // 1 gives an empty text, whereas a major not listed, such as 10, gives the unknown name.
    switch (major) {
    case 3:
        return platformNT ? QStringLiteral("Windows NT3") : QStringLiteral("Windows3");
    case 4:
        if (platformNT) {
            return QStringLiteral("WindowsNT4");
        }
        return minor == 0 ? QStringLiteral("Windows95") : QStringLiteral("Windows98");
    case 5:
        if (minor == 0) {
            return QStringLiteral("Windows2000");
        }
        if (minor == 1) {
            return QStringLiteral("WindowsXP");
        }
        return {};
    default:
        return QStringLiteral("Unknown Windows Version");
    }
}

QString GetWindowsVersion()
{
    if (QSysInfo::kernelType() != QLatin1String("winnt")) {
        // Major 0 matches no case, so other systems get the unknown name from the same place.
        return WindowsVersionName(0, 0, false);
    }
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    // value() gives an empty text for a missing part, which toInt turns into 0. "5.1.2600" passes
    // 5 and 1 and gives "WindowsXP".
    return WindowsVersionName(parts.value(0).toInt(), parts.value(1).toInt(), true);
}

QString GetSpecialFolder(int csidl)
{
    QStandardPaths::StandardLocation location;
    // Only the low byte chooses the folder, so 0x801A gives the same one as 0x1A.
    switch (csidl & 0xFF) {
    case 0x00:  // desktop
    case 0x10:  // desktop folder
        location = QStandardPaths::DesktopLocation;
        break;
    case 0x02:  // programs
        location = QStandardPaths::ApplicationsLocation;
        break;
    case 0x05:  // documents
        location = QStandardPaths::DocumentsLocation;
        break;
    case 0x0D:  // music
        location = QStandardPaths::MusicLocation;
        break;
    case 0x0E:  // videos
        location = QStandardPaths::MoviesLocation;
        break;
    case 0x14:  // fonts
        location = QStandardPaths::FontsLocation;
        break;
    case 0x1A:  // the user's roaming application data: settings
        location = QStandardPaths::GenericConfigLocation;
        break;
    case 0x1C:  // the user's local application data
        location = QStandardPaths::GenericDataLocation;
        break;
    case 0x20:  // internet cache
        location = QStandardPaths::GenericCacheLocation;
        break;
    case 0x27:  // pictures
        location = QStandardPaths::PicturesLocation;
        break;
    case 0x28:  // the user's profile
        location = QStandardPaths::HomeLocation;
        break;
    default:
        return {};
    }
    const QString path = QStandardPaths::writableLocation(location);
    // Without this test an unknown location would become "/", the root folder.
    if (path.isEmpty()) {
        return {};
    }
    // Callers can append a file name directly; a path that already ends in a slash does not get a
    // second one.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

