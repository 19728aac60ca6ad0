// One finance series drawn as bars from the table open in
// Money().RatesTableHandle: each value from its date to the next record's,
// on the value scale of the whole graph (the comparison graph and the
// dashboard's series panes).
#pragma once

#include <QtGlobal>

class OVCanvas;

// minimum, maximum and yScale are the graph's; the bars stand on the line of
// zero, on the baseline when every value is above zero (rising by the value
// less the minimum) or hang from the top when every value is below it.
// firstDate to lastDate span width pixels from xOffset. Chart colour
// colourIndex (1 to 12), green for any other index. The table is sorted by
// date first.
void DrawSeriesBars(float minimum, float maximum, float xOffset, float baseline, double firstDate, double lastDate,
                    float yScale, qint32 colourIndex, int width, OVCanvas& canvas);
