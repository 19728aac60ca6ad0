// A run of many vendor look-ups by name (an import) held on an index.
#pragma once

// While one lives, FindVendorID answers from an index of the vendors' names
// instead of searching the table record by record: made at the first
// look-up and made again once the table changed, it finds the same vendor
// (the first of the name in the table's order) and makes it current. As
// after the search, a name not found leaves no record to be used. For a run
// of many look-ups (an import); scopes inside it share its index.
class VendorNamesScope {
public:
    VendorNamesScope();
    ~VendorNamesScope();
    VendorNamesScope(const VendorNamesScope&) = delete;
    VendorNamesScope& operator=(const VendorNamesScope&) = delete;
};
