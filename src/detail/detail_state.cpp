/*
 * Owns the detail editor's single state object and guards access to its field and page tables. A
 * bad index or a coordinate that does not fit is counted, named in LastTableError and reported,
 * and the caller goes on.
 */
#include "detail/detail_state.h"

#include "detail/detail_seams.h"

#include "foundation/error_report.h"

#include <limits>

namespace {
DetailEditorState g_state;
DetailField g_scratchField;
DetailPage g_scratchPage;
}  // namespace

DetailEditorState& DetailState()
{
    return g_state;
}

// Also drops loaded pictures and error counts, and replaces every installed hook with its
// placeholder, so installers have to run again afterwards.
void ResetDetailState()
{
    g_state = DetailEditorState{};
    ResetDetailSeams();
}

void ReportDetailRangeError(const char* where, int index)
{
    ++g_state.RangeErrors;
    g_state.LastTableError = QStringLiteral("%1: index %2 out of range").arg(QLatin1String(where)).arg(index);
    // Below the shown severities: the caller goes on, nothing was written.
    ErrorReport(QLatin1String(where), 10, g_state.LastTableError, QString());
}

DetailField* DetailFieldAt(int index, const char* where)
{
    if (index < 0 || index >= kDetailFieldCount) {
        ReportDetailRangeError(where, index);
        return nullptr;
    }
    return &g_state.DetailFieldTable[std::size_t(index)];
}

DetailPage* DetailPageAt(int index, const char* where)
{
    if (index < 0 || index >= kDetailPageCount) {
        ReportDetailRangeError(where, index);
        return nullptr;
    }
    return &g_state.DetailPageTable[std::size_t(index)];
}

// References from two bad calls name the same scratch entry, and the second call wipes what was
// written through the first.
DetailField& Fld(int index)
{
    if (DetailField* f = DetailFieldAt(index, "DetailFieldTable")) {
        return *f;
    }
    g_scratchField = DetailField{};
    return g_scratchField;
}

DetailPage& Page(int index)
{
    if (DetailPage* p = DetailPageAt(index, "DetailPageTable")) {
        return *p;
    }
    g_scratchPage = DetailPage{};
    return g_scratchPage;
}

bool ToCoord(double value, qint16& out, const char* where)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // 32767.5 is refused, while 100.9 passes and is stored as 100.
    if (!(value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max())) {
        ++g_state.OverflowErrors;
        g_state.LastTableError = QStringLiteral("%1: overflow").arg(QLatin1String(where));
        ErrorReport(QLatin1String(where), 10, g_state.LastTableError, QString());
        return false;
    }
    out = qint16(value);
    return true;
}
