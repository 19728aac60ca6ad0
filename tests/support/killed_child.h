// A piece of work run in a forked child that a step hook kills (SIGKILL) at
// a chosen call, as a power loss or a kill would stop the program there.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// arm receives the hook to install (called at each step with the step's
// number); the child dies at its kill-th call. Fails when the child ended
// before reaching it.
inline ::testing::AssertionResult KilledAtCall(std::size_t kill,
                                               const std::function<void(std::function<void(int)>)>& arm,
                                               const std::function<void()>& work)
{
    const pid_t child = fork();
    if (child == -1) {
        return ::testing::AssertionFailure() << "no child process";
    }
    if (child == 0) {
        std::size_t calls = 0;
        arm([&calls, kill](int) {
            if (calls++ == kill) {
                raise(SIGKILL);
            }
        });
        work();
        _exit(3);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return ::testing::AssertionFailure() << "the child was not waited for";
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        return ::testing::AssertionFailure() << "the work did not reach the step";
    }
    return ::testing::AssertionSuccess();
}
