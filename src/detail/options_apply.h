// OK of the detail window on the Options screen: the edited option stored
// the way its kind asks (or through its own routine: language, fonts, text
// encoding and order, the start-up password, reset), its follow-up work,
// and the screen the option was opened from drawn again.
#pragma once

void ApplyEditedOption();
