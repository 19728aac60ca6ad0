// A walk over the accounts of the data folder.
#pragma once

#include <QtGlobal>

#include <functional>

// Hands every AccountID of Accounts, in table order, to the procedure.
void ForEachAccount(const std::function<void(qint32)>& perAccount);
