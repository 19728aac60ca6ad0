// Small services the rest of the program takes from the system: copying list
// rows, resolving a host name, naming the system version and special folders.
// Right-to-left window layout and window style bits act on widgets:
// foundation/widgets/window_helpers.h.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace platform {
class ListControl;
}

// Appends every row of source to target (text and ItemData), in order (a
// sorted target puts each in its place); the rows whose ItemData equals
// currentItemData are selected. The target is shown once, after the copy,
// by whoever shows it.
void CopyListItems(const platform::ListControl& source, platform::ListControl& target, qint32 currentItemData);

// The first IPv4 address of the host as dotted decimal numbers, or the empty
// text when the name does not resolve (no message).
QString GetIPFromHostName(const QString& hostName);
// The resolver behind GetIPFromHostName; tests install one so that nothing
// leaves the machine. An empty function restores QHostInfo. Returns the one
// it replaces.
using HostLookup = std::function<QList<QHostAddress>(const QString& hostName)>;
HostLookup SetHostLookup(HostLookup lookup);

// The running system's version name as the program has always named Windows
// versions ("WindowsXP", ...); on any other system "Unknown Windows Version".
QString GetWindowsVersion();
// The name of a Windows version by major and minor version and platform.
QString WindowsVersionName(int major, int minor, bool platformNT);

// The folder for a special-folder number (CSIDL) ending in "/", or the empty
// text for a number with no folder here. The folder is not created.
QString GetSpecialFolder(int csidl);
