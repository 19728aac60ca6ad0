// The folders that stand for the handheld devices, filled from one small
// data set of table files for the handheld transfer tests. Each device's
// Accounts table holds one account whose name is the label given, so a test
// can tell where a received data set came from.
//
// Layouts (below the device's folder, DeviceFolder(device)):
//   Pocket PC  Program Files/Orvantec/Coinharbor/   the program's folder
//   P800/P900  C/system/APPS/Coinharbor/, D/        the phone's drives
//   Palm       <user>/Backup/, <user>/Install/      a HotSync user's backup and install queue
//   Nokia      Coinharbor/
//   Laptop     any folder
#pragma once

#include "datastore/table_schemas.h"
#include "handheld/device_folders.h"
#include "handheld/handheld_state.h"
#include "platform/tablestore/tablestore.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace device_folders {

// The data set: every kind of file the copies tell apart (tables of both
// transaction sets, personal fields, settings, the sync schedule, rate and
// series files, payments and balances, fund and language tables).
inline QList<QPair<QString, QString>> DataSetTables()
{
    const QString fund = QStringLiteral("ID long,Name string");
    return {
        {QStringLiteral("Accounts"), AccountsSchema},
        {QStringLiteral("Persons"), PersonsSchema},
        {QStringLiteral("Actions"), ActionsSchema},
        {QStringLiteral("NActions"), ActionsSchema},
        {QStringLiteral("CBAccountFields"), PersonalFieldsSchema},
        {QStringLiteral("CBNActionFields"), PersonalFieldsSchema},
        {QStringLiteral("Def"), SettingsSchema},
        {QStringLiteral("DataDef"), SettingsSchema},
        {QStringLiteral("Sync"), SyncSchema},
        {QStringLiteral("R1"), RatesSchema},
        {QStringLiteral("H2"), RatesSchema},
        {QStringLiteral("I3"), RatesSchema},
        {QStringLiteral("G4"), RatesSchema},
        {QStringLiteral("S5"), RatesSchema},
        {QStringLiteral("p7"), PaymentsSchema},
        {QStringLiteral("b7"), BalancesSchema},
        {QStringLiteral("KupotFI"), fund},
        {QStringLiteral("KupotGemel"), fund},
        {QStringLiteral("RscHebrew"), LanguageTableSchema},
        {QStringLiteral("RscRussian"), LanguageTableSchema},
    };
}

// The data set's file names with ".pdb", in the order above.
inline QStringList DataSetFileNames()
{
    QStringList names;
    for (const auto& [name, schema] : DataSetTables()) {
        names << name + QStringLiteral(".pdb");
    }
    return names;
}

// Writes the data set into folder (made when missing), its account named
// label. The tables are made in a scratch folder and copied as plain files,
// so the table store holds nothing of the device's files.
inline void FillDataSet(const QString& folder, const QString& label)
{
    namespace db = AFCoreDatabase;
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    for (const auto& [name, schema] : DataSetTables()) {
        const QString base = scratch.filePath(name);
        const db::Handle h = db::CreateDatabase(base, db::TypeDATA, db::CreatorSave);
        ASSERT_GT(h, 0) << name.toStdString();
        ASSERT_TRUE(db::CreateTable(h, name, schema)) << name.toStdString();
        if (name == QLatin1String("Accounts")) {
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(db::SetField(h, 0, qint32(1)));
            ASSERT_TRUE(db::SetField(h, 10, label));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        db::CloseDatabase(h);
    }
    ASSERT_TRUE(db::CheckpointDatabases(scratch.path()));
    for (const auto& [name, schema] : DataSetTables()) {
        const QString file = name + QStringLiteral(".pdb");
        QFile::remove(folder + QLatin1Char('/') + file);
        ASSERT_TRUE(QFile::copy(scratch.filePath(file), folder + QLatin1Char('/') + file)) << file.toStdString();
    }
}

// The Pocket PC's program folder, filled; answers its local path.
inline QString FillPocketPc(const QString& label = QStringLiteral("Pocket PC"))
{
    const QString folder = DeviceFolder(SyncDevice::PocketPC) + QStringLiteral("/Program Files/Orvantec/Coinharbor");
    FillDataSet(folder, label);
    return folder;
}

// The phone's drives C and D, the program's folder on C filled; answers it.
inline QString FillPhone(const QString& label = QStringLiteral("P800"))
{
    const QString root = DeviceFolder(SyncDevice::P800);
    EXPECT_TRUE(QDir().mkpath(root + QStringLiteral("/D")));
    const QString folder = root + QStringLiteral("/C/system/APPS/Coinharbor");
    FillDataSet(folder, label);
    return folder;
}

// A HotSync user: the backup folder filled, the install queue empty; answers
// the user's folder.
inline QString FillPalmUser(const QString& user, const QString& label = QString())
{
    const QString folder = DeviceFolder(SyncDevice::Palm) + QLatin1Char('/') + user;
    FillDataSet(folder + QStringLiteral("/Backup"), label.isEmpty() ? QStringLiteral("Palm ") + user : label);
    EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/Install")));
    return folder;
}

// The Nokia phone's folder of the program, filled; answers its local path.
inline QString FillNokia(const QString& label = QStringLiteral("Nokia"))
{
    const QString folder = DeviceFolder(SyncDevice::Nokia) + QStringLiteral("/Coinharbor");
    FillDataSet(folder, label);
    return folder;
}

// A Laptop's folder: any folder, filled.
inline QString FillLaptop(const QString& folder, const QString& label = QStringLiteral("Laptop"))
{
    FillDataSet(folder, label);
    return folder;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ".pdb" names of a folder, sorted.
inline QStringList TableFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name);
}

}  // namespace device_folders
