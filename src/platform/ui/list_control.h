// The program's list controls: rows of a text and a signed 32-bit ItemData
// (the record ID or code the row stands for; negative for command rows), each
// with a selected flag. List logic fills and reads this type; the adaptors
// (platform/widgets/list_widgets.h) show it in a Qt list widget or combo box
// and take the user's selection back, so the logic is testable without a
// window.
#pragma once

#include <QList>
#include <QString>

namespace platform {

struct ListRow {
    QString text;
    qint32 itemData = 0;
    bool selected = false;
};

class ListControl {
public:
    // Appends the row (in a sorted list: before the first row whose text
    // sorts after it, letter case ignored) and returns its index.
    int addItem(const QString& text, qint32 itemData = 0);
    // Appends the rows as addItem would one by one (in a sorted list each
    // in its place, equal texts in the order given), in n log n rather
    // than a walk of the list per row. newIndex() stays as it was.
    void addItems(QList<ListRow> rows);
    // Inserts the row at index (0 to count()).
    void insertItem(int index, const QString& text, qint32 itemData = 0);
    void removeItem(int index);
    void clear();

    int count() const { return int(rows_.size()); }
    const QList<ListRow>& rows() const { return rows_; }
    QString text(int index) const;
    qint32 itemData(int index) const;
    void setItemData(int index, qint32 itemData);
    bool isSelected(int index) const;
    void setSelected(int index, bool selected);
    // Clears every selected flag.
    void clearSelection();
    // The index of the row added last by addItem or insertItem; -1 before any.
    int newIndex() const { return newIndex_; }

    // A sorted list keeps its rows in alphabetical order (letter case ignored,
    // equal texts in the order of addition).
    bool isSorted() const { return sorted_; }
    void setSorted(bool sorted) { sorted_ = sorted; }
    // The texts compared to place rows in sorted lists since the process
    // started: what a test counts to hold a filling's work to its rows.
    static quint64 ComparisonsForTest();

    // Geometry of the control in its window, in pixels.
    int top() const { return top_; }
    void setTop(int top) { top_ = top; }
    int height() const { return height_; }
    void setHeight(int height) { height_ = height; }

private:
    bool valid(int index) const { return index >= 0 && index < rows_.size(); }

    QList<ListRow> rows_;
    int newIndex_ = -1;
    bool sorted_ = false;
    int top_ = 0;
    int height_ = 0;
};

}  // namespace platform
