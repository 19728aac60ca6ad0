// Shared test scaffolding: temporary folders, answered message boxes and an
// intercepted end of the program.
#pragma once

#include "platform/ui/list_control.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

// Thrown in place of ending the program, so a fatal path can be followed.
struct ProgramEnded {
    int exitCode;
};

// Records every message box and answers it (OK unless answers are queued),
// and turns the end of the program into ProgramEnded. Restores both on
// destruction.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void QueueAnswer(int answer) { answers_.push_back(answer); }
    const QStringList& Texts() const { return texts_; }
    const QStringList& Captions() const { return captions_; }
    void Clear();

private:
    QStringList texts_;
    QStringList captions_;
    std::deque<int> answers_;
};

// A fresh temporary folder per test, which becomes the data folder, with the
// program folder beside it and a registry file of its own.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString DataPath() const { return dataFolder_; }
    QString ProgramPath() const { return programFolder_; }
    QString TempPath() const { return temp_->path(); }

    MessageBoxRecorder messages_;

private:
    std::unique_ptr<QTemporaryDir> temp_;
    QString dataFolder_;
    QString programFolder_;
};

// The tests' host look-up: "localhost" and loopback addresses only; every
// other name is not found, so no look-up leaves the machine.
QList<QHostAddress> LocalHostLookup(const QString& hostName);

// Every subsystem's state back to a fresh start, with these folders and
// registry file. Host names are looked up by LocalHostLookup, the system's
// connection state is not asked, and no authority beyond the system's is
// trusted. Each subsystem that keeps state adds its reset here.
void ResetProgramState(const QString& dataFolder, const QString& programFolder,
                       const QString& registryFile);

// The font every measuring test uses, so widths do not depend on the machine.
QString PinnedFontFamily();

// A list control's rows as "text=ItemData", a "*" after a selected row.
QStringList ListRows(const platform::ListControl& list);
