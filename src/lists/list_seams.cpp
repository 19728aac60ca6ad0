#include "lists/list_seams.h"

#include "lists/lists_state.h"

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
    s.DrawListRow = RecordRow("DrawListRow");
    s.WriteExportRow = RecordRow("WriteExportRow");
    s.PrintPaymentRow = RecordRow("PrintPaymentRow");
    s.AddPaymentRowToGrid = RecordRow("AddPaymentRowToGrid");
    s.DrawGroupSeparator = [](int previousRow, quint8 cursor) {
        g_calls.push_back({QStringLiteral("DrawGroupSeparator"), previousRow, cursor, 0});
    };
    s.PaintRowBackground = [](int row) { g_calls.push_back({QStringLiteral("PaintRowBackground"), row, 0, 0}); };
    s.InvertListRow = [](int row, bool on) {
        g_calls.push_back({QStringLiteral("InvertListRow"), row, on ? 1 : 0, 0});
    };
    s.DrawColumnHeaders = [] { g_calls.push_back({QStringLiteral("DrawColumnHeaders"), 0, 0, 0}); };
    s.DrawToolbarButtonFace = [](int button, int state) {
        g_calls.push_back({QStringLiteral("DrawToolbarButtonFace"), button, state, 0});
    };
    s.MarkRequestSlotsListed = [] { g_calls.push_back({QStringLiteral("MarkRequestSlotsListed"), 0, 0, 0}); };
    s.CheckBalanceRowDue = [](bool&, int&, quint8, quint8) {};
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
