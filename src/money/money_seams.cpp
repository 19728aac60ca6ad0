#include "money/money_seams.h"

namespace {

std::map<int, DetailFieldEntry> g_placeholderFields;

MoneySeams Placeholders()
{
    MoneySeams seams;
    seams.SetDetailFieldCode = [](int entry, qint32 code) { g_placeholderFields[entry].Code = code; };
    seams.SetDetailFieldText = [](int entry, const QString& text) {
        g_placeholderFields[entry].Text = text;
    };
    return seams;
}

MoneySeams g_seams = Placeholders();

}  // namespace

MoneySeams& MoneyServices()
{
    return g_seams;
}

void ResetMoneySeams()
{
    g_seams = Placeholders();
    g_placeholderFields.clear();
}

std::map<int, DetailFieldEntry>& PlaceholderDetailFields()
{
    return g_placeholderFields;
}
