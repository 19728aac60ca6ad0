// The detail editor's calls into the list screens and into its own parts
// still to come (window lifecycle, child lines, payments bar, keypad). Each
// is reset to its placeholder by ResetDetailState; README.md here
// lists what the placeholders do.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>
#include <utility>

// One row of the Options screen: its value as text, the setting it edits,
// the setting's value and the text group of its choices (below 1 none).
struct OptionRowValues {
    QString valueText;
    qint32 settingId = 0;
    qint32 value = 0;
    qint32 textGroup = 0;
    // How the detail window edits it (the Options rows' editor kinds).
    quint8 editor = 0;
};

struct DetailSeams {
    // The Options screen's row r (the settings screens); false when there
    // is no such row.
    std::function<bool(qint32 row, OptionRowValues& values)> GetOptionRow;
    // The text of an account in the accounts popup list LS(2); empty when
    // the list has no row of that ItemData.
    std::function<QString(qint32 accountId)> AccountListText;
    // The detail canvas sized and placed over the list (and shown).
    std::function<void(int width, int height, bool show)> PlaceDetailCanvas;
    // The cells of a child page built for the record (child-line cells).
    std::function<void(int page, qint32 recordId, int mode)> BuildDetailCells;
    // The action's timeline (kinds 58, 59), payments bar (152) and keypad (56).
    std::function<void(int left, int top, int right, int bottom, bool first, bool second)> DrawActionTimeline;
    std::function<void(int index, int top)> DrawPaymentsBar;
    std::function<void(int index)> DrawKeypad;
    // The currency named in the currency line of the shown list.
    std::function<qint32()> CurrencyLineCurrencyID;
    // The Payments list: the currency its rows are shown in (-1 none) and
    // whether the selected row's amount is known.
    std::function<qint32()> PaymentsDisplayCurrencyID;
    std::function<bool()> SelectedAmountKnown;
    // The rate pair of the rates sub-screen and the MyFavorites kind.
    std::function<std::array<qint32, 2>()> RateCurrencyIDs;
    std::function<quint8()> FavoritesKind;
    // The help of the bank or card site labels (tips 60 and 61).
    std::function<QString(qint32 code)> BankSiteHelpText;
    // The first charging credit-card account (the window's lifecycle).
    std::function<qint32()> FirstChargingCardAccount;
    // The record ID of the shown screen's record buffer; false for a screen
    // without child lines.
    std::function<bool(qint32& recordId)> GetCurrentRecordID;
    // A press on the detail canvas at (x, y) with the field index the press
    // opens (the field editors' press dispatch).
    std::function<void(int index, int x, int y)> PressDetailField;

    // --- the field editors' and the popup choices' calls into later parts ---
    // Each placeholder records its call in RecordedDetailCalls() and does
    // nothing else unless said.
    // OK of the detail window: validation and saving.
    std::function<void()> AFButtonDetailedOK_Click;
    // The more button: the next detail page; a child page scrolled.
    std::function<void()> NextDetailPage;
    std::function<void(int y)> ScrollDetailPage;
    // The keypad key at (column, row) of a keypad of valueType; the soft
    // keyboards and the date picker of a clicked text box.
    std::function<void(int valueType, int column, int row)> KeypadInput;
    std::function<void(int kind)> ShowSoftKeyboard;
    std::function<void()> HideSoftKeyboard;
    std::function<void(int kind)> ShowKeyboard;
    std::function<void()> ShowFieldDatePicker;
    // The account's site login checked; the card charge sent (mode 1, 2).
    std::function<void()> CheckInternetAccessSetup;
    std::function<void(int mode)> CommitCreditCard;
    // LS(0) filled with the months around date (0 today) for a date field
    // of fieldKind.
    std::function<void(qint32 date, int fieldKind)> FillMonthDateList;
    // A drawn button's pressed face on the detail canvas.
    std::function<void(int left, int top, int right, int bottom)> DrawPressedButtonFace;
    // The three layout codes of dashboard page (1 to 3) chosen.
    std::function<void(int page, const std::array<quint8, 3>& codes)> SetPageLayout;
    // The whole window drawn again (title, background, fields, buttons).
    std::function<void()> RedrawDetailWindow;
    // The import and export pages' typed file path; the pane wizard's
    // current choice (placeholder 0).
    std::function<void(const QString& path)> SetExportFilePath;
    std::function<int()> PaneWizardChoice;
    // Category helpers of an action: the line's amount from the category,
    // the empty split cell opened.
    std::function<void(int field)> ApplyCategoryToAmount;
    std::function<void()> OpenEmptySplitCell;
    // Popup choices carried out by the list screens: a title-line selector
    // (1 to 999), the currency line (3000, 3001), the screen redrawn after
    // a currency-line choice, the date lists (5001, 5002, 5010).
    std::function<void(int selector, int listIndex, qint32 id)> TitleSelectorChosen;
    std::function<void(qint32 code, int listIndex, qint32 id)> CurrencyLineChosen;
    std::function<void(qint32 code)> RedrawAfterCurrencyLine;
    std::function<void(qint32 code, int row)> DateListChosen;
    // The record commands of the row menu and the bank line.
    std::function<void()> MergeSecondDataSet;
    std::function<void()> EditSelectedRecord;
    std::function<void()> DeleteSelectedRecord;
    std::function<void()> DuplicateRecord;
    // Non-zero when the marked payment could not be matched (placeholder 0).
    std::function<qint32()> MatchPaymentWithBankLine;
    std::function<void()> RestoreComputedPayment;
    std::function<void()> ShowSelectedAccountPayments;
    std::function<void(qint32 statusRow)> RepairSystemStatusRow;
    std::function<void()> ShowSelectedFavoriteSeries;
    // The parent whose children the bank line's category picker lists
    // (placeholder 0, the top level).
    std::function<qint32()> CategoryPickerParent;
    std::function<void(qint32 paymentId)> UnlinkPaymentFromAction;
    std::function<void(qint32 actionId)> AskDeletePaymentAction;
    std::function<void(int row)> CategorySelectedClick;
    std::function<void(int changeType, qint32 statusRow, bool reverse)> ChangeFilesEncoding;
    std::function<void(qint32 vendorRowId)> ReverseVendorTexts;
    std::function<void(int listIndex, qint32 id)> YieldsFundChosen;
    // The yields-period wizard about to start: its first-year choice begins
    // at the period's first year. Placeholder: recorded only.
    std::function<void()> PrepareYieldsPeriodChoice;
    std::function<void(qint32 categoryId)> NewActionFromBankLine;
    // The finance screen's comparison commands (-1, -2, -3, -5).
    std::function<void(qint32 command)> FinanceScreenCommand;
    std::function<void()> ShowNotEditableMessage;
    // --- saving a record (OK) ---
    // The list screens' part of a save: the shown screen's tables opened
    // into Lookups().ScreenTableHandles and closed, the page anchor of a
    // cursor, the moves of the page after an edit or an addition, whether
    // the list is shown newest first, and the Payments view's remembered
    // balance forgotten (withRunningState: also its running balance, owed
    // again from the first row). Placeholders: no table opens, anchor 0,
    // the rest records its call.
    std::function<void(quint8 cursor, int mode, bool& ok)> OpenScreenTables;
    std::function<void()> CloseScreenTables;
    std::function<qint32(quint8 cursor)> PageStartID;
    std::function<void(quint8 cursor, qint32 recordId)> SetPageStartID;
    std::function<void(int rows)> MovePageAnchorBack;
    std::function<void(quint8 startMode, quint8 outputMode)> DrawListBackward;
    std::function<void()> AdvancePageAnchorAfterAdd;
    std::function<bool()> IsListDescending;
    std::function<void(bool withRunningState)> ForgetKnownBalance;
    // The cursor's at-start, at-end and empty marks cleared.
    std::function<void(quint8 cursor)> ClearCursorMarks;
    // Later subsystems. The edited option applied (the Options screen); the
    // record's sync
    // registration (mode 4 rewrite, 2 remove); the monthly-sum question
    // after a category moved to another parent; the dashboard's action
    // grids and trees refreshed; the import and export date pattern checked
    // (0 usable, 1 to 4 what is wrong). Placeholders record the call;
    // CheckDatePattern answers 0.
    std::function<void()> ApplyEditedOption;
    std::function<void(int mode)> RegisterRecordForSync;
    std::function<void(qint32 categoryId)> CheckSumsAfterParentChange;
    std::function<void(bool forced)> RefreshActionsGridPanes;
    std::function<void()> RefreshTreePanes;
    std::function<int(const QString& pattern)> CheckDatePattern;
    // The "|"-separated IDs of the personal fields a screen type's detail
    // window shows (the list screens' field lists).
    std::function<QString(qint32 screenType)> DetailFieldList;
    // The selected list row read again into the screen's record buffer
    // (false when it is gone), and a computed balance row's date and amount.
    std::function<bool()> ReloadSelectedRecord;
    std::function<std::pair<double, double>()> SelectedBalanceRow;
    // The text box laid over field index of the current page and shown
    // (the field editors); the keypad opens it for its text field.
    std::function<void(int index)> ShowFieldTextBox;
    // The list screens' calendar shown at date for purpose (it is placed by
    // the caller), and the Payments list's display currency set.
    std::function<void(quint8 purpose, double date)> ShowDatePicker;
    std::function<void(qint32 currencyId)> SetPaymentsDisplayCurrencyID;
    // The record commands' calls into the delete path and the list rows.
    // The action of that ActionID deleted as a deletion deletes it: logged
    // in DelRec after it is gone, its lines deleted, its sums taken out and
    // its payments freed. The selection count lowered after a deleted row.
    // Placeholders record the call.
    std::function<void(qint32 actionId)> DeleteRecordByID;
    std::function<void()> DecreaseSelectedCount;
};

DetailSeams& DetailServices();
void ResetDetailSeams();
// The calls the recording placeholders received, in order.
QStringList& RecordedDetailCalls();
