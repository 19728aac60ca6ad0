// The sync window: one window for every handheld transfer, a three-page
// wizard (1 the device, 2 the folder or the Palm user with its options, 3 the
// transfer), made on first use and afterwards only hidden and shown. Its
// values live in HandheldState(); the controls are placed in twips of the
// window's design, converted by Shell().TwipsPerPixel. Also the options
// dialog of a folder or Palm user.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The window's design size in twips.
inline constexpr int kSyncWindowWidth = 6630;
inline constexpr int kSyncWindowHeight = 4650;
// Page 2's folder box (left to right; mirrored right to left).
inline constexpr int kFolderBoxLeft = 1800;
inline constexpr int kFolderBoxWidth = 3500;
inline constexpr int kFolderBoxHeight = 315;

// A picture that answers a click (the device pictures).
class SyncPicture : public QWidget {
public:
    explicit SyncPicture(const QString& fileName, QWidget* parent);
    std::function<void()> Clicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString fileName_;
};

// The grid's folder column is drawn left to right in either layout: a device
// path such as "\Storage Card\Coinharbor\" would otherwise show its
// leading "\" at the end. Only the drawing changes; the cell's text, which
// is read back as the folder, stays as stored.
class FolderColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kFolderColumn = 2;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A line of the transfer picture, in twips.
struct SyncLine {
    QPoint from;
    QPoint to;
    bool visible = false;
};

class FrmSyncOptions : public QDialog {
public:
    explicit FrmSyncOptions(QWidget* parent);

    // Lays the dialog out for the interface language and fills its lists.
    void PrepareForm();
    void ButtonOK_Click();
    // Qt fonts carry no character set: the labels of text order, letter form
    // and backup take the language's own font instead.
    void SetOptionsFormCharset(qint32 charset);
    qint32 OptionsCharset = 0;

    QComboBox* ComboSyncType = nullptr;
    QComboBox* ComboOpText = nullptr;
    QComboBox* ComboEncodingText = nullptr;
    QComboBox* ComboBackup = nullptr;
    QLabel* LabelSyncType = nullptr;
    QLabel* LabelOpText = nullptr;
    QLabel* LabelEncodingText = nullptr;
    QLabel* LabelBackup = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonOK = nullptr;
};

class FrmSync : public QWidget {
public:
    FrmSync();
    ~FrmSync() override;

    void SelectPDA();
    void Page2Navigate();
    void SetDirection();
    void Page1Visible(bool visible);
    void Page3Visible(bool visible);
    void ShowHideDirSelection(bool visible);
    void HideDirButtons();
    void UpdateSelectedImg();
    void SetPCLineFilesTransfer();
    void MoveTransferDot(int step);
    void ShowPalmSyncStatus();
    void SyncPage1Title();
    void SetSyncFormCharset(qint32 charset);
    qint32 SyncCharset = 0;

    // The events of the controls.
    void Image1_Click(int device);
    void RightArrow_Click();
    void LeftArrow_Click();
    void RightArrowText_Click();
    void CommandCancel_Click();
    void DontShowAgain_Click();
    void UserGrid_EnterCell();
    void OptionsButton_Click();
    void ButtonBrowse1_Click();
    void Timer1_Timer();

    // The folder box and SelectedDir together.
    void SetFolderBox(const QString& folder);
    // Selects a grid row (columns 0 to 3) and takes its folder and options.
    void SelectGridRow(int row);

    // Places a control at a twips rectangle.
    void Place(QWidget* control, int left, int top, int width, int height);
    QRect TwipsRect(const QWidget* control) const;
    int Px(int twips) const;

    FrmSyncOptions& Options();
    FrmSyncOptions* OptionsIfMade() const { return options_; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label2A = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label4A = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label5A = nullptr;
    QLabel* Label6 = nullptr;
    std::array<SyncPicture*, 5> Image1{};
    std::array<QWidget*, 5> Selected{};
    std::array<QLabel*, 5> DeviceName{};
    SyncPicture* Computer = nullptr;
    SyncPicture* PalmSync = nullptr;
    SyncPicture* Finish = nullptr;
    QLineEdit* SelectedDir = nullptr;
    QLabel* LabelDirectory = nullptr;
    QPushButton* ButtonBrowse1 = nullptr;
    QPushButton* OptionsButton = nullptr;
    QLineEdit* SelectedOptions = nullptr;
    QTableWidget* UserGrid = nullptr;
    QCheckBox* DontShowAgain = nullptr;
    QPushButton* LeftArrow = nullptr;
    QPushButton* RightArrow = nullptr;
    QPushButton* RightArrowText = nullptr;
    QPushButton* CommandCancel = nullptr;
    SyncLine Line1;
    SyncLine Line2;
    SyncLine Line3;
    // The transfer dot, in twips.
    QRect Shape1{0, 0, 255, 255};
    bool Shape1Visible = false;
    // The 100 ms HotSync poll on the timer seam.
    int Timer1 = 0;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FrmSyncOptions* options_ = nullptr;
    QWidget* overlay_ = nullptr;
};

// The one window, made when first asked for.
FrmSync& SyncWindow();
FrmSync* SyncWindowIfMade();
// Closes and deletes the window (with the handheld state's reset).
void ReleaseSyncWindow();
// The window's progress calls in place of the placeholders.
void InstallSyncWindowProgress();

// The places of the transfer dot: its left and top in twips at step 0 to 4
// between the device point and the target point beside the computer.
QPoint TransferDotPosition(QPoint device, QPoint target, QSize dot, int step);

// Keeps the options dialog's choices for the chosen folder or Palm user.
void StoreDirectoryOptions();
void StorePalmUserOptions();
