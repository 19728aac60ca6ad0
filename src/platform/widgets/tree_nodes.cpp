/*
 * Adds and finds tree nodes by key through a hash of item pointers, with each key also stored on
 * its item so that a new helper can rebuild the hash from the tree.
 */
#include "platform/widgets/tree_nodes.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace platform {

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;

}  // namespace

TreeNodes::TreeNodes(QTreeWidget& tree) : tree_(tree)
{
    // The hash is filled once here; nodes another helper adds later are not in it.
    for (QTreeWidgetItemIterator it(&tree_); *it != nullptr; ++it) {
        const QString key = KeyOf(**it);
        if (!key.isEmpty()) {
            items_.insert(key, *it);
        }
    }
}

void TreeNodes::Clear()
{
    tree_.clear();
    // The tree has just deleted its items, so the pointers kept here must go too.
    items_.clear();
}

bool TreeNodes::Add(const QString& relativeKey, int relationship, const QString& key, const QString& text)
{
    // Empty keys never enter the hash, so any number of nodes may have one.
    if (items_.contains(key)) {
        return false;
    }
    QTreeWidgetItem* item = nullptr;
    if (relativeKey.isEmpty()) {
        item = new QTreeWidgetItem(&tree_);
    } else {
        QTreeWidgetItem* relative = Find(relativeKey);
        // Tested before an item is made, so a refusal leaves the tree unchanged.
        if (relative == nullptr || relationship != kTreeChild) {
            return false;
        }
        item = new QTreeWidgetItem(relative);
    }
    item->setText(0, text);
    item->setData(0, kKeyRole, key);
    if (!key.isEmpty()) {
        items_.insert(key, item);
    }
    return true;
}

QTreeWidgetItem* TreeNodes::Find(const QString& key) const
{
    return items_.value(key, nullptr);
}

void TreeNodes::SetLineStyle(int style)
{
    tree_.setRootIsDecorated(style == 1);
}

int TreeNodes::LineStyle() const
{
    return tree_.rootIsDecorated() ? 1 : 0;
}

QString TreeNodes::KeyOf(const QTreeWidgetItem& item)
{
    return item.data(0, kKeyRole).toString();
}

}  // namespace platform
