// The real program on the private X server, with both layers installed, and
// the one check of this tier: what the X server shows of the window is what
// the window's widgets draw from the canvases' pictures at that moment.
#pragma once

#include "program_fixture.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

class DisplayTest : public ProgramTest {
protected:
    void InstallLayers() override;
    void SetUp() override;
    // What a test sets before the program starts (the first run's answers,
    // the system's facts); nothing here.
    virtual void BeforeStart() {}

    // How long a step may take to reach the X server and the window manager:
    // far above what it takes with the machine loaded by other builds and
    // test runs; a wait that succeeds ends as soon as it can.
    static constexpr int kWindowWaitMs = 60000;

    // Turns the event loop until the X server shows the window as drawn
    // (within kWindowWaitMs); otherwise a failure naming the step, the
    // count and box of the differing pixels, the controls shown, and both
    // pictures and the differing pixels saved.
    ::testing::AssertionResult Shows(const QString& step);
    // The server's picture of the window that the last Shows found as
    // drawn (null when it did not).
    const QImage& LastShown() const { return lastShown_; }
    // What the X server shows of the window, and the window as its
    // controls draw it now, the canvases from their own pictures.
    // Only the part of the window on the screen counts.
    QImage ServerPicture();
    QImage DrawnPicture();
    // The server's picture of the window saved as a PNG (in
    // COINHARBOR_KEEP_PNG when set); returns the path.
    QString SaveServerPicture(const QString& name);
    // The picture saved as a PNG in COINHARBOR_KEEP_PNG, only when set.
    static void KeepPicture(const QImage& picture, const QString& name);

    // Real presses and releases on a widget of the window.
    void Click(QWidget* widget, QPoint at);
    void ClickMainCanvas(QPoint at) { Click(Window().MainCanvas, at); }
    // The window's client area resized by the program's own road.
    void ResizeWindow(int width, int height);
    // The program in the language (as it starts for English), the window at
    // the first run's size or 900 pixels wide, shown.
    void ShowInLanguageAt(const QString& language, bool firstRunSize);

private:
    QImage lastShown_;
    // The window's part on the screen, in global pixels.
    QRect ShownPart();
    QString PictureFolder();
};
