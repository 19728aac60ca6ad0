// Small helpers of the bars and hints tests: records written through the
// table modules, and the colours and pictures the bars are checked against.
#pragma once

#include "datastore/datastore_state.h"
#include "datastore/table_modules.h"
#include "platform/tablestore/tablestore.h"
#include "shell/frm_main.h"

#include <QImage>

#include <gtest/gtest.h>

namespace bars_test {

namespace db = AFCoreDatabase;

inline constexpr qint32 kWhite = 0xFFFFFF;
inline constexpr qint32 kBlack = 0;

// An account of the Accounts table, and the account list refilled as saving
// one does.
inline void AddAccount(qint32 accountId, const QString& name)
{
    ASSERT_TRUE(OpenAccountsDatabase(db::ModeReadWrite));
    const db::Handle h = DataStore().AccountsHandle;
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::SetField(h, 0, accountId));
    ASSERT_TRUE(db::SetField(h, 10, name));
    ASSERT_TRUE(db::UpdateRecord(h));
    CloseAccountsDatabase();
    FillAccountsList(MainWindow()->PopupList(2));
}

// An action of the normal transaction set.
inline void AddAction(qint32 actionId, qint32 accountId)
{
    ASSERT_TRUE(OpenActionsDatabase(db::ModeReadWrite, TransactionSetSelector::NormalSet));
    const db::Handle h = DataStore().ActionsHandle;
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::SetField(h, 0, actionId));
    ASSERT_TRUE(db::SetField(h, 7, accountId));
    ASSERT_TRUE(db::UpdateRecord(h));
    CloseActionsDatabase();
}

// A colour of a picture as the canvases give theirs (0x00BBGGRR).
inline qint32 PictureColour(const QImage& picture, int x, int y)
{
    const QRgb rgb = picture.pixel(x, y);
    return qint32(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

// The number of pixels of the canvas's box (x, y, width, height) that are
// not white.
inline int InkedPixels(const OVCanvas& canvas, int x, int y, int width, int height)
{
    int inked = 0;
    for (int j = y; j < y + height; ++j) {
        for (int i = x; i < x + width; ++i) {
            const qint32 colour = canvas.Pixel(i, j);
            inked += colour != kWhite && colour != -1 ? 1 : 0;
        }
    }
    return inked;
}

}  // namespace bars_test
