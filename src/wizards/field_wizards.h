// The detail field wizard (kind 18: the chooser, a field's name, a chosen
// field's action, its deletion, the saved page) and the list column wizard
// (kind 20: one chooser page), started from the screen command list.
#pragma once

void StartDetailFieldsWizard();
void StartListColumnsWizard();

// The chooser page: the texts, the available rows in LS(0), then both lists
// side by side and the chosen rows in LS(1) from the edited list.
void ShowDetailFieldChooser();
void ShowColumnChooser();
// LS(1) (chosen) at the page's left, LS(0) (available) beside it, each
// half the page, where a drag of the dialog places them too.
void PlaceChooserLists();
void AddDetailFieldItem(int id);
void AddColumnItem(int id);

// Kinds 18 and 20 registered with the engine, their state reset.
void RegisterFieldWizards();
