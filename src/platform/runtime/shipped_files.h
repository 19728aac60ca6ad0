// The files that ship with the program and their copy in the program folder.
#pragma once

#include <QString>

namespace platform {

// The folder of the files that ship with the program (language tables, pictures, fund tables):
// $COINHARBOR_BUILT_DATA_DIR when set and not empty, else <folder of the executable>/../data
// (the build puts them in ${CMAKE_BINARY_DIR}/data and the executable in ${CMAKE_BINARY_DIR}/src).
// The one place that knows it. Needs a QCoreApplication for the executable's folder.
QString ShippedFilesFolder();

// Copies into programFolder (made with its parents when missing) each regular file of `from`
// that is missing there or older there (modification time), whole: written to a temporary file
// in programFolder, synced, renamed over. The copy takes the shipped file's modification time.
// Before a table "X.pdb" is replaced, its journal "X.pdb.jnl" (if any) is removed, since it
// belongs to the old table. The table store's own side files ("X.pdb.jnl", "X.pdb.lock") in
// `from` are not copied. Returns false at the first failure and names the path that failed in
// *failedPath (the program folder when it cannot be made or written; the shipped file when it
// cannot be read). Subfolders are not copied.
bool InstallShippedFiles(const QString& from, const QString& programFolder, QString* failedPath);

}  // namespace platform
