// The detail editor's calls into the list screens and into its own parts
// still to come (window lifecycle, child lines, payments bar, keypad). Each
// is reset to its placeholder by ResetDetailState; docs/architecture.md
// lists what the placeholders do.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

// One row of the Options screen: its value as text, the setting it edits,
// the setting's value and the text group of its choices (below 1 none).
struct OptionRowValues {
    QString valueText;
    qint32 settingId = 0;
    qint32 value = 0;
    qint32 textGroup = 0;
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
    // The text box laid over field index of the current page and shown
    // (the field editors); the keypad opens it for its text field.
    std::function<void(int index)> ShowFieldTextBox;
};

DetailSeams& DetailServices();
void ResetDetailSeams();
