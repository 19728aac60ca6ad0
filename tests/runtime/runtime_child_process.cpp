/*
 * Starts the child program, reads its printed lines with bounded waits and tells a normal end from
 * a death by signal; a second class puts an environment variable back when its scope ends. The
 * calls on the child all work on one QProcess, which the destructor kills if it still runs. Lines
 * the child printed stay readable after its end, so a test may wait for the exit before reading
 * them.
 */
#include "runtime_child_process.h"

#include <QProcessEnvironment>

#include <signal.h>

namespace runtimetest {

RuntimeChild::RuntimeChild(const QStringList& arguments, const QStringList& environment)
    : process_(std::make_unique<QProcess>())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        const qsizetype at = entry.indexOf(QLatin1Char('='));
        // The value is everything after the first '=': "A=b=c" sets A to "b=c".
        env.insert(entry.left(at), entry.mid(at + 1));
    }
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral(COINHARBOR_RUNTIME_CHILD), arguments);
    process_->waitForStarted(kChildTimeoutMs);
}

RuntimeChild::~RuntimeChild()
{
    Kill();
}

bool RuntimeChild::Started() const
{
    return process_->processId() > 0;
}

QString RuntimeChild::NextLine()
{
    while (!process_->canReadLine()) {
        if (process_->state() == QProcess::NotRunning || !process_->waitForReadyRead(kChildTimeoutMs)) {
            break;
        }
    }
    return QString::fromUtf8(process_->readLine()).trimmed();
}

void RuntimeChild::Signal(int signal)
{
    if (const qint64 pid = process_->processId(); pid > 0) {
        ::kill(pid_t(pid), signal);
    }
}

void RuntimeChild::Kill()
{
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(kChildTimeoutMs);
    }
}

bool RuntimeChild::WaitNormalExit(int* exitCode)
{
    // waitForFinished also returns false for a process that has already ended, so only one still
    // running counts as a timeout.
    if (!process_->waitForFinished(kChildTimeoutMs) && process_->state() != QProcess::NotRunning) {
        return false;
    }
    *exitCode = process_->exitCode();
    return process_->exitStatus() == QProcess::NormalExit;
}

bool RuntimeChild::WaitCrashExit()
{
    if (!process_->waitForFinished(kChildTimeoutMs) && process_->state() != QProcess::NotRunning) {
        return false;
    }
    return process_->exitStatus() == QProcess::CrashExit;
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<QString>& value)
    : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
{
    // An empty string is still a value: it sets the variable to empty, which differs from removing
    // it.
    if (value) {
        qputenv(name, value->toLocal8Bit());
    } else {
        qunsetenv(name);
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (wasSet_) {
        qputenv(name_, old_);
    } else {
        qunsetenv(name_);
    }
}

}  // namespace runtimetest
