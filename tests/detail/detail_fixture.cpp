#include "detail_fixture.h"

#include "detail/detail_install.h"
#include "detail/detail_seams.h"

#include "datastore/settings_state.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QDir>

#include <ostream>

void DetailTest::SetUp()
{
    InstallDetailEditor();
    StartedProgramTest::SetUp();
    SetRows(27, 24);
    SetCanvas(350, 420);
}

void DetailTest::SetRows(int rowHeight, int boxHeight)
{
    LayoutMetrics().RowMetrics[1] = quint8(rowHeight);
    LayoutMetrics().RowMetrics[2] = quint8(boxHeight);
}

void DetailTest::SetCanvas(int width, int height)
{
    DetailServices().PlaceDetailCanvas(width, height, true);
}

void DetailTest::SetRightToLeft(bool on)
{
    FoundationUi().RightToLeftLayout = on;
}

void DetailTest::SetScreen(qint32 screen, quint8 sub)
{
    Shell().CurrentScreenType = screen;
    Shell().CurrentScreenSubType = sub;
}

QString DetailTest::SaveCanvasPicture(const QString& name)
{
    const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
    const QString folder = keep.isEmpty() ? TempPath() : keep;
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    Window().DetailedCanvas->grab().save(path);
    return path;
}

Box BoxOf(int index)
{
    const DetailField& f = DetailState().DetailFieldTable[std::size_t(index)];
    return Box{f.Left, f.Top, f.Right, f.Bottom};
}

void PrintTo(const Box& b, std::ostream* os)
{
    *os << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}
