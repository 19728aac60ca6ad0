#include "lists/list_seams.h"

#include "lists/lists_state.h"
#include "lists/row_painting.h"
#include "lists/toolbar.h"

#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/shell_state.h"

namespace {

ListSeams g_seams;
std::vector<RecordedListCall> g_calls;

// A placeholder that records the row it was given with the row's record.
std::function<void(int, quint8)> RecordRow(const char* what)
{
    return [what](int row, quint8 cursor) {
        const qint32 id = row >= 0 && row < kListRowSlots ? ListsState().RowRecordID[std::size_t(row)] : 0;
        g_calls.push_back({QString::fromLatin1(what), row, cursor, id});
    };
}

ListSeams Placeholders()
{
    ListSeams s;
    // The painters record each call too: the trace of what a walk painted.
    s.DrawListRow = [record = RecordRow("DrawListRow")](int row, quint8 cursor) {
        record(row, cursor);
        DrawListRow(row, cursor);
    };
    s.WriteExportRow = RecordRow("WriteExportRow");
    s.PrintPaymentRow = RecordRow("PrintPaymentRow");
    s.AddPaymentRowToGrid = RecordRow("AddPaymentRowToGrid");
    s.DrawGroupSeparator = [](int previousRow, quint8 cursor) {
        g_calls.push_back({QStringLiteral("DrawGroupSeparator"), previousRow, cursor, 0});
        DrawGroupSeparator(previousRow, cursor);
    };
    s.PaintRowBackground = [](int row) {
        g_calls.push_back({QStringLiteral("PaintRowBackground"), row, 0, 0});
        if (MainWindow() != nullptr) {
            PaintRowBackground(row);
        }
    };
    s.InvertListRow = [](int row, bool on) {
        g_calls.push_back({QStringLiteral("InvertListRow"), row, on ? 1 : 0, 0});
        if (MainWindow() != nullptr) {
            InvertListRow(row);
        }
    };
    s.DrawColumnHeaders = [] {
        g_calls.push_back({QStringLiteral("DrawColumnHeaders"), 0, 0, 0});
        if (MainWindow() != nullptr) {
            DrawListColumnHeaders();
        }
    };
    s.DrawToolbarButtonFace = [](int button, int oldState, int state) {
        g_calls.push_back({QStringLiteral("DrawToolbarButtonFace"), button, state, 0});
        DrawToolbarButtonFace(button, oldState, state);
    };
    s.NewRecordFromToolbar = [] { g_calls.push_back({QStringLiteral("NewRecordFromToolbar"), 0, 0, 0}); };
    s.ShowContextPopup = [] { g_calls.push_back({QStringLiteral("ShowContextPopup"), 0, 0, 0}); };
    s.BuildFilterPopup = [] { g_calls.push_back({QStringLiteral("BuildFilterPopup"), 0, 0, 0}); };
    s.ShowRowMenuList = [](const QList<QPair<QString, qint32>>& items, int width, int y) {
        g_calls.push_back({QStringLiteral("ShowRowMenuList"), y, 0, 0, items, width});
    };
    s.HideRowMenu = [] { g_calls.push_back({QStringLiteral("HideRowMenu"), 0, 0, 0}); };
    s.MainCanvasTop = [] { return 0; };
    s.PopupTextWidth = [](const QString& text) { return 6 * int(text.size()); };
    s.GetSelectedSpecialID = [] { return qint32(0); };
    s.SetActionEntryKind = [](int) {};
    s.TitleLineClick = [](int x) { g_calls.push_back({QStringLiteral("TitleLineClick"), x, 0, 0}); };
    s.PaymentsRowFixClick = [](int row) { g_calls.push_back({QStringLiteral("PaymentsRowFixClick"), row, 0, 0}); };
    s.RedrawChartFrame = [] { g_calls.push_back({QStringLiteral("RedrawChartFrame"), 0, 0, 0}); };
    s.RedrawCurrentView = [] { g_calls.push_back({QStringLiteral("RedrawCurrentView"), 0, 0, 0}); };
    s.OpenEditWindow = [] {
        g_calls.push_back({QStringLiteral("OpenEditWindow"), 0, 0, ListsState().DetailRecordID});
    };
    s.MarkRequestSlotsListed = [] { g_calls.push_back({QStringLiteral("MarkRequestSlotsListed"), 0, 0, 0}); };
    s.CheckBalanceRowDue = [](bool&, int&, quint8, quint8) {};
    s.ExportFieldText = [](qint32, qint32) { return QString(); };
    s.PaymentActionText = [] { return QString(); };
    s.RowAccountBalance = [](double& amount) {
        amount = 0;
        return false;
    };
    s.DrawSortArrow = [] {};
    s.DrawOtherListRow = RecordRow("DrawOtherListRow");
    s.FavoritesKind = [] { return qint32(0); };
    return s;
}

}  // namespace

ListSeams& ListServices()
{
    return g_seams;
}

void ResetListSeams()
{
    g_seams = Placeholders();
    g_calls.clear();
}

std::vector<RecordedListCall>& RecordedListCalls()
{
    return g_calls;
}
