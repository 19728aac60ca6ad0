// A verified data folder for the tests of the category tree and start-up
// verification: category names in a language table of their own.
#pragma once

#include "language_table_support.h"

#include "datastore/data_verification.h"
#include "datastore/datastore_state.h"
#include "datastore/table_catalogue.h"

#include <map>

namespace table_test {

// The built-in category names (ResourceID 55000 + ID) and the texts the
// verification and the pickers read.
inline std::map<qint32, QString> CategoryTexts()
{
    // Category 3 finds its name under 55003, category 999 under 55999. The numbering has gaps: 11
    // and 22 to 24 have no text here, nor has anything between 69 and 995, where the wide groups
    // such as Income and Expenses begin. Each name occurs once, so a test can tell a category by
    // its name alone. A key repeated inside this list would be dropped without notice, because the
    // map keeps the first entry it is given.
    std::map<qint32, QString> texts = {
        {55003, QStringLiteral("Salary")},
        {55004, QStringLiteral("Business income")},
        {55005, QStringLiteral("Other income")},
        {55006, QStringLiteral("Electricity")},
        {55007, QStringLiteral("Car")},
        {55008, QStringLiteral("Clothing")},
        {55009, QStringLiteral("Education")},
        {55010, QStringLiteral("Health")},
        {55012, QStringLiteral("Home")},
        {55013, QStringLiteral("Groceries")},
        {55014, QStringLiteral("Entertainment")},
        {55015, QStringLiteral("Bills and utilities")},
        {55016, QStringLiteral("Gifts given")},
        {55017, QStringLiteral("Telephone")},
        {55018, QStringLiteral("Holidays and travel")},
        {55019, QStringLiteral("Insurance")},
        {55020, QStringLiteral("Taxes")},
        {55021, QStringLiteral("Children")},
        {55025, QStringLiteral("Cash withdrawal")},
        {55026, QStringLiteral("Pets")},
        {55027, QStringLiteral("Transfer between accounts")},
        {55028, QStringLiteral("Personal")},
        {55029, QStringLiteral("Gifts received")},
        {55030, QStringLiteral("Loan repayments")},
        {55031, QStringLiteral("Bank charges")},
        {55032, QStringLiteral("Work expenses")},
        {55033, QStringLiteral("Miscellaneous")},
        {55034, QStringLiteral("Fuel")},
        {55035, QStringLiteral("Car insurance")},
        {55036, QStringLiteral("Car repairs")},
        {55037, QStringLiteral("Rent")},
        {55038, QStringLiteral("Mortgage")},
        {55039, QStringLiteral("Home repairs")},
        {55040, QStringLiteral("Hair and beauty")},
        {55041, QStringLiteral("Sport and fitness")},
        {55042, QStringLiteral("Books and newspapers")},
        {55043, QStringLiteral("Hobbies")},
        {55044, QStringLiteral("Restaurants")},
        {55045, QStringLiteral("Subscriptions")},
        {55046, QStringLiteral("Water")},
        {55047, QStringLiteral("Gas")},
        {55048, QStringLiteral("Internet")},
        {55049, QStringLiteral("Local taxes")},
        {55050, QStringLiteral("Mobile phone")},
        {55051, QStringLiteral("Parking")},
        {55052, QStringLiteral("Car licence and tax")},
        {55053, QStringLiteral("Tolls")},
        {55054, QStringLiteral("Car loan")},
        {55055, QStringLiteral("Public transport")},
        {55056, QStringLiteral("Savings deposits")},
        {55057, QStringLiteral("Shares")},
        {55058, QStringLiteral("Bonds")},
        {55059, QStringLiteral("Pension fund")},
        {55060, QStringLiteral("Provident fund")},
        {55061, QStringLiteral("Other investments")},
        {55062, QStringLiteral("Furniture")},
        {55063, QStringLiteral("Home insurance")},
        {55064, QStringLiteral("Smoking")},
        {55065, QStringLiteral("Pocket money")},
        {55066, QStringLiteral("Charity")},
        {55067, QStringLiteral("Music and films")},
        {55068, QStringLiteral("Toys and games")},
        {55069, QStringLiteral("Household goods")},
        {55995, QStringLiteral("Transfers")},
        {55996, QStringLiteral("Uncategorised")},
        {55997, QStringLiteral("Savings and investments")},
        {55998, QStringLiteral("Expenses")},
        {55999, QStringLiteral("Income")},
    };
    // These texts lie outside the category block, so no category ID can reach them by adding 55000
    // unless it is above 6000. Assigning by subscript replaces an entry that already has the key,
    // unlike a repeated key in the list above.
    texts[61028] = QStringLiteral("Updating the categories, please wait...");
    texts[62001] = QStringLiteral("Attention");
    texts[212000] = QStringLiteral("All");
    texts[212004] = QStringLiteral("(general)");
    // The map is built afresh on each call and handed over by value, so a test may add or change
    // texts without touching those of another test.
    return texts;
}

// Locates the files of the data folder and verifies it as start-up does.
inline void VerifyDataFolder(bool showProgress = true)
{
    // DataStore().DataFolder must already name the test's folder when this is called, since the
    // files are located from it. Keep the order of the four steps: table names, file locations,
    // the check of the files, and last the sort order of the categories, which works on tables
    // that have been through that check.
    SetTableNames();
    LocateDataFolderFiles(DataStore().DataFolder);
    VerifyAllDataFiles();
    // The showProgress argument reaches this step alone; the check of the files before it runs the
    // same way whatever the caller passes.
    VerifyGenSortOrderCategories(showProgress);
}

}  // namespace table_test
