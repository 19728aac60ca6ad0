// Helpers of the settings tests: reading the settings tables directly and
// taking a snapshot of every catalogued variable.
#pragma once

#include "datastore/setting_catalogue.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

// One record of a settings table as stored.
struct StoredSetting {
    qint32 value = 0;
    QString text;
    bool operator==(const StoredSetting&) const = default;
};

// The record of the DefID in Def (useDataDef 0) or DataDef (1), read straight
// from the file; nothing when the file or the record is missing.
inline std::optional<StoredSetting> StoredRecord(qint32 defId, int useDataDef)
{
    AFCoreDatabase::Handle h = 0;
    if (!OpenPDBFile(GetDefTableName(useDataDef), h, OpenModeRead, 0)) {
        return std::nullopt;
    }
    std::optional<StoredSetting> result;
    if (AFCoreDatabase::FindFirst(h, 0, QVariant(defId))) {
        result = StoredSetting{AFCoreDatabase::GetField(h, 1).toInt(), AFCoreDatabase::GetField(h, 2).toString()};
    }
    AFCoreDatabase::CloseDatabase(h);
    return result;
}

// Every record of a settings table, by DefID.
inline QMap<qint32, StoredSetting> StoredRecords(int useDataDef)
{
    QMap<qint32, StoredSetting> records;
    AFCoreDatabase::Handle h = 0;
    if (!OpenPDBFile(GetDefTableName(useDataDef), h, OpenModeRead, 0)) {
        return records;
    }
    for (AFCoreDatabase::MoveFirst(h); !AFCoreDatabase::IsEOF(h); AFCoreDatabase::MoveNext(h)) {
        records.insert(AFCoreDatabase::GetField(h, 0).toInt(),
                       StoredSetting{AFCoreDatabase::GetField(h, 1).toInt(), AFCoreDatabase::GetField(h, 2).toString()});
    }
    AFCoreDatabase::CloseDatabase(h);
    return records;
}

// Adds records to a settings table as an older program would have left them.
inline void PutStoredRecords(int useDataDef, const QList<std::pair<qint32, StoredSetting>>& records)
{
    DefTable table;
    ASSERT_TRUE(OpenDefDatabase(true, OpenModeReadWrite, useDataDef, table));
    for (const auto& [id, stored] : records) {
        ASSERT_TRUE(AFCoreDatabase::AddNew(table.handle));
        AFCoreDatabase::SetField(table.handle, 0, QVariant(id));
        AFCoreDatabase::SetField(table.handle, 1, QVariant(stored.value));
        AFCoreDatabase::SetField(table.handle, 2, QVariant(stored.text));
        ASSERT_TRUE(AFCoreDatabase::UpdateRecord(table.handle));
    }
    CloseDefDatabase(table);
}

// The value of a catalogue target as text, or a null text when the target
// holds no variable.
inline QString TargetText(const SettingTarget& target)
{
    return std::visit(
        [](auto accessor) -> QString {
            using A = decltype(accessor);
            if constexpr (std::is_same_v<A, std::monostate>) {
                return QString();
            } else {
                const auto& value = accessor(Settings());
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, QString>) {
                    return QStringLiteral("s:") + value;
                } else if constexpr (std::is_same_v<T, bool>) {
                    return value ? QStringLiteral("b:1") : QStringLiteral("b:0");
                } else if constexpr (std::is_floating_point_v<T>) {
                    return QStringLiteral("f:") + QString::number(double(value), 'g', 17);
                } else {
                    return QStringLiteral("n:") + QString::number(value);
                }
            }
        },
        target);
}

// Every catalogued variable (both targets of each entry) and every list
// column separator, as text.
inline QMap<QString, QString> SnapshotSettings()
{
    QMap<QString, QString> snapshot;
    for (const SettingEntry& entry : SettingCatalogue()) {
        const QString key = QString::number(entry.firstDefId);
        if (!TargetText(entry.target).isNull()) {
            snapshot.insert(key + QStringLiteral("a"), TargetText(entry.target));
        }
        if (!TargetText(entry.secondTarget).isNull()) {
            snapshot.insert(key + QStringLiteral("b"), TargetText(entry.secondTarget));
        }
    }
    for (int list = 1; list <= 16; ++list) {
        for (int column = 1; column <= 3; ++column) {
            snapshot.insert(QStringLiteral("sep%1.%2").arg(list).arg(column),
                            QString::number(Settings().ListSeparatorX[list][column]));
        }
    }
    return snapshot;
}

// The keys whose values differ between two snapshots.
inline QStringList ChangedKeys(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value()) {
            changed << it.key();
        }
    }
    return changed;
}
