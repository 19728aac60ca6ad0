// The run page while the import reads its source file: once the read has
// gone on for more than a second on the program's clock, the part being
// read, how far, and a Cancel that its button, Escape, the wizard's close
// box or closing the window presses. Only then does the read let pending
// events run; every other press and key is dropped until the read ends, so
// nothing runs inside it (a second run, Back, the menus).
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QObject;

// One read of the import's source. Whatever it showed is taken off the page
// when it ends, before the run writes its outcome.
class ImportReadWatch {
public:
    ImportReadWatch();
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

// A read is watched: the run that started it has not ended.
bool ImportReadWatched();
