// The run page while the import reads its source file, and while it stores
// it: once either has gone on for more than a second on the program's
// clock, the part being read (or the row stored), how far, and a Cancel
// that its button, Escape, the wizard's close box or closing the window
// presses. Only then does the read let pending events run; every other
// press and key is dropped until the read ends, so nothing runs inside it
// (a second run, Back, the menus).
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QObject;

// One read of the import's source, or its store (a text file's lines, a
// workbook's rows and a database's rows are read as they are stored, inside
// the import's group). Whatever it showed is taken off the page when it
// ends, before the run writes its outcome. While a store is watched no timer
// ticks.
class ImportReadWatch {
public:
    enum class Watched { Read, Store };
    explicit ImportReadWatch(Watched watched = Watched::Read);
    ~ImportReadWatch();
    ImportReadWatch(const ImportReadWatch&) = delete;
    ImportReadWatch& operator=(const ImportReadWatch&) = delete;

    // Cancel was asked: the read was stopped and nothing was stored.
    bool Cancelled() const;

private:
    std::unique_ptr<QObject> gate_;
};

// The engine's ImportReadProgress: the progress drawn and pending events
// run at most every tenth of a second once the read is past a second; false
// once Cancel was asked. Outside a watch every read goes on.
bool ImportReadStep(const QString& part, qint64 done, qint64 declared);

// The same for the rows of a workbook as they are stored: done of total.
bool ImportStoreStep(qint64 done, qint64 total);

// A read is watched: the run that started it has not ended.
bool ImportReadWatched();
