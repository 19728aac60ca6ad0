#include "language/resource_inventory.h"

namespace {

void AddRange(QList<qint32>& ids, qint32 first, qint32 last)
{
    for (qint32 id = first; id <= last; ++id) {
        ids << id;
    }
}

}  // namespace

QList<qint32> ComputedResourceIDs()
{
    QList<qint32> ids;
    // Texts with a fixed role in every table: the letter-encoding probe, the
    // soft keyboard's rows and extra keys, the stored text order, the version
    // date, and the second part of GetTextWithSlash.
    ids << 1000;
    AddRange(ids, 50010, 50015);
    ids << 50030 << 50100 << 200025;
    // UITexts entries read by the common painters: the bottom bar's and the
    // detail window's button captions and the row menu's commands.
    AddRange(ids, 255000, 255006);
    ids << 255030;
    // Built-in categories (55000 + ID, FindCategoryName and FindCategoryID):
    // the default tree, IDs 3 to 69 without 11 and 22 to 24, and the roots.
    for (qint32 id = 3; id <= 69; ++id) {
        if (id != 11 && (id < 22 || id > 24)) {
            ids << 55000 + id;
        }
    }
    AddRange(ids, 55995, 55999);
    // Start-up verification of the category table: its notice and the
    // message title; the category picker's "all" row and the suffix of the
    // row that chooses the parent itself.
    ids << 61028 << 62001 << 212000 << 212004;
    // Built-in currencies (FindCurrencyID) with the default row 58/0.
    AddRange(ids, 58000, 58012);
    // The row names of the Options screen (10/row, rows without a setting
    // left out) and of System Status (11/row, no row 5), and the yes and no
    // of the two-way option rows.
    for (qint32 row = 1; row <= 128; ++row) {
        const bool unused = row == 35 || (row >= 55 && row <= 57) || row == 103 || (row >= 118 && row <= 122) ||
                            row == 124 || row == 125;
        if (!unused) {
            ids << 10000 + row;
        }
    }
    for (qint32 row = 1; row <= 19; ++row) {
        if (row != 5) {
            ids << 11000 + row;
        }
    }
    ids << 188001 << 188002;
    // The screen help tip of a title line's screen-name item: title 72/group
    // and body 100200 + screen type, or 100250 + sub-screen on the finance
    // values (group 50 + sub-screen); the categories' reports share group 4.
    for (const qint32 screen : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 14, 15, 31, 32, 33, 34, 35}) {
        ids << 72000 + screen << 100200 + screen;
    }
    for (qint32 sub = 1; sub <= 6; ++sub) {
        ids << 72050 + sub << 100250 + sub;
    }
    ids << 61015 << 61094;
    // The title line's kinds of MyFavorites and of Internet sync (189/kind),
    // its option groups (186/group), and the currency line's data sets.
    AddRange(ids, 189001, 189008);
    AddRange(ids, 186001, 186010);
    ids << 171001 << 171002;
    // Screen texts of the detail window (GetScreenText: the section is the
    // screen's): the Actions labels and notices, and the reasons a new
    // record is refused on Actions, Balances and Payments, 3/66 followed by
    // 60/13.
    ids << 3015 << 3017 << 3028 << 3049 << 3050 << 3051 << 3141;
    ids << 3043 << 3044 << 3066 << 60013 << 9021 << 9024;
    // The chooser wizards: their page texts, the built-in optional fields
    // they offer (165/id) and the list columns they offer, with the texts
    // the composed column headers are made of.
    AddRange(ids, 61306, 61312);
    ids << 61334 << 61520 << 61521;
    AddRange(ids, 165001, 165017);
    AddRange(ids, 165020, 165022);
    AddRange(ids, 165030, 165036);
    ids << 165040 << 165041;
    AddRange(ids, 1001, 1008);
    ids << 1018 << 2001 << 2002;
    AddRange(ids, 3001, 3006);
    AddRange(ids, 3008, 3021);
    AddRange(ids, 3024, 3027);
    ids << 3032 << 3160;
    AddRange(ids, 4001, 4008);
    ids << 4012 << 3035 << 3151 << 8001 << 1006 << 4003 << 104001;
    // The import and export wizards' templates: the titles, the name, saved
    // and result pages (61/350 + result), the overwrite question, the row
    // menu's duplicate, and the table names that title an export.
    ids << 61096 << 61097 << 61173 << 61540 << 255009;
    AddRange(ids, 61339, 61356);
    AddRange(ids, 100201, 100206);
    ids << 100208 << 100209;
    AddRange(ids, 100251, 100255);
    // The filter-value and payments wizards: the payment conditions, the
    // split's two outcomes and the changed-payments notice.
    AddRange(ids, 167000, 167004);
    ids << 61174 << 61175 << 61549;
    // The import and export wizards' pages: the prompts of each wizard, the
    // keep question, the start choices, the file types, the fund groups,
    // the table rows of the exports, and the stand-in run's line.
    ids << 61037 << 61038 << 61074 << 61075 << 61337 << 61338 << 61541;
    AddRange(ids, 160001, 160009);
    AddRange(ids, 163002, 163004);
    ids << 163010 << 163011;
    AddRange(ids, 166001, 166003);
    ids << 25 << 46 << 22 << 28 << 200006;
    // The office targets' failure line.
    ids << 61405 << 61406;
    // The export run's count sentence (61/82 with the count).
    ids << 61082;
    // The yields comparison's measure and period wizards: the measures'
    // rows and the period's two pages (61/327 + page).
    AddRange(ids, 170004, 170006);
    ids << 61328 << 61329;
    // The handheld options: the four transfer sets (172/list index).
    AddRange(ids, 172000, 172003);
    // The action totals' waiting line (UITexts 12).
    ids << 200012;
    // The dashboard pane wizard: its pages' texts and rows, the pane kinds
    // (175), the balance date codes (168), the colours (187), the yield
    // measures (170), the periods (174), the chart starts (173), the series
    // kinds (0/41 to 0/46) and its prompts from the common texts (UITexts 77,
    // 84 and 89).
    ids << 61006 << 61010 << 61003 << 61004 << 61123 << 61188 << 61189 << 61193 << 61194 << 61202 << 61228
        << 61229 << 61327 << 61330 << 61566 << 10023 << 3060 << 3152 << 104001 << 9022 << 103;
    AddRange(ids, 61184, 61187);
    AddRange(ids, 61190, 61192);
    AddRange(ids, 61197, 61201);
    AddRange(ids, 60015, 60019);
    ids << 1 << 2 << 21 << 22 << 25 << 27;
    AddRange(ids, 41, 46);
    ids << 210006 << 212000 << 212005;
    ids << 175001 << 175002 << 175003 << 175099;
    AddRange(ids, 167000, 167004);
    AddRange(ids, 168001, 168005);
    AddRange(ids, 170001, 170006);
    AddRange(ids, 173000, 173003);
    AddRange(ids, 174000, 174005);
    AddRange(ids, 187000, 187012);
    ids << 188001 << 188002;
    // The import run's outcome lines: ended, stored, failed, read, the
    // date notice, the refused lines and that nothing was stored.
    ids << 61073 << 61083 << 61086 << 61088 << 61260 << 61580 << 61581;
    // A site request's status (193/status): the steps of a request, its
    // success, and 50 + each reply code the site gives.
    AddRange(ids, 193000, 193004);
    AddRange(ids, 193007, 193009);
    AddRange(ids, 193050, 193053);
    ids << 193059 << 193070 << 193071 << 193124;
    // The site's replies: the card results the site names and the upload
    // reply's "Expired".
    ids << 181990 << 181991 << 181997 << 61146;
    return ids;
}
