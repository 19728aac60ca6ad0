// Program state owned by the foundation helpers.
#pragma once

#include <QString>

struct FoundationState {
    QString registryFile;  // empty: the per-user settings file
};

FoundationState& Foundation();
// Back to the state of a fresh start (tests).
void ResetFoundationState();
