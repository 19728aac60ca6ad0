// The data-folder wizard (kind 25): one page that asks for another data
// folder when the one recorded cannot be used. Its finish opens the folder
// and runs the first-run wizard, or ends the program.
#pragma once

void RegisterDataFolderWizard();
