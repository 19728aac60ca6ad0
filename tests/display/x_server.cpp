/*
 * Runs Xvfb and openbox as child processes and holds back the test program until each is usable.
 * Start learns the display number through a pipe the server writes to. StartWindowManager then
 * needs that number to connect as a client and watch the root window for the manager's mark. Both
 * children go through Spawn and Stop, and a process id of -1 means nothing is running. Start also
 * records the object as the one TestXServer returns.
 */
#include "x_server.h"

#include <QList>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// How long a server or window manager may take to come up before the test
// program gives up on it (far above what they take on a loaded machine); an
// event wait, not a pause.
constexpr int kStartLimitMs = 120000;

PrivateXServer* g_server = nullptr;

// Starts the program with its output silenced, closing closeFd in it.
pid_t Spawn(const QList<QByteArray>& args, int closeFd)
{
    std::vector<char*> argv;
    for (const QByteArray& a : args) {
        argv.push_back(const_cast<char*>(a.constData()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child keeps every other inheritable descriptor, which is how Xvfb gets the pipe's write
    // end; -1 means there is nothing to close.
    if (closeFd >= 0) {
        posix_spawn_file_actions_addclose(&actions, closeFd);
    }
    pid_t pid = -1;
    // posix_spawnp returns an error number instead of setting errno, and pid is meaningful only
    // when that is zero.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Blocks until the child has exited, so no zombie is left. Resetting pid makes a second call
// harmless, and the guard matters because kill with -1 would signal every process it may reach.
void Stop(pid_t& pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

// Waits for the fd to become readable, at most the start limit.
bool WaitReadable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&p, 1, kStartLimitMs);
    } while (ready < 0 && errno == EINTR);
    // A hang-up counts as ready too; the read that follows then reports the end of the data.
    return ready > 0;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, quint16(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                          &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// Requests a single 32-bit unit of type WINDOW; a missing property or one of another type yields
// no value bytes, hence the test for 4.
bool HasWindowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom)
{
    const auto cookie = xcb_get_property(c, 0, window, atom, XCB_ATOM_WINDOW, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                           &std::free);
    return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

}  // namespace

// Valid only between Start and the destruction of that object, since the pointer is null
// otherwise.
PrivateXServer& TestXServer()
{
    return *g_server;
}

PrivateXServer::~PrivateXServer()
{
    // The manager is a client of the server, so it goes first.
    StopWindowManager();
    Stop(server_);
    if (g_server == this) {
        g_server = nullptr;
    }
}

bool PrivateXServer::Start(int width, int height, QString& error)
{
    g_server = this;
    int fds[2];
    if (pipe(fds) != 0) {
        error = QStringLiteral("no pipe");
        return false;
    }
    const QByteArray screen = QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24";
    server_ = Spawn({"Xvfb", "-displayfd", QByteArray::number(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                     "-noreset"},
                    fds[0]);
    // With the parent's copy closed, read sees end of file if Xvfb exits early instead of waiting
    // out the limit.
    close(fds[1]);
    if (server_ < 0) {
        close(fds[0]);
        error = QStringLiteral("Xvfb did not start (is it installed? scripts/setup.sh installs it)");
        return false;
    }
    // The server writes its display number once it accepts clients.
    QByteArray number;
    char ch = 0;
    // Reads up to the newline: "7\n" leaves "7", and the display becomes ":7".
    while (WaitReadable(fds[0]) && read(fds[0], &ch, 1) == 1 && ch != '\n') {
        number += ch;
    }
    close(fds[0]);
    if (number.isEmpty()) {
        Stop(server_);
        error = QStringLiteral("Xvfb gave no display number");
        return false;
    }
    display_ = ':' + number;
    return true;
}

bool PrivateXServer::StartWindowManager(QString& error)
{
    if (manager_ > 0) {
        return true;
    }
    xcb_connection_t* c = xcb_connect(display_.constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        error = QStringLiteral("no connection to ") + QString::fromLatin1(display_);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    // Watch the root's properties before the manager starts, so its mark
    // cannot come unseen.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    if (HasWindowProperty(c, root, check)) {
        // A stale mark of an earlier manager: wait for the new one's.
        xcb_delete_property(c, root, check);
        xcb_flush(c);
    }

    qputenv("DISPLAY", display_);
    manager_ = Spawn({"openbox", "--sm-disable"}, -1);
    bool ready = manager_ > 0 && HasWindowProperty(c, root, check);
    while (manager_ > 0 && !ready) {
        // Waiting for the property reply may already have queued events inside xcb, so the queue
        // is emptied before polling the descriptor, which would not show them.
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (event == nullptr) {
            if (xcb_connection_has_error(c) || !WaitReadable(xcb_get_file_descriptor(c))) {
                break;
            }
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == check) {
            // Deleting a stale mark raises this event as well, so the property is read again
            // rather than taken as set.
            ready = HasWindowProperty(c, root, check);
        }
        std::free(event);
    }
    xcb_disconnect(c);
    if (!ready) {
        StopWindowManager();
        error = QStringLiteral("openbox did not take the screen (is it installed? scripts/setup.sh installs it)");
    }
    return ready;
}

void PrivateXServer::StopWindowManager()
{
    Stop(manager_);
}
