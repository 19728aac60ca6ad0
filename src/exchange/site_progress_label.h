// The detail window's status label as the progress of a long downloaded
// document: the engine's SiteDocumentProgress seam.
#pragma once

#include "export/export_state.h"

#include <QString>

void ShowSiteDocumentProgress(SiteProgressStage stage, const QString& caption);
