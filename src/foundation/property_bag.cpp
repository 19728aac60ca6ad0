/*
 * Keeps named values in a vector that is searched from the front, so a lookup costs one pass and
 * the order of first writing survives. Values are added through SetProperty alone, which keeps
 * each name unique, and the searches rely on that by stopping at the first match.
 */
#include "foundation/property_bag.h"

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    for (const auto& [key, value] : entries_) {
        if (key == name) {
            return value;
        }
    }
    return defaultValue;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    if (value == defaultValue) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == name) {
                // Erasing invalidates the iterator, so the loop must end here; a later non-default
                // write puts the name at the end.
                entries_.erase(it);
                break;
            }
        }
        return;
    }
    SetProperty(name, value);
}

void PropertyBag::SetProperty(const QString& name, const QVariant& value)
{
    for (auto& entry : entries_) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    entries_.emplace_back(name, value);
}

bool PropertyBag::Contains(const QString& name) const
{
    for (const auto& entry : entries_) {
        if (entry.first == name) {
            return true;
        }
    }
    return false;
}

QStringList PropertyBag::Names() const
{
    QStringList names;
    for (const auto& entry : entries_) {
        names << entry.first;
    }
    return names;
}
