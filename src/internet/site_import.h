// A downloaded document imported into the table of its request: the rates
// or series of a finance item, or the bank or card lines of an account.
#pragma once

#include "export/transfer_codes.h"

// Imports the slot's ReplyText (an XML document, ImportExportFileType Xml,
// or a "<?cb" document, SiteDocument; its record lines unscrambled when
// scrambled) into the table of the slot's request. The import engine's run
// state, the screen shown and the item it shows are the same afterwards as
// before (an open import wizard keeps its choices). The document is one
// import: True when it took effect; False, and every table as it was, when
// it broke off, did not parse, its table could not be opened or the engine
// refused it. Records the engine rejects are counted and the rest stored.
bool ImportSyncDataByType(ImportExportFileType type, int slot, bool scrambled);
