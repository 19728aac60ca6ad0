#include "platform/tablestore/content_generation.h"

#include "platform/tablestore/table_image.h"

#include <QHash>

#include <algorithm>

namespace AFCoreDatabase {

namespace {

quint64 g_contentGeneration = 1;
// Per table key: the generation of its last change. Bounded by the table
// files this process ever changed.
QHash<QString, quint64> g_tableGenerations;
std::vector<TableReads*> g_readers;

}  // namespace

void NoteContentChange()
{
    ++g_contentGeneration;
}

void NoteContentChange(const QString& tableKey)
{
    ++g_contentGeneration;
    g_tableGenerations.insert(tableKey, g_contentGeneration);
}

quint64 ContentGeneration()
{
    return g_contentGeneration;
}

quint64 TableGeneration(const QString& tableKey)
{
    return g_tableGenerations.value(tableKey, 0);
}

bool TablesUnchanged(const std::vector<std::pair<QString, quint64>>& generations)
{
    return std::all_of(generations.begin(), generations.end(),
                       [](const auto& table) { return TableGeneration(table.first) == table.second; });
}

TableReads::TableReads()
{
    g_readers.push_back(this);
}

TableReads::~TableReads()
{
    g_readers.erase(std::remove(g_readers.begin(), g_readers.end(), this), g_readers.end());
}

std::vector<std::pair<QString, quint64>> TableReads::Generations() const
{
    std::vector<std::pair<QString, quint64>> out;
    out.reserve(keys_.size());
    for (const QString& key : keys_) {
        out.emplace_back(key, TableGeneration(key));
    }
    return out;
}

void TableReads::Note(const void* image, const QString& tableKey)
{
    // A walk reads one table call after call.
    if (image != nullptr && image == lastImage_) {
        return;
    }
    lastImage_ = image;
    if (std::find(keys_.begin(), keys_.end(), tableKey) == keys_.end()) {
        keys_.push_back(tableKey);
    }
}

void TableReads::Forget(const void* image)
{
    if (lastImage_ == image) {
        lastImage_ = nullptr;
    }
}

void NoteTableRead(const void* image, const QString& tableKey)
{
    for (TableReads* reads : g_readers) {
        reads->Note(image, tableKey);
    }
}

bool TableReadsActive()
{
    return !g_readers.empty();
}

void ImageGone(const void* image)
{
    for (TableReads* reads : g_readers) {
        reads->Forget(image);
    }
}

}  // namespace AFCoreDatabase
