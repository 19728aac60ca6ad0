// A file-system environment over the real one that can lose power: it then
// leaves every file the store touched as a machine may find it afterwards.
//
// What it assumes of the disk:
// - A file's bytes are safe as of its last Sync (a file never synced has
//   none). The writes and truncations since reach the disk in order: any
//   prefix of them, and maybe the first bytes of the next write.
// - A name made, replaced or removed (a new file, Rename, RenameNoReplace,
//   Remove) is safe once its folder was synced. The ones since reach the disk
//   in order: any prefix of them.
// - Bytes belong to files, not names: a rename that is lost gives both names
//   their old files back, a removal that is lost brings the file back.
// Files found on disk when first touched count as safe as found; files the
// store never touched are left alone. Syncs only tell the model: the real
// disk is never synced, which would make the tests slow and prove nothing.
#pragma once

#include "platform/tablestore/store_env.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace storetest {

class PowerLossEnv : public AFCoreDatabase::StoreEnv {
public:
    using Status = AFCoreDatabase::EnvStatus;

    // Calls allowed before everything fails with EIO, as if the machine
    // stopped there; -1: no limit. The write that crosses the limit first
    // writes half of its bytes.
    long long crashAfter = -1;
    long long calls = 0;
    // Every call that changed something, for failure messages.
    std::string trace;

    Status ReadFile(const std::string& path, uint64_t maxSize, AFCoreDatabase::ByteBuffer& out,
                    const ReadObserver& observer = nullptr) override
    {
        return Dead() ? EIO : real_.ReadFile(path, maxSize, out, observer);
    }
    Status ReadAt(const std::string& path, uint64_t offset, size_t size, char* out) override
    {
        return Dead() ? EIO : real_.ReadAt(path, offset, size, out);
    }
    Status Stat(const std::string& path, AFCoreDatabase::EnvFileStamp& stamp) override
    {
        return Dead() ? EIO : real_.Stat(path, stamp);
    }
    Status OpenForWrite(const std::string& path, CreateMode mode,
                        std::unique_ptr<AFCoreDatabase::EnvFile>& file) override
    {
        if (Dead()) {
            return EIO;
        }
        int node = Touch(path);
        std::unique_ptr<AFCoreDatabase::EnvFile> inner;
        if (const Status e = real_.OpenForWrite(path, mode, inner); e != 0) {
            return e;
        }
        if (node < 0) {
            node = NewNode(std::string(), Base(path));
            SetNames(path, {{path, node}});
            Trace("create", path);
        } else if (mode == CreateTruncate) {
            Record(node, {true, 0, std::string()});
            Trace("truncate", path, 0);
        }
        file = std::make_unique<File>(*this, std::move(inner), node);
        return 0;
    }
    Status Rename(const std::string& from, const std::string& to) override
    {
        return DoRename(from, to, false);
    }
    Status RenameNoReplace(const std::string& from, const std::string& to) override
    {
        return DoRename(from, to, true);
    }
    Status Remove(const std::string& path) override
    {
        if (Dead()) {
            return EIO;
        }
        Touch(path);
        if (const Status e = real_.Remove(path); e != 0) {
            return e;
        }
        SetNames(path, {{path, -1}});
        Trace("remove", path);
        return 0;
    }
    Status SyncFolder(const std::string& folder) override
    {
        if (Dead()) {
            return EIO;
        }
        std::vector<NameChange> still;
        for (NameChange& c : pending_) {
            if (c.folder == folder) {
                for (const auto& [name, node] : c.sets) {
                    durableNames_[name] = node;
                }
            } else {
                still.push_back(std::move(c));
            }
        }
        pending_ = std::move(still);
        Trace("sync folder", folder);
        return 0;
    }
    Status Lock(const std::string& path, std::unique_ptr<AFCoreDatabase::EnvLock>& lock) override
    {
        if (Dead()) {
            return EIO;
        }
        const int node = Touch(path);
        if (const Status e = real_.Lock(path, lock); e != 0) {
            return e;
        }
        if (node < 0) {
            SetNames(path, {{path, NewNode(std::string(), Base(path))}});
        }
        return 0;
    }
    Status RealFolder(const std::string& folder, std::string& out) override
    {
        return real_.RealFolder(folder, out);
    }
    uint32_t Random() override { return real_.Random(); }

    // Rewrites every file the store touched as the disk holds it once the
    // power is back, one draw of rng for what of the unsafe part is kept.
    // Changes nothing of the model, so it may be drawn again after the
    // files were put back as the stop left them. Returns what it kept.
    std::string PowerLoss(std::mt19937& rng) const
    {
        std::string kept;
        std::map<std::string, int> names = durableNames_;
        const size_t named = std::uniform_int_distribution<size_t>(0, pending_.size())(rng);
        for (size_t i = 0; i < named; ++i) {
            for (const auto& [name, node] : pending_[i].sets) {
                names[name] = node;
            }
        }
        kept += "names " + std::to_string(named) + "/" + std::to_string(pending_.size()) + ";";
        std::map<int, std::string> survivors;
        for (const auto& [name, node] : names) {
            if (node < 0) {
                ::unlink(name.c_str());
                continue;
            }
            auto it = survivors.find(node);
            if (it == survivors.end()) {
                it = survivors.emplace(node, Survivor(nodes_[size_t(node)], rng, kept)).first;
            }
            WriteReal(name, it->second);
        }
        return kept;
    }

    // Where the model and the real files differ (empty when they agree):
    // a power loss drawn from a wrong model would prove nothing.
    std::string ModelMismatch() const
    {
        std::string out;
        for (const auto& [name, node] : names_) {
            AFCoreDatabase::ByteBuffer bytes;
            const Status e = real_.ReadFile(name, uint64_t(1) << 32, bytes);
            const std::string real = e == 0 ? std::string(bytes.data(), bytes.size()) : std::string();
            if (node < 0 ? e != ENOENT : e != 0 || real != nodes_[size_t(node)].current) {
                out += name + " ";
            }
        }
        return out;
    }

private:
    struct Change {
        bool truncate;
        uint64_t at;
        std::string bytes;
    };
    struct Node {
        std::string durable;
        std::string current;
        std::vector<Change> since;
        std::string base;  // the name it was made or found under, for the trace
    };
    // One name operation: the names it sets (-1: no file).
    struct NameChange {
        std::string folder;
        std::vector<std::pair<std::string, int>> sets;
    };

    class File : public AFCoreDatabase::EnvFile {
    public:
        File(PowerLossEnv& env, std::unique_ptr<AFCoreDatabase::EnvFile> inner, int node)
            : env_(env), inner_(std::move(inner)), node_(node)
        {
        }
        Status WriteAt(uint64_t offset, const char* data, size_t size) override
        {
            const bool crossing = env_.crashAfter >= 0 && env_.calls == env_.crashAfter;
            if (env_.Dead()) {
                if (crossing && inner_->WriteAt(offset, data, size / 2) == 0) {
                    env_.Record(node_, {false, offset, std::string(data, size / 2)});
                    env_.Trace("torn write", Name(), offset, size / 2);
                }
                return EIO;
            }
            if (const Status e = inner_->WriteAt(offset, data, size); e != 0) {
                return e;
            }
            env_.Record(node_, {false, offset, std::string(data, size)});
            env_.Trace("write", Name(), offset, size);
            return 0;
        }
        Status Truncate(uint64_t size) override
        {
            if (env_.Dead()) {
                return EIO;
            }
            if (const Status e = inner_->Truncate(size); e != 0) {
                return e;
            }
            env_.Record(node_, {true, size, std::string()});
            env_.Trace("truncate", Name(), size);
            return 0;
        }
        Status Sync() override
        {
            if (env_.Dead()) {
                return EIO;
            }
            Node& n = env_.nodes_[size_t(node_)];
            n.durable = n.current;
            n.since.clear();
            env_.Trace("sync", Name());
            return 0;
        }

    private:
        const std::string& Name() const { return env_.nodes_[size_t(node_)].base; }
        PowerLossEnv& env_;
        std::unique_ptr<AFCoreDatabase::EnvFile> inner_;
        int node_;
    };

    Status DoRename(const std::string& from, const std::string& to, bool noReplace)
    {
        if (Dead()) {
            return EIO;
        }
        const int node = Touch(from);
        Touch(to);
        const Status e = noReplace ? real_.RenameNoReplace(from, to) : real_.Rename(from, to);
        if (e != 0) {
            return e;
        }
        SetNames(to, {{from, -1}, {to, node}});
        Trace("rename", Base(from) + " to " + Base(to));
        return 0;
    }

    // Counts the call; true when the machine has stopped.
    bool Dead()
    {
        ++calls;
        return crashAfter >= 0 && calls > crashAfter;
    }

    // The file under path as the model knows it; a name seen for the first
    // time is taken as the disk holds it, safely.
    int Touch(const std::string& path)
    {
        if (const auto it = names_.find(path); it != names_.end()) {
            return it->second;
        }
        int node = -1;
        AFCoreDatabase::ByteBuffer bytes;
        if (real_.ReadFile(path, uint64_t(1) << 32, bytes) == 0) {
            const std::string content(bytes.data(), bytes.size());
            node = NewNode(content, Base(path));
            nodes_[size_t(node)].durable = content;
        }
        names_[path] = node;
        durableNames_[path] = node;
        return node;
    }

    int NewNode(const std::string& content, const std::string& base)
    {
        nodes_.push_back(Node{std::string(), content, {}, base});
        return int(nodes_.size()) - 1;
    }

    void SetNames(const std::string& path, std::vector<std::pair<std::string, int>> sets)
    {
        for (const auto& [name, node] : sets) {
            names_[name] = node;
        }
        const size_t slash = path.rfind('/');
        pending_.push_back({slash == std::string::npos ? std::string() : path.substr(0, slash),
                            std::move(sets)});
    }

    void Record(int node, const Change& change)
    {
        Node& n = nodes_[size_t(node)];
        Apply(n.current, change);
        n.since.push_back(change);
    }

    static void Apply(std::string& bytes, const Change& c)
    {
        if (c.truncate) {
            bytes.resize(c.at);
            return;
        }
        if (bytes.size() < c.at + c.bytes.size()) {
            bytes.resize(c.at + c.bytes.size());
        }
        bytes.replace(c.at, c.bytes.size(), c.bytes);
    }

    static std::string Survivor(const Node& n, std::mt19937& rng, std::string& kept)
    {
        std::string bytes = n.durable;
        const size_t count = std::uniform_int_distribution<size_t>(0, n.since.size())(rng);
        for (size_t i = 0; i < count; ++i) {
            Apply(bytes, n.since[i]);
        }
        if (n.since.empty()) {
            return bytes;
        }
        kept += " " + n.base + " " + std::to_string(count) + "/" + std::to_string(n.since.size());
        const bool tearable = count < n.since.size() && !n.since[count].truncate && !n.since[count].bytes.empty();
        if (tearable && rng() % 2 == 0) {
            Change torn = n.since[count];
            torn.bytes.resize(std::uniform_int_distribution<size_t>(0, torn.bytes.size() - 1)(rng));
            Apply(bytes, torn);
            kept += " and " + std::to_string(torn.bytes.size()) + " bytes";
        }
        kept += ";";
        return bytes;
    }

    void WriteReal(const std::string& path, const std::string& bytes) const
    {
        AFCoreDatabase::ByteBuffer now;
        if (real_.ReadFile(path, uint64_t(1) << 32, now) == 0 && std::string(now.data(), now.size()) == bytes) {
            return;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            return;
        }
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                break;
            }
            done += size_t(n);
        }
        ::close(fd);
    }

    static std::string Base(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    void Trace(const char* what, const std::string& name, long long a = -1, long long b = -1)
    {
        trace += "#" + std::to_string(calls) + " " + what + " " + Base(name);
        if (a >= 0) {
            trace += " @" + std::to_string(a);
        }
        if (b >= 0) {
            trace += "+" + std::to_string(b);
        }
        trace += "\n";
    }

    std::vector<Node> nodes_;
    std::map<std::string, int> durableNames_;  // as safe on disk
    std::map<std::string, int> names_;         // as the real folder holds them now
    std::vector<NameChange> pending_;          // since their folder's last sync
    mutable AFCoreDatabase::PosixStoreEnv real_;
};

}  // namespace storetest
