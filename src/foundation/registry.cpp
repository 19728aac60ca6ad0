#include "foundation/registry.h"

#include "foundation/foundation_state.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

// Every value lies directly under this one group, as under the program's key.
constexpr auto kProgramKey = "Coinharbor";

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
    const QVariant stored = store.value(valueName);
    // The store writes every value quoted as one string; a hand-edited line
    // such as "a, b" reads as a list, which is joined back.
    QString value = stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QStringLiteral(", "))
                                                              : stored.toString();
    if (value.endsWith(QChar(0))) {
        value.chop(1);
    }
    // Longer values than the classic 1023 characters are read whole: nothing
    // writes one, and cutting would lose data silently.
    return value;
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
