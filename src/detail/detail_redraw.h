// The whole detail window drawn again from its field table: title and
// background, the first page's fields, the action's sign and the buttons.
#pragma once

void RedrawDetailWindow();
