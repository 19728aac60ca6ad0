// The phone folder browser: the phone's drives and folders as a tree, read
// through the phone link a level at a time as the user opens a folder, from
// which OK puts a folder into the sync window's folder box. It is not modal;
// the sync window keeps working while it is shown.
//
// Each node keeps its folder's full phone path in its key, behind a marker:
// "-" a folder whose subfolders have not been read, "+" one whose have, "."
// the placeholder child ("..") of an unread folder that has subfolders.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class FrmSymbianBrowse : public QDialog {
public:
    explicit FrmSymbianBrowse(QWidget* parent = nullptr);

    // Empties the tree and sets the direction and the captions.
    void PrepareForm();
    // The phone's drives as the tree's roots, or text 61/215 when no phone is
    // connected. False when the link cannot be used (no runtime, a runtime
    // error).
    bool ReadTree();

    // The key of a node, and the node of a key (nullptr when none has it).
    static QString KeyOf(const QTreeWidgetItem* node);
    QTreeWidgetItem* FindNode(const QString& key) const;

    QTreeWidget* FilesTreeView = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* ButtonRefresh = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

private:
    void FilesTreeView_Expand(QTreeWidgetItem* node);
    void ButtonOK_Click();
    void ButtonRefresh_Click();
};

// The last part of a phone path: one trailing "\" dropped, then what follows
// the last "\" (the whole text without one).
QString GetLastPathPart(const QString& path);

// The sync window's browse button for the P800/P900 or the Nokia: the browser
// shown and read, or, when the link cannot be used, a message with the
// runtime notice and the browser hidden.
void BrowsePhoneFolder();

// The one browser, made when first asked for; nullptr until then.
FrmSymbianBrowse& SymbianBrowser();
FrmSymbianBrowse* SymbianBrowserIfMade();
// Closes and deletes the browser (with the handheld state's reset).
void ReleaseSymbianBrowser();
