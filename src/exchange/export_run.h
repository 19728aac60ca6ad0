// The export run: the records of the run's table code written to the target
// the export wizard chose, then the outcome on the run page. The ordinary
// table codes are rendered by the list draw loop in export mode on their
// screen, page after page; the report codes 240 to 242 by their exporters.
#pragma once

#include <QString>
#include <QtGlobal>

// The whole run of ExportState()'s answers and of the columns chosen on the
// field page (LS(1), copied into StagingList); writes its outcome lines on the
// wizard page through WriteTransferResult. A target that does not open, a
// write or a save the target refused, or an e-mail that was not sent is
// reported as such and leaves no file (an old one stays as it was).
void RunExport();

// The count sentence of a transfer: the count, language text 61/84 and text
// 61/textNumber (82 exported, 83 stored) and ".", the text first in Hebrew.
QString TransferCountMessage(qint32 count, int textNumber);
