// The two codes that describe a transfer: what kind of file or target, and
// what is transferred.
#pragma once

#include <QtGlobal>

// The file type of a run, in the numbering of the import and export wizards
// (the file chooser's type filter numbers its own way).
enum class ImportExportFileType : qint32 {
    None = 0,
    DelimitedText = 1,    // ".txt", fields separated by TransferSeparator
    Spreadsheet = 2,      // ".xls", through office automation
    Qif = 3,              // ".qif"
    WordDocument = 4,     // ".doc", export only
    DesktopDatabase = 5,  // ".mdb"
    Xml = 6,              // ".xml"
    Printer = 7,          // export only
    Email = 8,            // export only: rows collected in EmailExportText
    FixedWidthText = 9,   // ".txt"
    SiteDocument = 50,    // a downloaded document held in a string; import only
};

// The types an import reads as lines of text.
inline bool IsTextFileType(ImportExportFileType type)
{
    using T = ImportExportFileType;
    return type == T::DelimitedText || type == T::FixedWidthText || type == T::Qif || type == T::Xml;
}

// What a run transfers; for the runs it also names the screen whose list is
// rendered or refreshed (201 to 250: screen type code - 200; 251 to 256: the
// Finance values screen with sub-screen code - 250; 216: Categories with
// sub-screen 2).
enum class ImportExportTableCode : qint32 {
    None = 0,
    QifEverything = 200,  // accounts, then categories, then actions; QIF import only
    Accounts = 201,
    Vendors = 202,
    Actions = 203,
    Categories = 204,
    Finance = 205,  // the user's own finance items of one finance kind
    Balances = 206,
    Persons = 208,
    Payments = 209,  // of one account; also a site document's bank or card lines
    LanguageTexts = 212,       // import only
    CategoriesReport = 216,    // export only
    AccountBalances = 240,     // export only
    CategoryDistribution = 241,  // export only
    Forecast = 242,            // export only
    RatesValues = 251,         // finance values of finance kind 1 to 5: 251 to 255
    GoodsValues = 255,
    FundYields = 256,  // export only
};
