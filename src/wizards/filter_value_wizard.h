// The filter popup's choices (years, months, today, and the Actions list's
// filters) and the filter-value wizard, kind 6, which asks for the value of
// the chosen filter and sets it.
#pragma once

// The selected row of popup list listIndex carried out.
void JumpToChosenDate(int listIndex);

// The years the years row offers: from two before the clock's year to three
// after it.
int FirstOfferedYear();
int LastOfferedYear();

void RegisterFilterValueWizard();
