// The stored description of a control: named values, kept in the order they
// were written. A control reads its persisted properties from it when it is
// loaded and writes them when it is saved.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

class PropertyBag {
public:
    // The stored value, or the default when the name is absent.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const;
    // Stores the value; a value equal to its default is left out, and a name
    // written again replaces its earlier value in place.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);
    // Stores the value whatever it is (building a description by hand).
    void SetProperty(const QString& name, const QVariant& value);

    bool Contains(const QString& name) const;
    QStringList Names() const;  // in the order written
    bool IsEmpty() const { return entries_.empty(); }

private:
    std::vector<std::pair<QString, QVariant>> entries_;
};
