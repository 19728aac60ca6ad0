#include "platform/office/office_stages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

OfficeFailureHook& Hook()
{
    static OfficeFailureHook hook;
    return hook;
}

}  // namespace

OfficeFailureHook SetOfficeFailureHook(OfficeFailureHook hook)
{
    OfficeFailureHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

bool InjectedOfficeFailure(OfficeKind kind, OfficeStage stage, OfficeFailure& failure)
{
    if (!Hook() || !Hook()(kind, stage)) {
        return false;
    }
    failure.stage = stage;
    failure.text = QStringLiteral("the stage %1 failed").arg(int(stage));
    return true;
}

QString TemporaryTargetPath(const QString& target)
{
    const QFileInfo info(target);
    // The file is made and kept so the name stays ours; the library that
    // writes the document truncates it.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open()) {
        return {};
    }
    return file.fileName();
}

bool ReplaceTarget(const QString& temporary, const QString& target, OfficeFailure& failure)
{
    failure.stage = OfficeStage::Save;
    // rename(2) replaces the old file in one step, so a reader sees either
    // the old document or the whole new one.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        failure.text = QStringLiteral("the file could not be replaced: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

}  // namespace platform
