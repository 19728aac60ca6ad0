/*
 * Starts the benchmark program again as a child process and collects what it prints, and reads
 * this process's own memory figures from Linux's /proc. RunBenchChild prepares the environment,
 * spawns the child with its standard output on a pipe, reads to the end, waits for the exit and
 * only then splits the output into phases and other lines. Failures come back as text in the
 * result's error field, so a caller has to look there before using the times.
 */
#include "child_process.h"

#include "bench_files.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// The child's environment: the program's settings folders in the scratch
// folder, so no user's registry file is read or written.
std::vector<std::string> ChildEnvironment()
{
    // Made once, so all children of this process share the same settings folders, and what one
    // child writes there the next one finds.
    static const QString home = NewScratchFolder();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // Inherited values are dropped, so each variable appears once, with the scratch path.
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("XDG_CONFIG_HOME=" + (home + QStringLiteral("/config")).toStdString());
    env.push_back("XDG_DATA_HOME=" + (home + QStringLiteral("/data")).toStdString());
    return env;
}

}  // namespace

namespace {

// A "<field>: <n> kB" line of /proc/self/status; 0 when there is none.
long StatusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray head = QByteArray(field) + ':';
    // Reads until an empty result, as files in /proc give no usable size. From "VmHWM:   20480 kB"
    // the first word after the colon, 20480, is returned.
    for (QByteArray line; !(line = status.readLine()).isEmpty();) {
        if (line.startsWith(head)) {
            return line.mid(head.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

}  // namespace

long PeakRssKiB()
{
    return StatusKiB("VmHWM");
}

long ResidentKiB()
{
    return StatusKiB("VmRSS");
}

long AnonymousResidentKiB()
{
    return StatusKiB("RssAnon");
}

bool ResetPeakRss()
{
    // Writing 5 here makes Linux set the peak (VmHWM) back to the current resident size, so a
    // later PeakRssKiB covers only what follows.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

ChildRun RunBenchChild(const std::string& argument, const char* lastPhase)
{
    ChildRun run;
    std::vector<char*> argv = {const_cast<char*>("coinharbor_bench"), const_cast<char*>(argument.c_str()),
                               nullptr};
    // Owns the strings that envp points into, so it must stay unchanged until the spawn; the same
    // holds for launch.
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    // The child's clock starts at the spawn: the steady clock is the
    // system's monotonic one, the same in both processes.
    std::string launch = std::string(kLaunchVariable) + '=' +
                         std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            Clock::now().time_since_epoch())
                                            .count());
    envp.push_back(launch.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        run.error = "pipe failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its own write end, or the read below would never see the end of
    // the output.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        run.error = "posix_spawn failed: " + std::to_string(spawned);
        return run;
    }
    std::string output;
    char buffer[4096];
    // The pipe is emptied before waitpid: a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            output.append(buffer, std::size_t(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.processMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = "the child failed (status " + std::to_string(status) + "): " + output;
        return run;
    }

    std::size_t from = 0;
    while (from < output.size()) {
        // A last line without a newline ends at the end of the output.
        const std::size_t end = std::min(output.find('\n', from), output.size());
        const std::string line = output.substr(from, end - from);
        from = end + 1;
        char name[64] = {};
        double ms = 0;
        long rss = 0;
        // "phase open 12.5 20480" stores 12.5 ms under "open" and raises the peak to 20480 if it
        // was lower. The width 63 leaves room for the closing zero in name.
        if (std::sscanf(line.c_str(), "phase %63s %lf %ld", name, &ms, &rss) == 3) {
            run.phaseMs[name] = ms;
            run.peakRssKiB = std::max(run.peakRssKiB, double(rss));
        } else {
            run.otherLines.push_back(line);
        }
    }
    // Catches a child that exited with 0 but stopped short of its last phase; the phases it did
    // report stay in the result.
    if (run.phaseMs.count(lastPhase) == 0) {
        run.error = "the child did not report every phase: " + output;
    }
    return run;
}

}  // namespace bench
