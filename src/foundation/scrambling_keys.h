// The five keys of the scrambling routines. They are shared with the maker's
// site, so they are settings (registry values of the same names) with fixed
// lengths; a value that is missing, of another length or not printable ASCII
// gives the built-in default. This is the one place that reads them.
#pragma once

#include <QString>

QString StoredTextKey();  // 23 characters
QString DownloadKey();    // 26
QString UploadKey();      // 34
QString QuestionKey();    // 18
QString WebParamKey();    // 25
