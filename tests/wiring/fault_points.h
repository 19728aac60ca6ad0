// A command of the program run once with the store's file calls counted,
// then again from the same start with one call failing each time (a lock
// held by another process, a full disk, anything else a read or write
// error): every call when there are few, an even spread of them otherwise.
#pragma once

#include "../tablestore/fault_env.h"

#include "testenv.h"

#include "platform/tablestore/store_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace fault_points {

// Action IDs come from record numbers, which grow from one run to the next:
// each ID is replaced by its action's rank among the actions sorted by what
// else they hold, so that runs compare. keyed: (what else, ID) per action.
template <typename Key>
std::map<qint32, qint32> RanksOfIds(std::vector<std::pair<Key, qint32>> keyed)
{
    std::sort(keyed.begin(), keyed.end());
    std::map<qint32, qint32> rank;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        rank[keyed[i].second] = -qint32(i) - 1;  // negative: never a real ID
    }
    return rank;
}

inline qint32 Ranked(const std::map<qint32, qint32>& ranks, qint32 id)
{
    const auto it = ranks.find(id);
    return it == ranks.end() ? id : it->second;
}

struct Figures {
    long long calls = 0;  // file calls of the command run through
    int injected = 0;     // runs with one of them failing
};

// The environment of these runs. Never destroyed: a table opened within a
// run keeps the files it opened through it.
inline storetest::FaultEnv& Env()
{
    static auto* env = new storetest::FaultEnv;
    return *env;
}

// The calls to fail: all of them up to most, else most spread evenly from
// the first to the last.
inline std::vector<long long> ChosenCalls(long long calls, int most)
{
    std::vector<long long> out;
    if (calls <= most) {
        for (long long c = 1; c <= calls; ++c) {
            out.push_back(c);
        }
        return out;
    }
    for (int i = 0; i < most; ++i) {
        const long long c = 1 + (calls - 1) * i / (most - 1);
        if (out.empty() || out.back() != c) {
            out.push_back(c);
        }
    }
    return out;
}

// seed makes the start (with the real file system), command runs within the
// environment, check looks at the outcome (failedCall 0 for the run through).
// The program must not end in any run.
inline Figures RunWithFaults(const std::function<void()>& seed, const std::function<void()>& command,
                             const std::function<void(long long failedCall)>& check, int most)
{
    namespace db = AFCoreDatabase;
    storetest::FaultEnv& env = Env();
    Figures figures;
    const auto run = [&](long long failCall) {
        seed();
        env.calls = 0;
        env.failCallNumber = failCall;
        db::SetStoreEnv(&env);
        try {
            command();
        } catch (const ProgramEnded&) {
            ADD_FAILURE() << "the program ended";
        }
        db::SetStoreEnv(nullptr);
        env.failCallNumber = 0;
        return env.calls;
    };
    figures.calls = run(0);
    check(0);
    if (::testing::Test::HasFailure()) {
        return figures;
    }
    for (const long long call : ChosenCalls(figures.calls, most)) {
        SCOPED_TRACE(::testing::Message() << "file call " << call << " of " << figures.calls << " failed");
        run(call);
        ++figures.injected;
        check(call);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    return figures;
}

}  // namespace fault_points
