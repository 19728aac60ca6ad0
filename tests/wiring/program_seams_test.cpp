// The seams of the program as it runs, walked after the program's own
// installation (InstallProgramLayers and what the start and the main window
// install): which of them still hold the value their reset put in.
#include "program_fixture.h"

#include "datastore/datastore_seams.h"
#include "detail/detail_seams.h"
#include "export/export_state.h"
#include "handheld/handheld_state.h"
#include "handheld/transfer_start.h"
#include "internet/card_commit.h"
#include "internet/internet_state.h"
#include "internet/record_upload.h"
#include "language/fonts_state.h"
#include "language/text_direction.h"
#include "lists/list_seams.h"
#include "money/money_seams.h"
#include "shell/button_bars.h"
#include "shell/shell_seams.h"
#include "wizards/site_wizard_services.h"
#include "wizards/transfer_state.h"
#include "wiring/layer_wiring.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>

namespace {

// Each seam struct's members. The size checks make a member added to a
// struct but not to its list fail the build.
#define SEAMS_ShellSeams(X) \
    X(ShellSeams, DrawToolbarFrames) \
    X(ShellSeams, DrawToolbarButtons) \
    X(ShellSeams, DrawToolbarIcon) \
    X(ShellSeams, SetToolbarButtonState) \
    X(ShellSeams, SetColumnPositions) \
    X(ShellSeams, SetListCursorCount) \
    X(ShellSeams, DrawScreenPicture) \
    X(ShellSeams, ScreenPicture) \
    X(ShellSeams, DrawTopButtonFrame) \
    X(ShellSeams, RedrawToolbar) \
    X(ShellSeams, RedrawTitleLine) \
    X(ShellSeams, DrawCurrencyLine) \
    X(ShellSeams, ForgetCurrencyLine) \
    X(ShellSeams, SetPaymentsCurrency) \
    X(ShellSeams, ResetViewState) \
    X(ShellSeams, ShowAccountPayments) \
    X(ShellSeams, RefreshList) \
    X(ShellSeams, ShowPaymentsMonth) \
    X(ShellSeams, ToolbarButtonClick) \
    X(ShellSeams, ShiftPeriod) \
    X(ShellSeams, ConnectMainCanvasInput) \
    X(ShellSeams, SetMaxRecInPage) \
    X(ShellSeams, ValidatePeriod) \
    X(ShellSeams, ChosenRatesPair) \
    X(ShellSeams, ChosenFinanceItem) \
    X(ShellSeams, CategoryFilter) \
    X(ShellSeams, AccountBalance) \
    X(ShellSeams, CancelDetailedWindow) \
    X(ShellSeams, LoadPictures) \
    X(ShellSeams, UseHebrewInput) \
    X(ShellSeams, ForgetActionsDetailLayout) \
    X(ShellSeams, SetTextChangeArmed) \
    X(ShellSeams, IsCaptionReversalNeeded) \
    X(ShellSeams, DeleteRecord) \
    X(ShellSeams, CancelDeleteRecord) \
    X(ShellSeams, DeletePaymentAction) \
    X(ShellSeams, FixPaymentsRow) \
    X(ShellSeams, ResortCategoriesByName) \
    X(ShellSeams, NeverSortCategories) \
    X(ShellSeams, SaveDetailedRecord) \
    X(ShellSeams, SplitRecurringAction) \
    X(ShellSeams, OpenDetailWindow) \
    X(ShellSeams, GetDetailWindowTitle) \
    X(ShellSeams, PaintDetailHelp) \
    X(ShellSeams, ReloadSelectedRecord) \
    X(ShellSeams, OpenPaymentAction) \
    X(ShellSeams, ConnectDetailInput) \
    X(ShellSeams, ConnectHandheldMenu) \
    X(ShellSeams, ShowWizardStep) \
    X(ShellSeams, WizardFinished) \
    X(ShellSeams, DrawWizardStepArrows) \
    X(ShellSeams, RunTemplateExport) \
    X(ShellSeams, DeleteCategorySet) \
    X(ShellSeams, RollbackLeftoverWorkCopies) \
    X(ShellSeams, GetWizardTitle) \
    X(ShellSeams, StartPageLayoutWizard) \
    X(ShellSeams, WizardNext) \
    X(ShellSeams, WizardBack) \
    X(ShellSeams, PlaceWizardControls) \
    X(ShellSeams, WizardListClick) \
    X(ShellSeams, FileChooserClick) \
    X(ShellSeams, ImportClick) \
    X(ShellSeams, ExportClick) \
    X(ShellSeams, PrintMenuClick) \
    X(ShellSeams, PrepareWizardStart) \
    X(ShellSeams, StartWizardKind) \
    X(ShellSeams, StartDetailFieldsWizard) \
    X(ShellSeams, StartCategorySetsWizard) \
    X(ShellSeams, StartListColumnsWizard) \
    X(ShellSeams, StartActionPaymentsWizard) \
    X(ShellSeams, ActionsTotalWizard) \
    X(ShellSeams, JumpToChosenDate) \
    X(ShellSeams, ValidateChosenLanguage) \
    X(ShellSeams, LoadPageStructure) \
    X(ShellSeams, PageLayout) \
    X(ShellSeams, HideAllPanes) \
    X(ShellSeams, ClearDashboardPanes) \
    X(ShellSeams, ArrangePagePanes) \
    X(ShellSeams, ArrangePanes) \
    X(ShellSeams, SetupDashboardPanes) \
    X(ShellSeams, RefreshGridPanes) \
    X(ShellSeams, NavigateWebPanes) \
    X(ShellSeams, DrawYieldsComparison) \
    X(ShellSeams, ShowChartScreen) \
    X(ShellSeams, ShowPersonsBar) \
    X(ShellSeams, DrawForecast) \
    X(ShellSeams, DrawCategoriesReport) \
    X(ShellSeams, SchedulerRun) \
    X(ShellSeams, FinishRun) \
    X(ShellSeams, ReleaseRequestSlots) \
    X(ShellSeams, GetRefSiteQuery) \
    X(ShellSeams, OnlineUpgradeClick) \
    X(ShellSeams, OnLineHelpClick) \
    X(ShellSeams, UpdateSiteClick) \
    X(ShellSeams, InternetSyncClick) \
    X(ShellSeams, StartQuestionWizard) \
    X(ShellSeams, StartSiteUploadWizard) \
    X(ShellSeams, WriteWizardStatusLine)

#define SEAMS_ListSeams(X) \
    X(ListSeams, DrawListRow) \
    X(ListSeams, WriteExportRow) \
    X(ListSeams, PrintPaymentRow) \
    X(ListSeams, AddPaymentRowToGrid) \
    X(ListSeams, DrawGroupSeparator) \
    X(ListSeams, PaintRowBackground) \
    X(ListSeams, InvertListRow) \
    X(ListSeams, DrawColumnHeaders) \
    X(ListSeams, DrawToolbarButtonFace) \
    X(ListSeams, NewRecordFromToolbar) \
    X(ListSeams, ShowContextPopup) \
    X(ListSeams, BuildFilterPopup) \
    X(ListSeams, ShowRowMenuList) \
    X(ListSeams, MainCanvasTop) \
    X(ListSeams, PopupTextWidth) \
    X(ListSeams, GetSelectedSpecialID) \
    X(ListSeams, SetActionEntryKind) \
    X(ListSeams, OpenEditWindow) \
    X(ListSeams, TitleLineClick) \
    X(ListSeams, PaymentsRowFixClick) \
    X(ListSeams, RedrawChartFrame) \
    X(ListSeams, MarkRequestSlotsListed) \
    X(ListSeams, CheckBalanceRowDue) \
    X(ListSeams, ExportFieldText) \
    X(ListSeams, FavoritesKind) \
    X(ListSeams, RequestSlotStatusText) \
    X(ListSeams, ApplyFieldDatePicker) \
    X(ListSeams, DrawChartTopArrow) \
    X(ListSeams, YieldsChartClick) \
    X(ListSeams, BarHitTest) \
    X(ListSeams, PieHitTest) \
    X(ListSeams, ShowYieldsChartTip) \
    X(ListSeams, HideChartValueLabels) \
    X(ListSeams, DrawMonthlyBars) \
    X(ListSeams, CurrencyLinePress) \
    X(ListSeams, SyncListRowNow) \
    X(ListSeams, RecenterTipPanel) \
    X(ListSeams, FillFieldListItems) \
    X(ListSeams, QuerySyncState) \
    X(ListSeams, GetRequestStatusText) \
    X(ListSeams, StartPaneWizard) \
    X(ListSeams, SetAccountFilter) \
    X(ListSeams, SetDisplayCurrency) \
    X(ListSeams, SyncIndicatorClick)

#define SEAMS_DetailSeams(X) \
    X(DetailSeams, GetOptionRow) \
    X(DetailSeams, AccountListText) \
    X(DetailSeams, PlaceDetailCanvas) \
    X(DetailSeams, BuildDetailCells) \
    X(DetailSeams, DrawActionTimeline) \
    X(DetailSeams, DrawPaymentsBar) \
    X(DetailSeams, DrawKeypad) \
    X(DetailSeams, CurrencyLineCurrencyID) \
    X(DetailSeams, PaymentsDisplayCurrencyID) \
    X(DetailSeams, SelectedAmountKnown) \
    X(DetailSeams, RateCurrencyIDs) \
    X(DetailSeams, FavoritesKind) \
    X(DetailSeams, BankSiteHelpText) \
    X(DetailSeams, FirstChargingCardAccount) \
    X(DetailSeams, GetCurrentRecordID) \
    X(DetailSeams, PressDetailField) \
    X(DetailSeams, AFButtonDetailedOK_Click) \
    X(DetailSeams, NextDetailPage) \
    X(DetailSeams, ScrollDetailPage) \
    X(DetailSeams, KeypadInput) \
    X(DetailSeams, ShowSoftKeyboard) \
    X(DetailSeams, HideSoftKeyboard) \
    X(DetailSeams, ShowKeyboard) \
    X(DetailSeams, ShowFieldDatePicker) \
    X(DetailSeams, CheckInternetAccessSetup) \
    X(DetailSeams, CommitCreditCard) \
    X(DetailSeams, FillMonthDateList) \
    X(DetailSeams, DrawPressedButtonFace) \
    X(DetailSeams, SetPageLayout) \
    X(DetailSeams, RedrawDetailWindow) \
    X(DetailSeams, SetExportFilePath) \
    X(DetailSeams, PaneWizardChoice) \
    X(DetailSeams, ApplyCategoryToAmount) \
    X(DetailSeams, OpenEmptySplitCell) \
    X(DetailSeams, TitleSelectorChosen) \
    X(DetailSeams, CurrencyLineChosen) \
    X(DetailSeams, RedrawAfterCurrencyLine) \
    X(DetailSeams, DateListChosen) \
    X(DetailSeams, MergeSecondDataSet) \
    X(DetailSeams, EditSelectedRecord) \
    X(DetailSeams, DeleteSelectedRecord) \
    X(DetailSeams, DuplicateRecord) \
    X(DetailSeams, MatchPaymentWithBankLine) \
    X(DetailSeams, RestoreComputedPayment) \
    X(DetailSeams, ShowSelectedAccountPayments) \
    X(DetailSeams, RepairSystemStatusRow) \
    X(DetailSeams, ShowSelectedFavoriteSeries) \
    X(DetailSeams, CategoryPickerParent) \
    X(DetailSeams, UnlinkPaymentFromAction) \
    X(DetailSeams, AskDeletePaymentAction) \
    X(DetailSeams, CategorySelectedClick) \
    X(DetailSeams, ChangeFilesEncoding) \
    X(DetailSeams, ReverseVendorTexts) \
    X(DetailSeams, YieldsFundChosen) \
    X(DetailSeams, PrepareYieldsPeriodChoice) \
    X(DetailSeams, NewActionFromBankLine) \
    X(DetailSeams, FinanceScreenCommand) \
    X(DetailSeams, ShowNotEditableMessage) \
    X(DetailSeams, OpenScreenTables) \
    X(DetailSeams, CloseScreenTables) \
    X(DetailSeams, PageStartID) \
    X(DetailSeams, SetPageStartID) \
    X(DetailSeams, MovePageAnchorBack) \
    X(DetailSeams, DrawListBackward) \
    X(DetailSeams, AdvancePageAnchorAfterAdd) \
    X(DetailSeams, IsListDescending) \
    X(DetailSeams, ForgetKnownBalance) \
    X(DetailSeams, ClearCursorMarks) \
    X(DetailSeams, ApplyEditedOption) \
    X(DetailSeams, RegisterRecordForSync) \
    X(DetailSeams, CheckSumsAfterParentChange) \
    X(DetailSeams, RefreshActionsGridPanes) \
    X(DetailSeams, RefreshTreePanes) \
    X(DetailSeams, CheckDatePattern) \
    X(DetailSeams, DetailFieldList) \
    X(DetailSeams, ReloadSelectedRecord) \
    X(DetailSeams, SelectedBalanceRow) \
    X(DetailSeams, ShowFieldTextBox) \
    X(DetailSeams, ShowDatePicker) \
    X(DetailSeams, SetPaymentsDisplayCurrencyID) \
    X(DetailSeams, DeleteRecordByID) \
    X(DetailSeams, DecreaseSelectedCount)

#define SEAMS_DataStoreSeams(X) \
    X(DataStoreSeams, FindLanguageText) \
    X(DataStoreSeams, FindLanguageTextNumber) \
    X(DataStoreSeams, CreateAccountTables) \
    X(DataStoreSeams, DeleteAccountTables) \
    X(DataStoreSeams, ShowStatusLabel) \
    X(DataStoreSeams, ShowWaitLabel) \
    X(DataStoreSeams, HideWaitLabel) \
    X(DataStoreSeams, OpenMessagePanel) \
    X(DataStoreSeams, ShowNoticePanel) \
    X(DataStoreSeams, HideNoticePanel) \
    X(DataStoreSeams, DrawProgressBar) \
    X(DataStoreSeams, FitAndShowList) \
    X(DataStoreSeams, ReverseIfRTL) \
    X(DataStoreSeams, UnicodeToHebrew) \
    X(DataStoreSeams, HebrewToUnicode) \
    X(DataStoreSeams, ShapeArabic) \
    X(DataStoreSeams, UnicodeToRussian) \
    X(DataStoreSeams, RussianToUnicode)

#define SEAMS_MoneySeams(X) \
    X(MoneySeams, SetDetailFieldCode) \
    X(MoneySeams, SetDetailFieldText) \
    X(MoneySeams, RefreshPaymentsScreen) \
    X(MoneySeams, RefreshBalancePanes) \
    X(MoneySeams, RefreshChartPanes) \
    X(MoneySeams, OpenChildTable) \
    X(MoneySeams, SetPaymentsListAccount) \
    X(MoneySeams, DrawListProgressRect) \
    X(MoneySeams, ChangeActionChild)

#define SEAMS_ExportSeams(X) \
    X(ExportSeams, GetCodeScreenText) \
    X(ExportSeams, ResetStagingRecord) \
    X(ExportSeams, AssignImportField) \
    X(ExportSeams, CommitImportRecord) \
    X(ExportSeams, SiteDocumentProgress) \
    X(ExportSeams, GetPaymentAmountText) \
    X(ExportSeams, GetPaymentBalanceText) \
    X(ExportSeams, GetAccountBalanceText) \
    X(ExportSeams, BalanceDate) \
    X(ExportSeams, ImportExportAccountName) \
    X(ExportSeams, GetForecastBalanceText) \
    X(ExportSeams, SendExportEmail) \
    X(ExportSeams, ImportReadProgress) \
    X(ExportSeams, ImportStoreProgress)

#define SEAMS_InternetSeams(X) \
    X(InternetSeams, ShowRequestStatus) \
    X(InternetSeams, RequestLatestVersion)

#define SEAMS_CardCommitSeams(X) \
    X(CardCommitSeams, ShowNoConnectionMessage)

#define SEAMS_SiteWizardSeams(X) \
    X(SiteWizardSeams, TestSiteConnection) \
    X(SiteWizardSeams, SendInternetReg) \
    X(SiteWizardSeams, SendPCQuestion) \
    X(SiteWizardSeams, CheckAccountForSync) \
    X(SiteWizardSeams, CheckCurrencyForSync) \
    X(SiteWizardSeams, StartRecordSync) \
    X(SiteWizardSeams, ShowNoConnectionMessage) \
    X(SiteWizardSeams, SendRecordsToSite)

#define SEAMS_TransferWizardSeams(X) \
    X(TransferWizardSeams, GetImportExportFieldName) \
    X(TransferWizardSeams, TableCodeName) \
    X(TransferWizardSeams, ShowImportExportSelectTable) \
    X(TransferWizardSeams, ShowImportExportSelectFinanceKind) \
    X(TransferWizardSeams, ShowImportExportSelectAccount) \
    X(TransferWizardSeams, ShowImportExportSelectCurrency) \
    X(TransferWizardSeams, ShowImportExportSelectFinance) \
    X(TransferWizardSeams, ShowImportExportSelectFileType) \
    X(TransferWizardSeams, ShowImportExportSelectFields) \
    X(TransferWizardSeams, ShowImportActionsAccount) \
    X(TransferWizardSeams, ShowFileChooser) \
    X(TransferWizardSeams, FileChooserListClick) \
    X(TransferWizardSeams, SetImportExportFileType) \
    X(TransferWizardSeams, CheckImportExportTable) \
    X(TransferWizardSeams, CheckImportExportSource) \
    X(TransferWizardSeams, CheckImportExportCurrency) \
    X(TransferWizardSeams, CheckImportExportFields) \
    X(TransferWizardSeams, CheckImportExportFile) \
    X(TransferWizardSeams, CheckImportExportFileType) \
    X(TransferWizardSeams, CheckImportActionsAccount) \
    X(TransferWizardSeams, IsValidExcelRange) \
    X(TransferWizardSeams, ListAccessTables) \
    X(TransferWizardSeams, RunImport) \
    X(TransferWizardSeams, RunExport) \
    X(TransferWizardSeams, ResolveSiteHost) \
    X(TransferWizardSeams, IsInternetConnected) \
    X(TransferWizardSeams, ShowNoConnectionMessage)

#define SEAMS_HandheldFlowSeams(X) \
    X(HandheldFlowSeams, ToNetwork) \
    X(HandheldFlowSeams, FromNetwork) \
    X(HandheldFlowSeams, ToMyWindowsMobile) \
    X(HandheldFlowSeams, FromMyWindowsMobile) \
    X(HandheldFlowSeams, ToMyPalm) \
    X(HandheldFlowSeams, FromMyPalm)

#define SEAMS_HandheldProgressSeams(X) \
    X(HandheldProgressSeams, PrepareTransferDot) \
    X(HandheldProgressSeams, ShowProgressLine) \
    X(HandheldProgressSeams, MoveTransferDot) \
    X(HandheldProgressSeams, HideTransferDot) \
    X(HandheldProgressSeams, RepaintWindow) \
    X(HandheldProgressSeams, RunPendingEvents) \
    X(HandheldProgressSeams, ShowSelectedDir)

#define SEAMS_FontSeams(X) \
    X(FontSeams, SetCanvasesCharset) \
    X(FontSeams, SetMainCanvasFont) \
    X(FontSeams, SetDetailTextBox) \
    X(FontSeams, SetDetailLabels) \
    X(FontSeams, SetMaxRecInPage) \
    X(FontSeams, ApplyFormRightToLeft) \
    X(FontSeams, CheckDavidFontSize) \
    X(FontSeams, SetCanvasesFont)

#define SEAMS_TextDirectionSeams(X) \
    X(TextDirectionSeams, PlacePopupCanvas) \
    X(TextDirectionSeams, CloseMessagePanel) \
    X(TextDirectionSeams, ChangeFilesEncoding) \
    X(TextDirectionSeams, CategoryPicker) \
    X(TextDirectionSeams, AccountPicker)

#define SEAMS_ViewBarSeams(X) \
    X(ViewBarSeams, RefreshActionsGridPanes)

#define SEAMS_UploadPageSeams(X) \
    X(UploadPageSeams, ClearLine) \
    X(UploadPageSeams, WriteLine) \
    X(UploadPageSeams, Refresh)

#define COUNT(S, m) +1
static_assert(sizeof(ShellSeams) == (0 SEAMS_ShellSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of ShellSeams is missing from its list");
static_assert(sizeof(ListSeams) == (0 SEAMS_ListSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of ListSeams is missing from its list");
static_assert(sizeof(DetailSeams) == (0 SEAMS_DetailSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of DetailSeams is missing from its list");
static_assert(sizeof(DataStoreSeams) == (0 SEAMS_DataStoreSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of DataStoreSeams is missing from its list");
static_assert(sizeof(MoneySeams) == (0 SEAMS_MoneySeams(COUNT)) * sizeof(std::function<void()>),
              "a member of MoneySeams is missing from its list");
static_assert(sizeof(ExportSeams) == (0 SEAMS_ExportSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of ExportSeams is missing from its list");
static_assert(sizeof(InternetSeams) == (0 SEAMS_InternetSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of InternetSeams is missing from its list");
static_assert(sizeof(CardCommitSeams) == (0 SEAMS_CardCommitSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of CardCommitSeams is missing from its list");
static_assert(sizeof(SiteWizardSeams) == (0 SEAMS_SiteWizardSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of SiteWizardSeams is missing from its list");
static_assert(sizeof(TransferWizardSeams) == (0 SEAMS_TransferWizardSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of TransferWizardSeams is missing from its list");
static_assert(sizeof(HandheldFlowSeams) == (0 SEAMS_HandheldFlowSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of HandheldFlowSeams is missing from its list");
static_assert(sizeof(HandheldProgressSeams) == (0 SEAMS_HandheldProgressSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of HandheldProgressSeams is missing from its list");
static_assert(sizeof(FontSeams) == (0 SEAMS_FontSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of FontSeams is missing from its list");
static_assert(sizeof(TextDirectionSeams) == (0 SEAMS_TextDirectionSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of TextDirectionSeams is missing from its list");
static_assert(sizeof(ViewBarSeams) == (0 SEAMS_ViewBarSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of ViewBarSeams is missing from its list");
static_assert(sizeof(UploadPageSeams) == (0 SEAMS_UploadPageSeams(COUNT)) * sizeof(std::function<void()>),
              "a member of UploadPageSeams is missing from its list");
#undef COUNT

// Whether two callables are one target: the same callable type, and for
// plain functions the same function.
template <typename R, typename... A>
bool SameTarget(const std::function<R(A...)>& a, const std::function<R(A...)>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    if (a.target_type() != b.target_type()) {
        return false;
    }
    using Plain = R (*)(A...);
    if (a.target_type() == typeid(Plain)) {
        return *a.template target<Plain>() == *b.template target<Plain>();
    }
    return true;
}

struct SeamSnapshot {
    ShellSeams ShellSeams_;
    ListSeams ListSeams_;
    DetailSeams DetailSeams_;
    DataStoreSeams DataStoreSeams_;
    MoneySeams MoneySeams_;
    ExportSeams ExportSeams_;
    InternetSeams InternetSeams_;
    CardCommitSeams CardCommitSeams_;
    SiteWizardSeams SiteWizardSeams_;
    TransferWizardSeams TransferWizardSeams_;
    HandheldFlowSeams HandheldFlowSeams_;
    HandheldProgressSeams HandheldProgressSeams_;
    FontSeams FontSeams_;
    TextDirectionSeams TextDirectionSeams_;
    ViewBarSeams ViewBarSeams_;
    UploadPageSeams UploadPageSeams_;
};

SeamSnapshot TakeSnapshot()
{
    SeamSnapshot s;
        s.ShellSeams_ = ShellServices();
        s.ListSeams_ = ListServices();
        s.DetailSeams_ = DetailServices();
        s.DataStoreSeams_ = DataStoreServices();
        s.MoneySeams_ = MoneyServices();
        s.ExportSeams_ = ExportServices();
        s.InternetSeams_ = InternetServices();
        s.CardCommitSeams_ = CardCommitServices();
        s.SiteWizardSeams_ = SiteWizardServices();
        s.TransferWizardSeams_ = TransferWizardServices();
        s.HandheldFlowSeams_ = HandheldFlows();
        s.HandheldProgressSeams_ = HandheldProgress();
        s.FontSeams_ = Fonts().Services;
        s.TextDirectionSeams_ = TextDirectionServices();
        s.ViewBarSeams_ = ViewBarServices();
        s.UploadPageSeams_ = UploadPage();
    return s;
}

void PutBack(const SeamSnapshot& s)
{
    ShellServices() = s.ShellSeams_;
    ListServices() = s.ListSeams_;
    DetailServices() = s.DetailSeams_;
    DataStoreServices() = s.DataStoreSeams_;
    MoneyServices() = s.MoneySeams_;
    ExportServices() = s.ExportSeams_;
    InternetServices() = s.InternetSeams_;
    CardCommitServices() = s.CardCommitSeams_;
    SiteWizardServices() = s.SiteWizardSeams_;
    TransferWizardServices() = s.TransferWizardSeams_;
    HandheldFlows() = s.HandheldFlowSeams_;
    HandheldProgress() = s.HandheldProgressSeams_;
    Fonts().Services = s.FontSeams_;
    TextDirectionServices() = s.TextDirectionSeams_;
    ViewBarServices() = s.ViewBarSeams_;
    UploadPage() = s.UploadPageSeams_;
}

// Every seam as its reset leaves it; the seams are put back as they were.
// The transfer flows have no stand-in: their reset puts the flows in, so
// they count as placeholders only while empty.
SeamSnapshot PlaceholderSnapshot()
{
    const SeamSnapshot kept = TakeSnapshot();
    ResetInternetState();
    ResetHandheldState();
    HandheldFlows() = HandheldFlowSeams{};
    ResetFontsState();
    ResetShellSeams();
    ResetListSeams();
    ResetDetailSeams();
    ResetDataStoreSeams();
    ResetMoneySeams();
    ResetExportSeams();
    ResetCardCommitServices();
    ResetSiteWizardServices();
    ResetTransferWizardSeams();
    ResetTextDirectionSeams();
    ResetUploadPage();
    const SeamSnapshot placeholders = TakeSnapshot();
    PutBack(kept);
    return placeholders;
}

// The seams that still hold their placeholder, as "Struct.Member".
std::set<std::string> PlaceholdersLeft(const SeamSnapshot& placeholders)
{
    const SeamSnapshot now = TakeSnapshot();
    std::set<std::string> left;
#define WALK(S, m)                                        \
    if (SameTarget(now.S##_.m, placeholders.S##_.m)) {    \
        left.insert(std::string(#S) + "." + #m);          \
    }
    SEAMS_ShellSeams(WALK)
    SEAMS_ListSeams(WALK)
    SEAMS_DetailSeams(WALK)
    SEAMS_DataStoreSeams(WALK)
    SEAMS_MoneySeams(WALK)
    SEAMS_ExportSeams(WALK)
    SEAMS_InternetSeams(WALK)
    SEAMS_CardCommitSeams(WALK)
    SEAMS_SiteWizardSeams(WALK)
    SEAMS_TransferWizardSeams(WALK)
    SEAMS_HandheldFlowSeams(WALK)
    SEAMS_HandheldProgressSeams(WALK)
    SEAMS_FontSeams(WALK)
    SEAMS_TextDirectionSeams(WALK)
    SEAMS_ViewBarSeams(WALK)
    SEAMS_UploadPageSeams(WALK)
#undef WALK
    return left;
}

// The seams the running program leaves as their placeholders because only
// the maker's site could answer them, each with why: none now.
const std::map<std::string, std::string>& LeftToTheSite()
{
    static const std::map<std::string, std::string> kLeft = {
    };
    return kLeft;
}

// Seams still holding their stand-in though the program could fill them
// without the site: not built yet, each with what its stand-in does now.
const std::map<std::string, std::string>& NotFilledYet()
{
    static const std::map<std::string, std::string> kNotYet = {
    };
    return kNotYet;
}

class ProgramSeamsTest : public StartedProgramTest {
protected:
    void InstallLayers() override
    {
        placeholders_ = PlaceholderSnapshot();
        InstallProgramLayers();
    }

    SeamSnapshot placeholders_;
};

// The e-mail export's seams are the program's own after its installation,
// and the walk finds them again once put back to their placeholders.
TEST_F(ProgramSeamsTest, TheEmailExportsSeamsAreFilledAndTheWalkFindsThemPutBack)
{
    const std::set<std::string> filled = PlaceholdersLeft(placeholders_);
    for (const char* seam : {"TransferWizardSeams.ResolveSiteHost", "TransferWizardSeams.IsInternetConnected",
                             "TransferWizardSeams.ShowNoConnectionMessage", "ExportSeams.SendExportEmail"}) {
        EXPECT_EQ(filled.count(seam), 0u) << seam;
    }
    const SeamSnapshot installed = TakeSnapshot();
    TransferWizardServices().IsInternetConnected = placeholders_.TransferWizardSeams_.IsInternetConnected;
    ExportServices().SendExportEmail = placeholders_.ExportSeams_.SendExportEmail;
    const std::set<std::string> left = PlaceholdersLeft(placeholders_);
    EXPECT_EQ(left.count("TransferWizardSeams.IsInternetConnected"), 1u);
    EXPECT_EQ(left.count("ExportSeams.SendExportEmail"), 1u);
    PutBack(installed);
    EXPECT_EQ(PlaceholdersLeft(placeholders_).count("TransferWizardSeams.IsInternetConnected"), 0u);
}

// After the program's own installation no seam holds its placeholder but
// those left to the site; and each of those still does, so that one filled
// since leaves the list.
TEST_F(ProgramSeamsTest, NoSeamIsAPlaceholderButThoseListedWithWhy)
{
    const std::set<std::string> left = PlaceholdersLeft(placeholders_);
    for (const std::string& seam : left) {
        EXPECT_EQ(LeftToTheSite().count(seam) + NotFilledYet().count(seam), 1u)
            << seam << " still holds its placeholder";
    }
    for (const auto* listed : {&LeftToTheSite(), &NotFilledYet()}) {
        for (const auto& [seam, why] : *listed) {
            EXPECT_EQ(left.count(seam), 1u) << seam << " is filled now (" << why << ")";
        }
    }
}

}  // namespace
