// The real program started on fresh folders with the detail editor
// installed, and the detail canvas sized for the layout and painting tests.
#pragma once

#include "../shell/program_fixture.h"

#include "detail/detail_state.h"

#include <QString>

class DetailTest : public StartedProgramTest {
protected:
    void SetUp() override;
    // Row height RH and box height BH of the detail rows.
    void SetRows(int rowHeight, int boxHeight);
    void SetCanvas(int width, int height);
    void SetRightToLeft(bool on);
    // The shown screen without drawing it.
    void SetScreen(qint32 screen, quint8 sub = 0);
    // The canvas as a PNG in the test's folder (or COINHARBOR_KEEP_PNG).
    QString SaveCanvasPicture(const QString& name);
    int RangeErrors() const { return DetailState().RangeErrors; }
    // The new-record window of the screen laid out, filled with its
    // defaults and drawn as the program opens it, without the opening's
    // preconditions (accounts, categories).
    void LayNewRecordWindow(qint32 screen, quint8 sub = 0);
    int OverflowErrors() const { return DetailState().OverflowErrors; }
};

struct Box {
    int left;
    int top;
    int right;
    int bottom;
    bool operator==(const Box&) const = default;
};
Box BoxOf(int index);
void PrintTo(const Box& b, std::ostream* os);
