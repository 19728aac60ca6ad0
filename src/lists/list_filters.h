// Whether a record belongs on the list: the filters chosen in the title line
// and the filter popup. On the Actions screen the test reads single fields
// first and the whole record only once it passed, and computes the amounts
// the row shows.
#pragma once

#include <QtGlobal>

bool RecordPassesFilter(quint8 cursor, bool alreadyRead);
// The filters without the work done for a row that is shown (the whole
// Actions record read, its amounts): for counting visible records. The
// record is in the buffer except on Actions.
bool RecordPassesFieldFilters(quint8 cursor);
// True when the shown screen's filters take every record that is not
// deleted: counting the visible records then needs no record read.
bool FilterTakesEveryRecord();
// The total the schedule of the action in the Actions buffer generates up to
// the payment horizon, nothing written.
void SumActionSchedule(qint32 currency, double& total, bool& ok);
// The amount from the source currency into the target (-1 or the same: as
// it is); without a rate 0, ok False and the draw's ConversionFailed set.
void ConvertAmount(qint32 targetCurrency, double date, qint32 sourceCurrency, qint32 rateSource, double amount,
                   double& converted, bool& ok);
