// System facts the program once read from Windows and that Linux has no
// equivalent for.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// The system's "ANSI" code page (what GetACP answered). Linux texts are
// UTF-8: 65001, unless a test set another.
int SystemAnsiCodePage();
// 0 goes back to the system's own answer.
void SetSystemAnsiCodePageForTest(int codePage);

// The machine's identifier (QSysInfo's); tests inject their own source, an
// empty one goes back to the system's.
QByteArray MachineId();
void SetMachineIdSource(std::function<QByteArray()> source);

// A number standing for the machine: a one-way hash of its identifier under
// a label, so the identifier itself is never shown; "0" without one.
QString MachineNumber(const char* label);
// The runtime library's device numbers: the serial number text and the
// hardware number (the labels "serial" and "hardware").
QString DeviceSerialNumber();
quint32 HardwareNumber();
// The system's version text, as the site's registration names the platform:
// the kernel's version (ASCII letters, digits, "." "-" and "_" only).
QString PlatformVersionText();

}  // namespace platform
