#include "datastore/datastore_state.h"

#include <QStandardPaths>

namespace {
DataStoreState g_dataStore;
}

QString DefaultProgramFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Coinharbor");
}

DataStoreState& DataStore()
{
    return g_dataStore;
}

void ResetDataStoreState()
{
    g_dataStore = DataStoreState{};
    g_dataStore.ProgramFolder = DefaultProgramFolder();
}
