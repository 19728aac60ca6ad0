// Calls from the money engine up into the record detail editor, which is
// built above it. The editor installs its own functions; until it does, the
// placeholders below stand in (docs/architecture.md lists them).
#pragma once

#include <QString>

#include <functional>
#include <map>

// One entry of the detail window's field table: its Code and its Text.
struct DetailFieldEntry {
    qint32 Code = 0;
    QString Text;
};

struct MoneySeams {
    // The linkage fields of the detail window (entries of DetailFieldTable),
    // written by ParseAmountFunction. Placeholders: the values go into
    // PlaceholderDetailFields() and nothing is shown.
    std::function<void(int entry, qint32 code)> SetDetailFieldCode;
    std::function<void(int entry, const QString& text)> SetDetailFieldText;
};

MoneySeams& MoneyServices();
// Every seam back to its placeholder, with an empty placeholder field table.
void ResetMoneySeams();
// What the placeholders of the detail fields received, by entry number.
std::map<int, DetailFieldEntry>& PlaceholderDetailFields();
