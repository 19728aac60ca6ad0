// A number that moves on whenever the content of a table may have changed in
// this process: every commit (also one that failed or was rolled back with
// its group), a table created or deleted, and a table read again because
// another process wrote its file. A value computed from tables stays true
// while this number stays the same. A file another process wrote while this
// process kept no image of it is not noticed.
//
// The same is kept for each table: a value computed from a few tables stays
// true while each of them keeps its generation, whatever happens to the
// others. TableReads tells which tables a computation read.
#pragma once

#include <QString>
#include <QtGlobal>

#include <set>
#include <utility>
#include <vector>

namespace AFCoreDatabase {

quint64 ContentGeneration();

// The ContentGeneration of the last change noted for the table named by its
// key (as TableReads gives it), 0 when none was noted in this process.
quint64 TableGeneration(const QString& tableKey);

// While one exists, every table opened or looked for (also one that is not
// there) and every table read through a handle, opened before or not, is
// noted in it. They nest: each notes what is read during its life.
class TableReads {
public:
    TableReads();
    ~TableReads();
    TableReads(const TableReads&) = delete;
    TableReads& operator=(const TableReads&) = delete;

    // The tables noted, each with its generation now.
    std::vector<std::pair<QString, quint64>> Generations() const;

    // The store's own: one table read (image names the table in memory).
    void Note(const void* image, const QString& tableKey);
    // The image is gone; another may take its place in memory.
    void Forget(const void* image);

private:
    const void* lastImage_ = nullptr;
    std::vector<QString> keys_;
};

// Whether a TableReads exists: a look-up that is skipped must then still be
// noted (a table not there is noted by its opening alone).
bool TableReadsActive();

// A value kept from an earlier read of the table is used again: every
// TableReads in being notes the table as read.
void NoteKeptRead(const QString& tableKey);

// True while each table has the generation given.
bool TablesUnchanged(const std::vector<std::pair<QString, quint64>>& generations);

// One record written, marked or deleted: the value of the table's first
// sort key (a number) in the record before and after the change.
struct RecordChange {
    quint32 recordId = 0;
    bool before = false;  // the record was there
    bool after = false;   // the record is there
    double keyBefore = 0;
    double keyAfter = 0;
};

// The record changes of the table since the generation given (as
// TableGeneration gave it then), oldest first. False when they are not all
// known: the table was sorted, emptied, created, read again or changed as a
// whole since, its first sort key is not a number, or more changes came than
// are kept; a value computed from the table must then be computed anew.
bool RecordChangesSince(const QString& tableKey, quint64 generation, std::vector<RecordChange>& changes);
// Each record's last change of those, once a record, in the order those
// last changes came. False as RecordChangesSince.
bool LastRecordChangesSince(const QString& tableKey, quint64 generation, std::vector<RecordChange>& changes);
// The first sort key's values those changes had or have, each once: what a
// value kept per key must read again. False as RecordChangesSince.
bool ChangedKeysSince(const QString& tableKey, quint64 generation, std::set<double>& keys);

}  // namespace AFCoreDatabase
