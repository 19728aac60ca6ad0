// The tree view's node operations as the program uses them, over a
// QTreeWidget: nodes added by key under a relative, cleared all at once,
// and the line style. A node's key is kept on its item, so any number of
// these helpers may work on the same tree one after another.
#pragma once

#include <QHash>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace platform {

// Relationship of a new node to its relative: 4 makes it the relative's
// last child.
inline constexpr int kTreeChild = 4;

class TreeNodes {
public:
    explicit TreeNodes(QTreeWidget& tree);

    // Nodes.Clear: every node removed.
    void Clear();
    // Nodes.Add: a node with the key and text, under the node of relativeKey
    // (relationship 4) or at the root (an empty relative key). False, nothing
    // added, for a key already used, a relative that does not exist or
    // another relationship.
    bool Add(const QString& relativeKey, int relationship, const QString& key, const QString& text);
    // The node of the key; null when there is none.
    QTreeWidgetItem* Find(const QString& key) const;
    int Count() const { return int(items_.size()); }
    // 1 draws the lines at the root level as well, 0 below it only.
    void SetLineStyle(int style);
    int LineStyle() const;

    // The key a node was added with.
    static QString KeyOf(const QTreeWidgetItem& item);

private:
    QTreeWidget& tree_;
    QHash<QString, QTreeWidgetItem*> items_;
};

}  // namespace platform
