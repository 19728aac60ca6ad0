// Handheld transfer's tests: a fresh program state on temporary folders,
// handheld transfer installed, the manual clock in place of the timers, and
// the Pocket PC's program folder ready below its device folder.
#pragma once

#include "device_folders.h"
#include "testenv.h"

#include "handheld/handheld_install.h"
#include "handheld/handheld_state.h"
#include "platform/ui/timer_source.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

inline QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) {
        list << QString::fromLatin1(name);
    }
    return list;
}

class HandheldTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        previousTimers_ = platform::SetTimerSource(&timers_);
        InstallHandheld();
    }
    void TearDown() override
    {
        // The device goes before the clock its timers run on.
        ResetHandheldState();
        platform::SetTimerSource(previousTimers_);
        DataFolderTest::TearDown();
    }

    // The default program folder on the device, as the device writes it, and
    // where it lies on this computer.
    static QString RemoteFolder() { return QStringLiteral("\\Program Files\\Orvantec\\Coinharbor"); }
    QString RemoteLocal() const
    {
        return DeviceFolder(SyncDevice::PocketPC) + QStringLiteral("/Program Files/Orvantec/Coinharbor");
    }
    void MakeRemoteFolder() { ASSERT_TRUE(QDir().mkpath(RemoteLocal())); }
    // A fresh handheld state and an empty device folder (none at all when
    // withFolder is false).
    void FreshPocketPc(bool withFolder = true)
    {
        ResetHandheldState();
        QDir(DeviceFolder(SyncDevice::PocketPC)).removeRecursively();
        if (withFolder) {
            MakeRemoteFolder();
        }
    }

    QString WriteFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
        return path;
    }

    // The transfer dot's steps, in the order the copies placed it.
    static QList<int> DotSteps()
    {
        QList<int> steps;
        for (const QString& call : PlaceholderProgressCalls()) {
            if (call.startsWith(QLatin1String("MoveTransferDot "))) {
                steps << call.mid(16).toInt();
            }
        }
        return steps;
    }

    platform::PocketPcDevice& Device() { return *HandheldState().PocketPc; }
    platform::PocketPcFaults& Faults() { return Device().Faults(); }

    platform::ManualTimerSource timers_;

private:
    platform::TimerSource* previousTimers_ = nullptr;
};
