/*
 * Keeps a right-to-left interface's texts in one of two orders, converts the language table
 * between them and reverses single texts for display or print. SetReverseTextMode settles
 * Language().EffectiveReverseTextMode, which the reversing functions read afresh on each call
 * together with the language name, so it has to run before their results mean anything. A
 * conversion rewrites the table record by record, closes it and opens it again, after which
 * ApplyReverseTextSetting reloads what was read from it. Calls into the shell go through a
 * replaceable set of functions that starts out as harmless placeholders.
 */
#include "language/text_direction.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/error_report.h"
#include "foundation/text_measure.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/languages.h"
#include "platform/ui/text_order.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kKeyboardSection = 50;  // keyboard rows, text order, version: never reordered
// A resource id is section * 1000 + number, so 50030 is text 50/30. It lies in the keyboard
// section, which keeps the conversion loop from reversing the order's own record.
constexpr qint32 kTextOrderResource = 50030;

// The full-reverse texts: per section, ranges of numbers (inclusive).
using Ranges = std::vector<std::pair<int, int>>;
const std::vector<std::pair<int, Ranges>>& FullReverseTexts()
{
    // Give a section one entry only, because IsFullReverseText stops at the first match. Gaps
    // between ranges count: 61/10 lies between {8, 9} and {11, 12} and is not a full-reverse text,
    // nor is 70/202.
    static const std::vector<std::pair<int, Ranges>> kTexts = {
        {0, {{0, 999}}},
        {1, {{20, 28}}},
        {2, {{20, 21}}},
        {3, {{40, 59}, {61, 67}}},
        {4, {{20, 27}}},
        {5, {{20, 22}}},
        {7, {{30, 30}}},
        {8, {{20, 21}}},
        {9, {{20, 24}}},
        {50, {{0, 999}}},
        {60, {{0, 999}}},
        {61, {{0, 0},     {8, 9},     {11, 12},   {14, 14},   {16, 20},   {25, 35},   {37, 40},
              {53, 76},   {78, 80},   {82, 92},   {99, 119},  {125, 138}, {141, 141}, {143, 149},
              {151, 154}, {157, 157}, {160, 169}, {172, 180}, {182, 192}, {195, 199}, {203, 269},
              {272, 290}, {292, 304}, {306, 309}, {313, 314}, {317, 320}, {322, 324}, {326, 330},
              {332, 332}, {334, 346}, {349, 362}, {410, 413}}},
        {70, {{0, 201}, {203, 999}}},
        {71, {{0, 999}}},
        {72, {{0, 999}}},
        {75, {{0, 999}}},
        {193, {{60, 60}}},
        {210, {{3, 5}, {7, 7}}},
    };
    return kTexts;
}

QString Reversed(const QString& text)
{
    QString r = text;
    std::reverse(r.begin(), r.end());
    return r;
}

bool RightToLeftInterface()
{
    return IsRightToLeftLanguage(Settings().LanguageName);
}

// The table's order in text 50/30, 0 when it is neither order.
int StoredTextOrder(db::Handle h)
{
    // This moves the table's cursor, so a caller that walks the records must position it again.
    // Field 0 holds the resource id and field 1 the text.
    if (!db::FindFirst(h, 0, kTextOrderResource)) {
        return 0;
    }
    bool ok = false;
    const int order = db::GetField(h, 1).toString().trimmed().toInt(&ok);
    // "1" and " 2 " give 1 and 2, while "3", an empty text or letters give 0.
    return ok && (order == ReverseTextModes::Logical || order == ReverseTextModes::Visual) ? order : 0;
}

void FatalTextOrder(const QString& text)
{
    ErrorReport(QStringLiteral("ReverseTextResult"), 100, text, ReportRequest());
}

// Places and hides the popup canvas, which may show a panel laid out in
// the order just left.
void ResetPopupCanvas()
{
    TextDirectionServices().PlacePopupCanvas(0, 0, 100, 100);
    TextDirectionServices().CloseMessagePanel();
}

// The pickers the placeholders hand out; nothing shows them.
platform::ListControl g_placeholderCategoryPicker;
platform::ListControl g_placeholderAccountPicker;

TextDirectionSeams Placeholders()
{
    // Every member gets a callable, since calling an empty std::function throws.
    TextDirectionSeams seams;
    seams.PlacePopupCanvas = [](int, int, int, int) {};
    seams.CloseMessagePanel = [] {};
    seams.ChangeFilesEncoding = [](int, int, int, bool) {};
    // The explicit reference return type matters: without it the lambda would return a copy, and a
    // caller would fill a list that is thrown away.
    seams.CategoryPicker = []() -> platform::ListControl& { return g_placeholderCategoryPicker; };
    seams.AccountPicker = []() -> platform::ListControl& { return g_placeholderAccountPicker; };
    return seams;
}

TextDirectionSeams g_seams = Placeholders();

}  // namespace

TextDirectionSeams& TextDirectionServices()
{
    return g_seams;
}

void ResetTextDirectionSeams()
{
    // Replacing the functions does not empty the placeholder pickers, which are separate globals
    // and would carry their rows over.
    g_seams = Placeholders();
    g_placeholderCategoryPicker.clear();
    g_placeholderAccountPicker.clear();
}

bool IsFullReverseText(qint32 section, qint32 number)
{
    for (const auto& [s, ranges] : FullReverseTexts()) {
        if (s == section) {
            return std::any_of(ranges.begin(), ranges.end(),
                               [number](const auto& r) { return number >= r.first && number <= r.second; });
        }
    }
    return false;
}

QString ReverseIfRTL(const QString& text)
{
    // Any mode other than Logical reverses, including a value that is neither of the two
    // constants.
    return RightToLeftInterface() && Language().EffectiveReverseTextMode != ReverseTextModes::Logical
               ? Reversed(text)
               : text;
}

void ShowUpdatingProgress(const QString& name)
{
    DataStoreServices().HideWaitLabel();
    DataStoreServices().ShowStatusLabel(QStringLiteral(" Updating ") + name + QStringLiteral(".. "));
}

bool ReverseTextResult(quint8 requested)
{
    const db::Handle h = Language().LanguageTableHandle;
    if (h == 0) {
        return false;
    }
    const int current = StoredTextOrder(h);
    if (current == 0) {
        // A left-to-right table need not record an order, so only a right-to-left interface
        // reports its absence.
        if (RightToLeftInterface()) {
            FatalTextOrder(QStringLiteral("Unknown Rev type"));
        }
        return false;
    }
    // Reordering is not repeatable: a second pass over a table already in the requested order
    // would scramble it, so the recorded order decides whether to start.
    if (current == requested) {
        return false;
    }
    ShowUpdatingProgress(requested == ReverseTextModes::Visual ? QStringLiteral("Visual")
                                                               : QStringLiteral("Logical"));
    // The texts and their recorded order change together or not at all: a
    // table reordered in part would be reordered again by the next run.
    db::BeginCommitGroup();
    bool written = true;
    // The first failed write ends the loop and leaves written false, which also skips recording
    // the new order.
    for (db::MoveFirst(h); written && !db::IsEOF(h); db::MoveNext(h)) {
        const qint32 resourceId = db::GetField(h, 0).toInt();
        // Resource id 61008 splits into section 61 and number 8.
        const qint32 section = resourceId / 1000;
        if (section == kKeyboardSection) {
            continue;
        }
        const qint32 number = resourceId % 1000;
        const QString text = db::GetField(h, 1).toString();
        // A full-reverse text is turned round whole first and then passes through ReverseRTLText
        // like the others.
        const QString reordered = IsFullReverseText(section, number) ? ReverseRTLText(Reversed(text))
                                                                     : ReverseRTLText(text);
        // Texts that the reordering leaves as they were cost no write.
        if (reordered != text) {
            written = db::EditRecord(h) && db::SetField(h, 1, reordered) && db::UpdateRecord(h);
        }
    }
    // Text 50/30 was found above, so the table has the record to hold the
    // new order.
    written = written && db::FindFirst(h, 0, kTextOrderResource) && db::EditRecord(h) && db::SetField(h, 1, QString::number(requested)) && db::UpdateRecord(h);
    // Read before the group is ended, so that the code reported belongs to the record work.
    const qint32 error = db::LastError(h);
    // EndCommitGroup stands first so that it runs even when a write failed; with the operands
    // swapped, the short circuit would leave the group open.
    if (!db::EndCommitGroup() || !written) {
        FatalTextOrder(QStringLiteral("code ") + QString::number(error));
        return false;
    }
    db::CloseDatabase(h);
    // Cleared before reopening, so that the shared state does not go on naming a closed handle.
    Language().LanguageTableHandle = 0;
    OpenRscDatabase(3);
    DataStoreServices().HideWaitLabel();
    return true;
}

bool SetReverseTextMode(bool convertFiles)
{
    LanguageState& l = Language();
    if (!RightToLeftInterface()) {
        // Visual causes no reversal here: ReverseIfRTL tests the language first, and
        // ReversedForDisplay answers false for languages it does not name.
        l.EffectiveReverseTextMode = ReverseTextModes::Visual;
        l.DisplayNeedsVisualOrder = true;
        platform::SetTextsInVisualOrder(false);
        return false;
    }
    const qint32 setting = Settings().ReverseTextSetting;
    bool converted = false;
    if (setting == ReverseTextModes::Logical || setting == ReverseTextModes::Visual) {
        converted = ReverseTextResult(quint8(setting));
        // The mode is set whatever ReverseTextResult returned, since false is also its answer for
        // a table already in that order.
        l.EffectiveReverseTextMode = quint8(setting);
        ResetPopupCanvas();
        l.DisplayNeedsVisualOrder = false;
    } else {
        ResetPopupCanvas();
        l.DisplayNeedsVisualOrder = false;
        // Any setting other than 1 or 2, such as 0, is treated as Logical.
        converted = ReverseTextResult(ReverseTextModes::Logical);
        l.EffectiveReverseTextMode = ReverseTextModes::Logical;
    }
    platform::SetTextsInVisualOrder(l.EffectiveReverseTextMode == ReverseTextModes::Visual);
    if (convertFiles && converted) {
        // The last argument is false because ReverseTextResult has already converted the language
        // table. Without a conversion the stored texts must stay as they are, hence the test on
        // converted.
        TextDirectionServices().ChangeFilesEncoding(99, 99, 1, false);
    }
    return converted;
}

void ApplyReverseTextSetting(bool convertFiles)
{
    // False means the table was not rewritten, so texts and pickers already loaded from it still
    // match.
    if (!SetReverseTextMode(convertFiles)) {
        return;
    }
    LoadCommonTexts();
    RefillCategoryAndAccountPickers();
}

void RefillCategoryAndAccountPickers()
{
    FillSubCategories(TextDirectionServices().CategoryPicker(), 0, true, QString());
    FillAccountsList(TextDirectionServices().AccountPicker());
}

namespace {

// Both display routines: whether the text is reversed for display, given
// whether it is a full-reverse text (ReverseForDisplay: unknown).
bool ReversedForDisplay(bool fromLanguageTable, bool fullReverse)
{
    const QString& language = Settings().LanguageName;
    const bool visualTextOrder = Settings().VisualTextOrder;
    const bool hebrew = language == QLatin1String("Hebrew");
    const quint8 mode = Language().EffectiveReverseTextMode;
    // For Persian and Arabic the mode and the full-reverse flag play no part.
    if (language == QLatin1String("Persian") || language == QLatin1String("Arabic") ||
        (hebrew && mode == ReverseTextModes::Logical)) {
        return visualTextOrder;
    }
    if (hebrew && mode == ReverseTextModes::Visual) {
        // With VisualTextOrder on, only full-reverse table texts are reversed; with it off, only
        // the other table texts are. Texts from elsewhere are reversed just when it is off.
        return fromLanguageTable ? visualTextOrder == fullReverse : !visualTextOrder;
    }
    return false;
}

}  // namespace

// A text reversed for a display that does not order it reaches Qt with
// Qt's ordering off, so that it shows as prepared.
QString GetDisplayText(qint32 section, qint32 number)
{
    const QString text = GetResourceText(section, number);
    return ReversedForDisplay(true, IsFullReverseText(section, number)) ? platform::Unreordered(Reversed(text), false)
                                                                        : text;
}

QString ReverseForDisplay(const QString& text)
{
    // With the first argument false the second has no effect on the answer.
    return ReversedForDisplay(false, false) ? platform::Unreordered(Reversed(text), false) : text;
}

QString PrintableText(const QString& text)
{
    // Only a Hebrew interface holds Hebrew letters in the 8-bit codes;
    // elsewhere those codes are accented Latin letters.
    const QString reversed = ReverseIfRTL(text);
    // With the converter from text_encoding.cpp, code 224 becomes 224 + 1264 = 1488, which is
    // U+05D0, alef. Letters already in Unicode lie outside the range it shifts and stay unchanged.
    return Settings().LanguageName == QLatin1String("Hebrew") ? DataStoreServices().HebrewToUnicode(reversed)
                                                              : reversed;
}

QString HebrewPrintableText(const QString& text)
{
    // Outside Hebrew the text is not reversed either, whereas PrintableText still applies
    // ReverseIfRTL.
    return Settings().LanguageName == QLatin1String("Hebrew") ? PrintableText(text) : text;
}

QString HebrewDisplayText(const QString& text)
{
    return HebrewPrintableText(text);
}

QString PCLText(const QString& text)
{
    return text;
}
