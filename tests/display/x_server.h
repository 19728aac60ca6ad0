// A private X server for one test program: Xvfb on a display it picks
// itself (-displayfd), started before the application and stopped at the
// end, and the openbox window manager on it for the cases that need one.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts Xvfb with one screen of the size given and waits until it
    // accepts clients. False, with the reason, when it cannot.
    bool Start(int width, int height, QString& error);
    // ":N", empty before Start.
    QByteArray Display() const { return display_; }

    // Starts openbox and waits until it manages the screen (its check window
    // named on the root window).
    bool StartWindowManager(QString& error);
    void StopWindowManager();
    bool WindowManagerRunning() const { return manager_ > 0; }

private:
    pid_t server_ = -1;
    pid_t manager_ = -1;
    QByteArray display_;
};

// The test program's server (made by its main).
PrivateXServer& TestXServer();
