// Right-to-left texts in logical order (as typed; the display orders them)
// or in visual order (stored and drawn as they must appear, the program
// reversing them): the order in force, reversal for display, and the
// language table's conversion between the two orders.
#pragma once

#include "platform/ui/list_control.h"

#include <QString>

#include <functional>

namespace ReverseTextModes {
inline constexpr quint8 Logical = 1;
inline constexpr quint8 Visual = 2;
}  // namespace ReverseTextModes

// The text reversed character by character in a right-to-left language
// whose order in force is not logical; otherwise unchanged.
QString ReverseIfRTL(const QString& text);
// Sets the order in force from the language and ReverseTextSetting and
// brings the language table into it; true when the table was converted.
// With convertFiles the user's stored texts follow a conversion.
bool SetReverseTextMode(bool convertFiles);
// Rewrites the language table into the requested order; false when it is
// already in it (or, in a left-to-right language, its order is unknown).
bool ReverseTextResult(quint8 requested);
// Whether a language text is reversed whole before its visual reordering.
bool IsFullReverseText(qint32 section, qint32 number);
// SetReverseTextMode, then the texts and pickers that show the table.
void ApplyReverseTextSetting(bool convertFiles);
// The category picker with the top-level categories, the account picker
// with the accounts.
void RefillCategoryAndAccountPickers();
// A language text, and any text, prepared for a display that does not
// order right-to-left text itself (menu captions, VisualTextOrder); a text
// reversed here comes wrapped in a left-to-right override, so that Qt shows
// it as prepared.
QString GetDisplayText(qint32 section, qint32 number);
QString ReverseForDisplay(const QString& text);
// Texts for printouts, grids and devices.
QString PrintableText(const QString& text);
QString HebrewPrintableText(const QString& text);
QString HebrewDisplayText(const QString& text);
QString PCLText(const QString& text);

// " Updating <name>.. " in the first status label, the wait label hidden.
void ShowUpdatingProgress(const QString& name);

// Calls from the text direction up into the shell and the stored-text
// conversion. Placeholders do the least asked (README.md here).
struct TextDirectionSeams {
    // Places the popup canvas (left, top, width, height) and closes the
    // message panel that shows on it. Placeholders: nothing.
    std::function<void(int left, int top, int width, int height)> PlacePopupCanvas;
    std::function<void()> CloseMessagePanel;
    // The stored texts of the data tables converted (table set, letter
    // change, reverse flag, with the language table). Placeholder: nothing;
    // the conversion installs itself.
    std::function<void(int tableSet, int change, int reverse, bool withLanguageTable)> ChangeFilesEncoding;
    // The category picker (LS(1)) and the account picker (LS(2)).
    // Placeholders: lists of their own that nothing shows.
    std::function<platform::ListControl&()> CategoryPicker;
    std::function<platform::ListControl&()> AccountPicker;
};
TextDirectionSeams& TextDirectionServices();
void ResetTextDirectionSeams();
