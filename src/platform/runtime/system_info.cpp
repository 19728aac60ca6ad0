/*
 * Answers questions about the machine from Qt's QSysInfo, with two replaceable globals for tests,
 * and derives the device numbers by hashing the machine's identifier under a label.
 */
#include "platform/runtime/system_info.h"

#include <QCryptographicHash>
#include <QSysInfo>

namespace platform {

namespace {

constexpr int kUtf8CodePage = 65001;
int g_testCodePage = 0;
std::function<QByteArray()> g_machineId;

}  // namespace

int SystemAnsiCodePage()
{
    return g_testCodePage != 0 ? g_testCodePage : kUtf8CodePage;
}

void SetSystemAnsiCodePageForTest(int codePage)
{
    g_testCodePage = codePage;
}

QByteArray MachineId()
{
    return g_machineId ? g_machineId() : QSysInfo::machineUniqueId();
}

void SetMachineIdSource(std::function<QByteArray()> source)
{
    g_machineId = std::move(source);
}

QString MachineNumber(const char* label)
{
    const QByteArray id = MachineId();
    if (id.isEmpty()) {
        return QStringLiteral("0");
    }
    // The zero byte keeps label and identifier apart: without it "a" with "bc" and "ab" with "c"
    // would hash alike.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(label) + '\0' + id, QCryptographicHash::Sha256);
    quint32 number = 0;
    for (int i = 0; i < 4; ++i) {
        // The first digest byte ends up highest: 01 02 03 04 gives 0x01020304, returned as
        // "16909060".
        number = (number << 8) | quint8(digest.at(i));
    }
    return QString::number(number);
}

QString DeviceSerialNumber()
{
    return MachineNumber("serial");
}

quint32 HardwareNumber()
{
    return MachineNumber("hardware").toUInt();
}

QString PlatformVersionText()
{
    // Sent as it stands in a query: anything that could end a value goes.
    QString text;
    for (const QChar c : QSysInfo::kernelVersion()) {
        // isLetterOrNumber alone would let non-ASCII letters through. A version 5.15.0+ comes out
        // as 5.15.0.
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            text += c;
        } else if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')) {
            text += c;
        }
    }
    return text;
}

}  // namespace platform
