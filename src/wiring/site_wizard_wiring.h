// The wizards that talk to the maker's site get internet sync's services;
// after every reset of the program state.
#pragma once

void InstallSiteWizardServices();
