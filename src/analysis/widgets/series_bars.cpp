/*
 * Turns the records of the open rates table into adjoining filled bars. DrawSeriesBars fixes the
 * line the bars stand on, sorts the table and walks it holding one record back, because a bar's
 * width is known only when the next date is read; DrawValueBar then converts the held value to a
 * rectangle.
 */
#include "analysis/widgets/series_bars.h"

#include "analysis/fund_yields.h"

#include "datastore/table_records.h"
#include "foundation/rounding.h"
#include "foundation/widgets/canvas.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"
#include "shell/shell_state.h"

namespace db = AFCoreDatabase;

namespace {

struct BarScale {
    double minimum = 0;
    double maximum = 0;
    double yScale = 0;
    int y0 = 0;
};

int ReferenceLine(const BarScale& s, double baseline)
{
    // With a baseline of 100 and 10 pixels a unit, a range of -2 to 6 puts zero at 100 - 20 = 80.
    // A range of -6 to -2 gives 100 - 40 = 60, the level of the maximum.
    if (s.minimum >= 0) {
        return RoundHalfEvenToInt(baseline);
    }
    if (s.maximum >= 0) {
        return RoundHalfEvenToInt(baseline + s.minimum * s.yScale);
    }
    return RoundHalfEvenToInt(baseline - (s.maximum - s.minimum) * s.yScale);
}

void DrawValueBar(OVCanvas& canvas, const BarScale& s, double value, int x, int w)
{
    int y = s.y0;
    int h = 0;
    if (value > 0) {
        // Above an all-positive scale the minimum itself has height 0 and draws nothing.
        const double shown = s.minimum > 0 ? value - s.minimum : value;
        y = RoundHalfEvenToInt(s.y0 - shown * s.yScale);
        h = RoundHalfEvenToInt(shown * s.yScale);
    } else if (s.maximum >= 0) {
        h = RoundHalfEvenToInt(-value * s.yScale);
    } else {
        h = RoundHalfEvenToInt((s.maximum - value) * s.yScale);
    }
    if (h != 0) {
        canvas.DrawRectangle(x, y, w, h);
    }
}

}  // namespace

void DrawSeriesBars(float minimum, float maximum, float xOffset, float baseline, double firstDate, double lastDate,
                    float yScale, qint32 colourIndex, int width, OVCanvas& canvas)
{
    BarScale s{minimum, maximum, yScale, 0};
    s.y0 = ReferenceLine(s, baseline);
    const qint32 colour = FundChartColor(Shell().ChartColors, colourIndex);
    canvas.SetPenColor(colour);
    canvas.SetBrushColor(colour);
    canvas.SetBrushStyle(0);

    const db::Handle h = Money().RatesTableHandle;
    if (h == 0) {
        return;
    }
    SortRatesDatabase();
    const int days = RoundHalfEvenToInt(lastDate - firstDate);
    // A span of no days would divide by zero.
    const double perDay = days == 0 ? double(width) : double(width) / days;
    const auto xOf = [&](double date) { return RoundHalfEvenToInt((date - firstDate) * perDay + xOffset); };

    RateRecord record;
    int read = 0;
    double heldDate = 0;
    double heldValue = 0;
    for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
        // An unreadable record is passed over, so the bar before it stretches to the next readable
        // date.
        if (!ReadRecordInto(h, record)) {
            continue;
        }
        if (read > 0) {
            const int x1 = xOf(heldDate);
            const int x2 = xOf(record.Date);
            int w = RoundHalfEvenToInt((record.Date - heldDate) * perDay);
            // Rounding may leave a pixel between neighbours.
            if (x1 + w < x2) {
                ++w;
            }
            DrawValueBar(canvas, s, heldValue, x1, w);
        }
        ++read;
        heldDate = record.Date;
        heldValue = record.Rate;
    }
    if (read > 0) {
        // The last value has no successor and gets the average spacing plus a pixel: 10 records
        // over 100 days at 5 pixels a day give 51.
        const int w = RoundHalfEvenToInt((lastDate - firstDate) / read * perDay + 1);
        DrawValueBar(canvas, s, heldValue, xOf(heldDate), w);
    }
}
