// The import and export wizards' state that the exchange's pages, checks and
// file chooser keep for the run of the program: the chooser's filter, the
// chosen account's name, and what the required-field test of an import
// found. The wizards' other answers live where the wizards keep them
// (TransferAnswers(): the chooser's folder, the proposed file name and
// extension, the chosen memo) and in ExportState() (table code, file type,
// path, XmlRootName).
#pragma once

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <array>

struct ExchangeStateRecord {
    // The chooser's file-type filter, 0 ("*.*") to 7.
    quint8 ChooserFilter = 0;
    QString ImportExportAccountName;
    // The first required field an import lacks (-1: none), and the titles
    // that would have met its rule.
    qint32 MissingFieldID = -1;
    QString MissingFieldNames;
    // The progress label as it was before a long downloaded document was
    // read.
    QString SavedLabelCaption;
    bool SavedLabelVisible = false;
    bool SavedLabelFilled = false;
    QRect SavedLabelGeometry;
    // The printed Payments list's amount, description and balance columns,
    // pixels from the left margin (the date stands at 20).
    std::array<qint32, 3> PaymentsPrintColumns{800, 1800, 3000};
    // The import's read of its source (ImportReadWatch): whether one is
    // watched, when it began and its progress was last drawn on the
    // program's clock, whether the progress shows, whether Cancel was asked,
    // the Cancel button's place on the canvas, and the arrows the run page
    // showed before the progress took them away.
    bool ImportReadWatched = false;
    QDateTime ImportReadStarted;
    QDateTime ImportReadDrawn;
    bool ImportReadShown = false;
    bool ImportReadCancelAsked = false;
    QRect ImportReadCancelButton;
    bool ImportReadBackShown = false;
    bool ImportReadNextEnabled = false;
};

ExchangeStateRecord& ExchangeState();
void ResetExchangeState();
