// The two small step dialogs of the yields comparison's command list that
// change what its chart measures: the yield measure (kind 21) and the yields
// period (kind 22, the first year, then the last). Finished past the last
// page the comparison is painted again; closed earlier nothing changes.
#pragma once

inline constexpr int kYieldMeasureWizard = 21;
inline constexpr int kYieldsPeriodWizard = 22;
// The years the period wizard offers.
inline constexpr int kFirstPeriodYear = 1999;
inline constexpr int kLastPeriodYear = 2005;

// LS(0) filled with the year rows of the period wizard's current page:
// "1/year" from 1999 on page 1, "12/year" from the chosen first year on
// page 2, their item data the year, the current choice selected.
void FillYieldsYearList();

// Registers kinds 21 and 22 with the wizard engine, and the period
// wizard's start with the record commands.
void RegisterYieldsPeriodWizards();
