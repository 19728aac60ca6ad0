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
std::vector<RecordedPaneWizardStart> g_paneStarts;

void Record(const QString& what, int row, int cursor, qint32 recordId,
            const QList<QPair<QString, qint32>>& items = {}, int width = 0)
{
    RecordedListCall call;
    call.what = what;
    call.row = row;
    call.cursor = cursor;
    call.recordId = recordId;
    call.items = items;
    call.width = width;
    g_calls.push_back(std::move(call));
}

// A placeholder that records the row it was given with the row's record.
std::function<void(int, quint8)> RecordRow(const char* what)
{
    return [what](int row, quint8 cursor) {
        const qint32 id = row >= 0 && row < kListRowSlots ? ListsState().RowRecordID[std::size_t(row)] : 0;
        Record(QString::fromLatin1(what), row, cursor, id);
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
        Record(QStringLiteral("DrawGroupSeparator"), previousRow, cursor, 0);
        DrawGroupSeparator(previousRow, cursor);
    };
    s.PaintRowBackground = [](int row) {
        Record(QStringLiteral("PaintRowBackground"), row, 0, 0);
        if (MainWindow() != nullptr) {
            PaintRowBackground(row);
        }
    };
    s.InvertListRow = [](int row, bool on) {
        Record(QStringLiteral("InvertListRow"), row, on ? 1 : 0, 0);
        if (MainWindow() != nullptr) {
            InvertListRow(row);
        }
    };
    s.DrawColumnHeaders = [] {
        Record(QStringLiteral("DrawColumnHeaders"), 0, 0, 0);
        if (MainWindow() != nullptr) {
            DrawListColumnHeaders();
        }
    };
    s.DrawToolbarButtonFace = [](int button, int oldState, int state) {
        Record(QStringLiteral("DrawToolbarButtonFace"), button, state, 0);
        DrawToolbarButtonFace(button, oldState, state);
    };
    s.NewRecordFromToolbar = [] { Record(QStringLiteral("NewRecordFromToolbar"), 0, 0, 0); };
    s.ShowContextPopup = [] { Record(QStringLiteral("ShowContextPopup"), 0, 0, 0); };
    s.BuildFilterPopup = [] { Record(QStringLiteral("BuildFilterPopup"), 0, 0, 0); };
    s.ShowRowMenuList = [](const QList<QPair<QString, qint32>>& items, int width, int y) {
        Record(QStringLiteral("ShowRowMenuList"), y, 0, 0, items, width);
    };
    s.HideRowMenu = [] { Record(QStringLiteral("HideRowMenu"), 0, 0, 0); };
    s.MainCanvasTop = [] { return 0; };
    s.PopupTextWidth = [](const QString& text) { return 6 * int(text.size()); };
    s.GetSelectedSpecialID = [] { return qint32(0); };
    s.SetActionEntryKind = [](int) {};
    s.TitleLineClick = [](int x) { Record(QStringLiteral("TitleLineClick"), x, 0, 0); };
    s.PaymentsRowFixClick = [](int row) { Record(QStringLiteral("PaymentsRowFixClick"), row, 0, 0); };
    s.RedrawChartFrame = [] { Record(QStringLiteral("RedrawChartFrame"), 0, 0, 0); };
    s.RedrawCurrentView = [] { Record(QStringLiteral("RedrawCurrentView"), 0, 0, 0); };
    s.OpenEditWindow = [] {
        Record(QStringLiteral("OpenEditWindow"), 0, 0, ListsState().DetailRecordID);
    };
    s.MarkRequestSlotsListed = [] { Record(QStringLiteral("MarkRequestSlotsListed"), 0, 0, 0); };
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
    s.ChooseStartDate = [](bool applyPicked) { Record(QStringLiteral("ChooseStartDate"), applyPicked ? 1 : 0, 0, 0); };
    s.ChooseEndDate = [](bool applyPicked) { Record(QStringLiteral("ChooseEndDate"), applyPicked ? 1 : 0, 0, 0); };
    s.ShowDatePicker = [](int purpose, double date) {
        Record(QStringLiteral("ShowDatePicker"), purpose, 0, qint32(date));
    };
    s.DrawChartTopArrow = [] { Record(QStringLiteral("DrawChartTopArrow"), 0, 0, 0); };
    s.FillFieldListItems = [] { Record(QStringLiteral("FillFieldListItems"), 0, 0, 0); };
    s.QuerySyncState = [] {
        Record(QStringLiteral("QuerySyncState"), 0, 0, 0);
        return qint32(-1);
    };
    s.GetRequestStatusText = [](qint32 state, qint32) { return QString::number(state); };
    s.DashboardPane = [](int, int) { return DashboardPaneRecord(); };
    s.StartPaneWizard = [](int firstPage, const PaneWizardAnswers& answers, QPoint place) {
        g_paneStarts.push_back({firstPage, answers, place});
    };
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
    g_paneStarts.clear();
}

std::vector<RecordedPaneWizardStart>& RecordedPaneWizardStarts()
{
    return g_paneStarts;
}

std::vector<RecordedListCall>& RecordedListCalls()
{
    return g_calls;
}
