// Page 0 of the detail window shown one screenful at a time (the more
// button), the window title with the screenful's name, the child pages
// scrolled by their drawn bar, and the action of a payment opened from the
// Payments screen.
#pragma once

// The more button: the next screenful of page 0, wrapping to the first; on
// Payments the action of the shown payment.
void NextDetailPage();
// Title, page 0, the close box and the bottom buttons drawn again.
void ShowDetailPage();
void DrawDetailPageTitle();
// The smallest Top at or below the current page's ScrollOffset (9999 none)
// and the largest Bottom not below its VisibleBottom (0 none).
int FirstFieldTopFrom();
int LastVisibleFieldBottom();
// A press at canvas y on the scroll strip of the current child page.
void ScrollDetailPage(int y);
// The action of the payment in the payment buffer opened for editing;
// nothing when the action is gone.
void OpenPaymentAction();
