/*
 * Imports a slot's reply by making the import engine believe the user has the request's table on
 * the screen. ImportSyncDataByType first takes a snapshot of the global state, then points the
 * screen, filters and table code at the request, and runs ReadDocument as one import group.
 * ReadDocument opens the tables, picks the XML or the line reader and closes the tables again. The
 * snapshot must come before the first change, because its destructor undoes them all on each way
 * out.
 */
#include "internet/site_import.h"

#include "internet/internet_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "exchange/import_lines.h"
#include "exchange/transfer_pages.h"
#include "export/export_state.h"
#include "export/import_group.h"
#include "export/site_documents.h"
#include "export/transfer_engine.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/languages.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/lists_state.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <optional>

namespace {

using T = ImportExportFileType;
using Code = ImportExportTableCode;

// RequestType less FinanceBase gives the kind. Kind 1 is a currency pair with its source; kinds 2
// to 5 name one item each.
constexpr qint32 kRatesKind = 1;
constexpr qint32 kLastSeriesKind = 5;
constexpr int kRecordNameText = 93;

// Everything the import changes of the run, the screen and the shown item.
struct SavedImportState {
    SavedImportState()
        : run(ExportState()),
          screen(Shell().CurrentScreenType),
          subScreen(Shell().CurrentScreenSubType),
          paymentsAccount(ListPage().PaymentsAccount),
          paymentsCurrency(ListPage().PaymentsCurrency),
          filters(ListFilterValues()),
          cursors(CursorTable()),
          reverseImportText(Settings().ReverseImportText),
          exportEncoding(Settings().ExportEncoding)
    {
    }
    ~SavedImportState()
    {
        ExportState() = run;
        Shell().CurrentScreenType = screen;
        Shell().CurrentScreenSubType = subScreen;
        ListPage().PaymentsAccount = paymentsAccount;
        ListPage().PaymentsCurrency = paymentsCurrency;
        ListFilterValues() = filters;
        CursorTable() = cursors;
        Settings().ReverseImportText = reverseImportText;
        Settings().ExportEncoding = exportEncoding;
        // Called after the screen type is back, as ImportSyncDataByType calls it after
        // PointScreenAt has set the type.
        SetListCursorCount();
    }
    // A copy would write the old state back a second time, at a moment of its own.
    SavedImportState(const SavedImportState&) = delete;
    SavedImportState& operator=(const SavedImportState&) = delete;

    const ExportStateRecord run;
    const qint32 screen;
    const quint8 subScreen;
    const qint32 paymentsAccount;
    const qint32 paymentsCurrency;
    const ListFilters filters;
    const std::array<AFCoreDatabase::Handle, 2> cursors;
    const bool reverseImportText;
    const qint32 exportEncoding;
};

// Points the screen at the request's table; false for a request that has
// none.
bool PointScreenAt(const SiteRequestSlot& slot)
{
    ExportStateRecord& s = ExportState();
    ShellState& shell = Shell();
    ListFilters& f = ListFilterValues();
    const qint32 kind = slot.RequestType - SiteRequestType::FinanceBase;
    if (kind >= kRatesKind && kind <= kLastSeriesKind) {
        shell.CurrentScreenType = ScreenType::FinanceValues;
        shell.CurrentScreenSubType = quint8(kind);
        // Relies on five consecutive table codes in the order of the kinds: kind 1 gives
        // RatesValues itself, kind 4 the code three after it.
        s.TransferTableCode = Code(qint32(Code::RatesValues) - 1 + kind);
        if (kind == kRatesKind) {
            f.RateCurrencyIDs = {slot.Code1, slot.Code2};
            f.RatesSource = slot.Code3;
        } else {
            // The array is indexed by the kind itself, so this branch writes elements 2 to 5.
            f.FinanceItemIDs[std::size_t(kind)] = slot.Code1;
        }
        return true;
    }
    if (slot.RequestType == SiteRequestType::AccountLines) {
        shell.CurrentScreenType = ScreenType::Payments;
        s.TransferTableCode = Code::Payments;
        ListPage().PaymentsAccount = slot.Code1;
        ListPage().PaymentsCurrency = FindAccountCurrency(slot.Code1);
        // Without an account number the answer is false although the screen has been changed by
        // now; the caller's snapshot puts it back.
        return slot.Code1 > 0;
    }
    return false;
}

// Every column of the table under its English title, so that the element
// names of the site's XML match whatever language the program shows.
platform::ListControl EnglishColumnTitles()
{
    platform::ListControl list;
    const bool english = Settings().LanguageName == QLatin1String("English");
    if (!english) {
        UseEnglishResources();
    }
    // Read while the English resources are in force, as are the column titles filled next; both
    // must come before the restore.
    ExportState().XmlRecordName = GetResourceText(61, kRecordNameText);
    FillTableFields(list);
    if (!english) {
        RestoreLanguageResources();
    }
    return list;
}

// Fills CursorTable with handles of its own and leaves the restoring of the former ones to the
// caller's snapshot. False when the tables do not open or the reader refuses the text.
bool ReadDocument(T type, const QString& text, bool scrambled)
{
    ExportStateRecord& s = ExportState();
    bool opened = false;
    OpenScreenTables(99, OpenModeReadWrite, opened);
    const auto& handles = CursorTable();
    const bool payments = s.TransferTableCode == Code::Payments;
    // Payments works on two tables, both handed to SetImportAccountTables below; the other
    // requests need just the first handle.
    if (!opened || handles[0] == 0 || (payments && handles[1] == 0)) {
        s.TransferFailure = QStringLiteral("The tables of the download could not be opened.");
        return false;
    }
    ResetImportCounters();
    if (payments) {
        SetImportAccountTables(handles[0], handles[1]);
    }
    bool read = false;
    if (type == T::Xml) {
        read = ImportSiteXML(text, EnglishColumnTitles());
    } else {
        s.TransferSeparator = QStringLiteral(",");
        SettingsState& settings = Settings();
        // These two are the user's own settings, borrowed for the run: the snapshot returns them
        // afterwards.
        settings.ReverseImportText = Language().EffectiveReverseTextMode == 1;
        settings.ExportEncoding = Fonts().ScriptFontHebrewType == 2 ? 2 : 1;
        // Bank lines find their matches through the pass's indexes, as a
        // file's do: a reply of many equal lines would otherwise walk every
        // earlier one for each.
        std::optional<ImportTablesScope> held;
        if (payments) {
            held.emplace();
        }
        read = ImportSiteDocument(text, scrambled);
    }
    // The index scope has ended with its block above, so it is gone before the tables close.
    CloseScreenTables();
    return read;
}

}  // namespace

bool ImportSyncDataByType(ImportExportFileType type, int slot, bool scrambled)
{
    if (slot < 1 || slot > kRequestSlotCount || (type != T::Xml && type != T::SiteDocument)) {
        return false;
    }
    const SiteRequestSlot& request = InternetState().RequestSlots[std::size_t(slot)];
    // Declared before the first change below, so that even the early return after PointScreenAt
    // restores everything.
    const SavedImportState saved;
    ExportStateRecord& s = ExportState();
    s.ImportDotDecimals = true;
    s.ExportFormatType = type;
    if (!PointScreenAt(request)) {
        return false;
    }
    SetListCursorCount();
    const QString text = request.ReplyText;
    QString failure;
    // The failure text is not passed on; the caller learns just whether the import took effect.
    return RunImportGroup([&] { return ReadDocument(type, text, scrambled); }, failure);
}
