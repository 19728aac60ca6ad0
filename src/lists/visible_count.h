// How many records of the screen's cursors the filters show: what the last
// page needs to know where the pages forward from the list's start end.
#pragma once

#include <QtGlobal>

// Walks every record of every cursor (CursorTable, open, with the list's
// look-up tables) as the filters see it, and counts the visible ones. On
// the Actions list without a text filter the count is kept while no table
// changes and the category filter stays the same, so a second jump to the
// last page reads only the page.
qint64 CountVisibleRecords();
// Forgets the kept counts: the next count walks the tables.
void ForgetVisibleCounts();
