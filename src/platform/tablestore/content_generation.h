// A number that moves on whenever the content of a table may have changed in
// this process: every commit (also one that failed or was rolled back with
// its group), a table created or deleted, and a table read again because
// another process wrote its file. A value computed from tables stays true
// while this number stays the same. A file another process wrote while this
// process kept no image of it is not noticed.
#pragma once

#include <QtGlobal>

namespace AFCoreDatabase {

quint64 ContentGeneration();

}  // namespace AFCoreDatabase
