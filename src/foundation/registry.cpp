#include "foundation/registry.h"

#include "foundation/foundation_state.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

// Every value lies directly under this one group, as under the program's key.
constexpr auto kProgramKey = "Coinharbor";
// Values are read through a buffer of this many characters.
constexpr int kValueBufferChars = 1023;

QString DefaultRegistryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvantec/Coinharbor.conf");
}

}  // namespace

void SetRegistryFile(const QString& path)
{
    Foundation().registryFile = path;
}

QString RegistryFile()
{
    const QString& file = Foundation().registryFile;
    return file.isEmpty() ? DefaultRegistryFile() : file;
}

QString GetRegValue(const QString& valueName)
{
    QSettings store(RegistryFile(), QSettings::IniFormat);
    store.beginGroup(kProgramKey);
    QString value = store.value(valueName).toString();
    if (value.endsWith(QChar(0))) {
        value.chop(1);
    }
    return value.left(kValueBufferChars);
}

void SetRegValue(const QString& valueName, const QString& value)
{
    QSettings store(RegistryFile(), QSettings::IniFormat);
    store.beginGroup(kProgramKey);
    store.setValue(valueName, value);
    store.endGroup();
    store.sync();
}

void DeleteRegValue(const QString& valueName)
{
    QSettings store(RegistryFile(), QSettings::IniFormat);
    store.beginGroup(kProgramKey);
    if (store.contains(valueName)) {
        store.remove(valueName);
    }
    store.endGroup();
    store.sync();
}

int GetWindowsState()
{
    return GetRegValue(QStringLiteral("WindowsState")) == QLatin1String("2") ? 2 : 0;
}

bool RegisterServer(const QString& /*componentFile*/, bool /*doRegister*/)
{
    return true;
}
