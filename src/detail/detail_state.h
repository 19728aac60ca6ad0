// Program state of the record detail editor: the field table every layout,
// mapping and painter works on, the page table, the focus pair and the
// window's own values. Reset with the rest of the program state
// (ResetDetailState, registered by InstallDetailEditor).
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <array>

inline constexpr int kDetailFieldCount = 283;  // indexes 0 to 282
inline constexpr int kDetailPageCount = 5;     // indexes 0 to 4
inline constexpr qint16 kTrue16 = -1;          // the tables' Boolean True

struct DetailField {
    qint16 Left = 0;
    qint16 Top = 0;
    qint16 Right = 0;
    qint16 Bottom = 0;
    qint16 BoxWidth = 0;
    quint8 Kind = 0;
    qint32 ValueType = 0;
    qint16 Active = 0;
    qint16 Visible = 0;
    quint8 RightToLeft = 0;
    qint32 Code = 0;
    QString Text;
    qint32 LinkID = -1;
    quint8 Column = 0;
    quint8 ChildKind = 0;
};

struct DetailPage {
    qint16 Top = 0;
    qint16 Bottom = 0;
    qint16 ScrollOffset = 0;
    qint16 VisibleBottom = 0;
    qint16 FirstField = 0;
    qint16 LastField = 0;
    qint16 Left = 0;
    qint16 Right = 0;
    quint8 ScreenCounter = 0;
    qint16 NeedsScroll = 0;
    qint16 ContentRows = 0;
};

struct DetailEditorState {
    std::array<DetailField, kDetailFieldCount> DetailFieldTable{};
    std::array<DetailPage, kDetailPageCount> DetailPageTable{};
    // [0] the current field (or a popup's list code), [1] the current page.
    std::array<qint16, 2> DetailFocus{};

    quint8 DetailMode = 0;  // 1 edit, 2 new
    qint32 DetailRecordID = 0;
    quint8 DetailCursor = 0;
    quint8 ActionEntryKind = 1;  // 1 ordinary action, 2 transfer
    double ActionGroupRow = 0;
    quint8 DetailRowCount = 10;
    qint32 RememberedScreenType = -1;
    // The drawing area the window was last sized and placed in: a resized
    // or maximised main window places it again.
    QSize RememberedScreenSize;
    // The sub-screen restored with the screen Cancel goes back to, which is
    // the shell's ListPage().ReturnScreen (every new screen clears it).
    quint8 DetailReturnSubMode = 0;
    qint16 DetailFocusButton = -1;
    // The category line (its row's LinkID) whose quantity and line total
    // are shown; -1 none.
    qint32 ExpandedLineID = -1;
    // The child page (1 to 4) whose cells entries 244 to 282 hold; 0 none.
    int ChildCellsPage = 0;

    // The chosen action account's type and card flag (FindAccountType).
    quint8 AccountTypeByte = 0;
    quint8 CardFlagByte = 0;
    quint8 CardKindFlag = 0;
    // The user chose the new action's currency: it no longer follows the
    // account.
    bool ActionCurrencyChosen = false;
    // The account type of a transfer's target account.
    quint8 TransferTargetType = 0;
    // The category set chosen for a new action (its item text).
    QString ChosenCategorySet;
    QString CardChargeReference;
    // The card commit this opening of the window sent last (0 none): a reply
    // is the window's only when it carries that key, whatever the action's
    // number or sum.
    quint64 CardCommitKey = 0;
    // The Actions screen is in its card-charge entry (sub-mode 5, then 6
    // once approved) while a new action's card charge is shown; the
    // sub-mode the window had before comes back when it closes.
    bool InCardChargeEntry = false;
    quint8 CardEntryReturnSubMode = 0;

    quint8 DetailTextTopMargin = 3;
    qint16 DetailFontAdjust = 1;
    quint8 LabelTextTop = 1;

    // The bottom buttons (PlaceDetailButtons).
    int OkButtonLeft = 0;
    int CancelButtonLeft = 0;
    int ThirdButtonLeft = 0;
    int DetailButtonsTop = 0;
    bool ThirdButtonShown = false;

    // Pictures of the program folder.
    QImage IMGDetailWin;
    QImage ImgKeyboardBack;
    QImage ActionSignHappy;
    QImage ActionSignSad;
    QImage PerImg;

    // Range and overflow errors of the tables: counted and the last one
    // named, so a caller (and a test) can see a refused write.
    int RangeErrors = 0;
    int OverflowErrors = 0;
    QString LastTableError;

    // The field editors: the field the text box edits (-1 none), whether
    // the boxes' change handling runs, the window drag and the last press.
    int EditFieldIndex = -1;
    bool TextChangeArmed = false;
    bool DetailDragging = false;
    int DetailDragAnchorX = 0;
    int DetailDragAnchorY = 0;
    int DetailLastPressX = 0;
    int DetailLastPressY = 0;
    // One OK's findings, from its first stage to its end: whether the
    // action's timing changed, whether an edited category got another
    // parent or name, and whose children the category sort renumbers.
    bool StatisticsChanged = false;
    bool CategoryParentChanged = false;
    bool CategoryNameChanged = false;
    qint32 SortParentCategory = 0;
    // The personal fields of the open record, by their position in the
    // screen's field list, and how many page 4 placed at its last build.
    std::array<QString, 15> PersonalFieldValues{};
    int PersonalFieldCount = 0;
    // The fixed payments counted by the last payments bar.
    qint16 PaymentsFixedCount = 0;
    // The action the Payments row menu's delete command deletes (0 none).
    qint32 ActionToDelete = 0;
};

DetailEditorState& DetailState();
void ResetDetailState();

// The entry, or null after a range error when index is outside 0..282.
DetailField* DetailFieldAt(int index, const char* where);
DetailPage* DetailPageAt(int index, const char* where);
// The entry for reading and writing; outside 0..282 a range error and a
// scratch entry that is cleared on every such call, so nothing is written.
DetailField& Fld(int index);
DetailPage& Page(int index);

void ReportDetailRangeError(const char* where, int index);
// A coordinate as the tables hold it: false (an overflow error, nothing
// written) when it does not fit 16 bits.
bool ToCoord(double value, qint16& out, const char* where);
