/*
 * Fills a tree with the phone's folders on demand and hands the chosen path to the handheld state.
 * BrowsePhoneFolder and the refresh button share one route: PrepareForm empties the tree, the
 * window is shown, and ReadTree adds the drives. PrepareForm has to come first because ReadTree
 * only appends. Opening a node then reads one more level over a connection made for that call, and
 * the first character of the node's key decides whether a read is due.
 */
#include "handheld/phone_browser.h"

#include "handheld/handheld_state.h"
#include "handheld/phone_link.h"

#include "foundation/error_report.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "platform/ui/messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kOkText = 95;
constexpr int kCancelText = 96;
constexpr int kBrowserWidth = 320;
constexpr int kBrowserHeight = 360;

// Made without a parent, so no other widget deletes it; references from SymbianBrowser end with
// ReleaseSymbianBrowser.
FrmSymbianBrowse* g_browser = nullptr;

const QChar kUnread = QLatin1Char('-');
const QChar kRead = QLatin1Char('+');
const QChar kPlaceholder = QLatin1Char('.');

QTreeWidgetItem* NewNode(const QString& key, const QString& text)
{
    // A phone path reads left to right in a right-to-left tree too: without
    // the mark the drive "C:\" would show as "\:C".
    const QString shown = FoundationUi().RightToLeftLayout ? text + QChar(0x200E) : text;
    // Only the shown text may carry the direction mark. The key keeps the plain path, so paths
    // have to be taken from the key and not from the text.
    auto* node = new QTreeWidgetItem(QStringList{shown});
    node->setData(0, kKeyRole, key);
    return node;
}

// Gives an unread folder its ".." child when it has subfolders.
void AddPlaceholderIfNeeded(const platform::SymbianDevice& device, QTreeWidgetItem* node, const QString& path)
{
    // Costs one more folder read on the phone for each node added, so that only folders with
    // something inside can be opened. For "C:\" the child gets the key ".C:\", which names the
    // parent's path and lets FindNode find it later.
    if (!device.Folder(path).SubFolders().isEmpty()) {
        node->addChild(NewNode(kPlaceholder + path, QStringLiteral("..")));
    }
}

QString PhoneName()
{
    switch (HandheldState().SelectedDevice) {
    case SyncDevice::P800:
        return QStringLiteral("P800/P900");
    case SyncDevice::Nokia:
        return QStringLiteral("Nokia");
    default:
        return QStringLiteral("Symbian Phone");
    }
}

// Prepared and read; on failure the message and the browser hidden.
void ReadOrFail(FrmSymbianBrowse& browser)
{
    browser.PrepareForm();
    if (!browser.isVisible()) {
        browser.show();
    }
    if (browser.ReadTree()) {
        return;
    }
    platform::MsgBox(QStringLiteral("Could not open ") + PhoneName() + QStringLiteral(" browser. ") +
                         SymbianRuntimeNotice(),
                     platform::MbOk, kProgramName);
    if (browser.isVisible()) {
        browser.hide();
    }
}

}  // namespace

FrmSymbianBrowse::FrmSymbianBrowse(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Browser"));
    setModal(false);
    FilesTreeView = new QTreeWidget(this);
    FilesTreeView->setHeaderHidden(true);
    // The tree and the label share one place in the layout and both start hidden; ReadTree shows
    // one of them.
    FilesTreeView->hide();
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label1->hide();
    ButtonRefresh = new QPushButton(this);
    ButtonOK = new QPushButton(this);
    ButtonCancel = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonRefresh);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FilesTreeView, 1);
    layout->addWidget(Label1, 1);
    layout->addLayout(buttons);
    resize(kBrowserWidth, kBrowserHeight);
    connect(FilesTreeView, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { FilesTreeView_Expand(node); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOK_Click(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { hide(); });
    connect(ButtonRefresh, &QPushButton::clicked, this, [this] { ButtonRefresh_Click(); });
}

void FrmSymbianBrowse::PrepareForm()
{
    // Deletes all the nodes, so item pointers kept from before this call are no longer valid.
    FilesTreeView->clear();
    const bool rtl = FoundationUi().RightToLeftLayout;
    const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    setLayoutDirection(direction);
    Label1->setLayoutDirection(direction);
    // Qt swaps left and right alignment in a right-to-left widget; AlignAbsolute stops that, as
    // the side has already been chosen here.
    Label1->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop);
    ButtonCancel->setText(Language().UITexts[kCancelText]);
    ButtonOK->setText(Language().UITexts[kOkText]);
    ButtonRefresh->setText(GetResourceText(61, 394));
}

bool FrmSymbianBrowse::ReadTree()
{
    const std::unique_ptr<platform::SymbianConnection> connection = NewSymbianConnection();
    if (!connection) {
        return false;
    }
    try {
        // No phone counts as a successful read: the window stays open with the text, and
        // ReadOrFail shows no message.
        if (connection->DeviceCount() == 0) {
            FilesTreeView->hide();
            Label1->setText(GetResourceText(61, 215));
            Label1->show();
            return true;
        }
        FilesTreeView->show();
        Label1->hide();
        FilesTreeView->setRootIsDecorated(true);
        const platform::SymbianDevice device = connection->Device(1);
        for (const QString& drive : device.Drives()) {
            QTreeWidgetItem* root = NewNode(kUnread + drive, drive);
            FilesTreeView->addTopLevelItem(root);
            // Comes after the root has joined the tree: if the phone read throws, the tree already
            // owns the node.
            AddPlaceholderIfNeeded(device, root, drive);
        }
    } catch (const platform::SymbianError&) {
        return false;
    }
    return true;
}

QString FrmSymbianBrowse::KeyOf(const QTreeWidgetItem* node)
{
    return node == nullptr ? QString() : node->data(0, kKeyRole).toString();
}

QTreeWidgetItem* FrmSymbianBrowse::FindNode(const QString& key) const
{
    for (QTreeWidgetItemIterator it(FilesTreeView); *it != nullptr; ++it) {
        if (KeyOf(*it) == key) {
            return *it;
        }
    }
    return nullptr;
}

void FrmSymbianBrowse::FilesTreeView_Expand(QTreeWidgetItem* node)
{
    const QString key = KeyOf(node);
    // A node already read keeps its children when it is opened again. A null node has an empty key
    // and also stops here.
    if (!key.startsWith(kUnread)) {
        return;
    }
    const QString path = key.mid(1);
    // Marked before the link is tried, so a failed read is not repeated at the next opening; a
    // refresh builds the node anew.
    node->setData(0, kKeyRole, kRead + path);
    const std::unique_ptr<platform::SymbianConnection> connection = NewSymbianConnection();
    if (!connection) {
        return;
    }
    // An error stops the reading; the nodes added so far stay.
    try {
        const platform::SymbianDevice device = connection->Device(1);
        const QStringList subFolders = device.Folder(path).SubFolders();
        for (int i = 0; i < subFolders.size(); ++i) {
            if (i == 0) {
                // The placeholder goes only once the list has arrived with at least one entry.
                // Deleting an item also takes it out of its parent, and deleting nullptr does
                // nothing.
                delete FindNode(kPlaceholder + path);
            }
            const QString& sub = subFolders[i];
            QTreeWidgetItem* child = NewNode(kUnread + sub, GetLastPathPart(sub));
            node->addChild(child);
            AddPlaceholderIfNeeded(device, child, sub);
        }
    } catch (const platform::SymbianError&) {
    }
}

void FrmSymbianBrowse::ButtonOK_Click()
{
    const QList<QTreeWidgetItem*> selected = FilesTreeView->selectedItems();
    if (!selected.isEmpty() && !FilesTreeView->isHidden()) {
        // Dropping one character works for each marker. Choosing ".." under "C:\" has the key
        // ".C:\" and so gives "C:\", the parent itself.
        HandheldState().SelectedDir = KeyOf(selected.first()).mid(1);
        HandheldProgress().ShowSelectedDir();
    }
    hide();
}

void FrmSymbianBrowse::ButtonRefresh_Click()
{
    // Starts again from the drives, so opened folders and the selection are lost.
    ReadOrFail(*this);
}

QString GetLastPathPart(const QString& path)
{
    QString text = path;
    if (text.endsWith(QLatin1Char('\\'))) {
        text.chop(1);
    }
    // "C:\Docs\Notes\" has become "C:\Docs\Notes"; the last separator is at 7, which gives
    // "Notes". A drive "C:\" has become "C:", has no separator left and is returned whole.
    const qsizetype cut = text.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? text : text.mid(cut + 1);
}

void BrowsePhoneFolder()
{
    ReadOrFail(SymbianBrowser());
}

FrmSymbianBrowse& SymbianBrowser()
{
    if (g_browser == nullptr) {
        g_browser = new FrmSymbianBrowse();
    }
    return *g_browser;
}

FrmSymbianBrowse* SymbianBrowserIfMade()
{
    return g_browser;
}

void ReleaseSymbianBrowser()
{
    delete g_browser;
    // Cleared so that the next SymbianBrowser call makes a new window instead of using the deleted
    // one.
    g_browser = nullptr;
}
