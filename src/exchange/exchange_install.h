// The export, import and printing subsystem's parts that stand on the list
// screens, the detail editor and the wizard engine, put in place over the
// seams of the layers below: the Tools menu's Import and Export, the File
// menu's Print, the file chooser's header presses, and the transfer wizards'
// page builders, checks and chooser. The wiring calls it last, after every program-state reset.
#pragma once

void InstallExchange();
