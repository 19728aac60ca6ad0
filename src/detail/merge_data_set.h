// The second data set of actions merged into the normal one.
#pragma once

// Moves every action of the second set, with its category and person lines
// and its personal-field values, into the normal set under a new ActionID,
// with its payments and monthly sums. Each action is moved and taken out of
// the second set in one commit group, so a merge cut short anywhere and run
// again leaves every action of the second set in the normal set exactly
// once. False when a table does not open (nothing changed then).
bool MergeSecondDataSet();
