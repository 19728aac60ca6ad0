// Program state owned by the data store.
#pragma once

#include <QString>

struct DataStoreState {
    QString DataFolder;     // the folder of the data tables
    QString ProgramFolder;  // the per-user folder of the shipped tables
};

DataStoreState& DataStore();
// Back to a fresh start: no data folder, the default program folder.
void ResetDataStoreState();
// $XDG_DATA_HOME/Coinharbor
QString DefaultProgramFolder();
