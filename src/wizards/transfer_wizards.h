// The import (kind 2) and export (kind 3) wizards, pages counted from 0, 11
// pages (a step forward from page 11 or above ends them). Built so far: the
// template route - the name page (10), the saved page (11), the template
// list (20), a template's actions (21), its run (22) and its rename (23).
// The other pages, their Back rows and the start page come with the page
// flow, which adds its pages to this module.
#pragma once

inline constexpr int kImportWizardKind = 2;
inline constexpr int kExportWizardKind = 3;

// Kinds 2 and 3 registered with the engine, their answers reset.
void RegisterTransferWizards();

// The export of the template loaded on page 22, once the user agreed to
// overwrite its existing target.
void RunTemplateExport();
