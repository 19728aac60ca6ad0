// The ResourceIDs that the program computes rather than names as literal
// numbers in a call (GetResourceText(61, 5) and the like are found in the
// source by the inventory test). Every language table that ships with the
// program must hold each of them; a subsystem that computes further numbers
// adds them here.
#pragma once

#include <QList>

QList<qint32> ComputedResourceIDs();
