// The runtime tests' second process (runtime_child.cpp), driven through its
// printed lines, and an environment variable set for one test.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace runtimetest {

// How long a child may take to print its next line or to end: far above
// what it takes on a machine loaded by other builds and test runs; only a
// failing test waits that long.
constexpr int kChildTimeoutMs = 120000;

class RuntimeChild {
public:
    // Starts runtime_child with these arguments; environment overrides are
    // "NAME=value" entries over this process's environment.
    explicit RuntimeChild(const QStringList& arguments, const QStringList& environment = {});
    ~RuntimeChild();  // kills it when still running
    RuntimeChild(const RuntimeChild&) = delete;
    RuntimeChild& operator=(const RuntimeChild&) = delete;

    bool Started() const;
    // The next line it prints, without the line end; empty when it printed
    // none before the timeout or ended without one.
    QString NextLine();
    // Sends the signal and returns at once.
    void Signal(int signal);
    // SIGKILL and wait until it is gone.
    void Kill();
    // Waits for its end: true when it ended on its own, with *exitCode.
    bool WaitNormalExit(int* exitCode);
    // Whether it ended, waiting for it: killed by a signal.
    bool WaitCrashExit();

private:
    std::unique_ptr<QProcess> process_;
};

// Sets (or, with no value, removes) an environment variable until the end of
// the scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<QString>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    bool wasSet_;
    QByteArray old_;
};

}  // namespace runtimetest
