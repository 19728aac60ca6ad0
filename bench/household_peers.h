// The household in the forms of two plain-text accounting tools that the
// benchmarks set beside the program (bench/peers.sh): a journal of every
// payment of every account, each valued in its account's currency as the
// household's tables state it (the accounts' currencies as commodities, a
// bank's stated balances as balance assignments), and its actions as CSV
// with the rules that read them. The values are worked out here from the
// stored fields and the rate and index tables, apart from the program's
// balance code, so that the journal's balances check the program's.
#pragma once

#include <QString>
#include <map>

namespace bench {

// <COINHARBOR_PEER_FOLDER>/x<scale>, made when missing; empty when the
// variable is not set.
QString PeerFolderAtScale(int scale);

struct PeerAccount {
    QString name;       // the journal's account
    QString commodity;  // its currency's name
    double balance = 0; // after the journal's last posting to it
};

struct PeerFiles {
    std::map<qint32, PeerAccount> accounts;  // by AccountID
    qint64 transactions = 0;
    int actions = 0;  // rows of actions.csv
    QString error;    // empty when every file was written
};

// Writes household.journal, actions.csv and actions.csv.rules of the open
// data folder into the folder.
PeerFiles WritePeerFiles(const QString& peerFolder);

// The open folder's actions with their accounts as delimited text (date as
// m/d/yyyy, amount, account name, number of payments, description), under
// a title row when titled, as our import reads them; the rows written, -1
// when the Actions table does not open or an action's account has no name.
// With distinct names each row also names a payee, a category path and a
// person of its own ("Payee <n>", "Household:Item <n>", "Person <n>"), each
// new to the folder. A positive rowLimit writes at most that many rows.
int WriteActionsWithAccounts(const QString& path, bool titled, bool distinctNames = false, int rowLimit = 0);

}  // namespace bench
