// Shared helpers of the item-list tests: a scratch database with items and files made in
// code, storage-library stand-ins, drags captured through the drag seam, drops sent as real
// drag events, and file icons that do not depend on the desktop.
#pragma once

#include "model/DbItem.h"
#include "panes/tests/PanesTestEnv.h"
#include "testsupport/TempDir.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QFileIconProvider>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

namespace panes_test {
// A fresh database "t.kvx" (UTF-8 paths) and, after each test, every setting back at its
// default, no drag handler and the desktop's file icons again.
class ItemListTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Commits (unless read-only) and opens the file anew.
    void reopen(bool bReadonly);
    QString dbPath() const { return qs(m_xDir.file("t.kvx")); }
    // A file of the item with these bytes and this comment; its storage path.
    QString addFile(const QString& sItem, const QString& sName, const QByteArray& xData,
                    const QString& sHint = QString());
    static void showWidget(QWidget& xWidget);
    // Stores the entry's modification time (seconds since 1970).
    void setModifyTime(const QString& sPath, qint64 nSecs);

    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pDb;
};

// The storage library exchanged for a stand-in while the guard lives; the real one stays
// loaded underneath, so that open databases keep their handles.
class FakeQsf5
{
public:
    enum _TKind { Fake, Bare };
    explicit FakeQsf5(_TKind nKind);
    ~FakeQsf5();
    FakeQsf5(const FakeQsf5&) = delete;
    FakeQsf5& operator=(const FakeQsf5&) = delete;
    bool ok() const { return m_bOk; }
    // Fake only: files of nSize bytes report nPacked as packed size.
    void setPacked(qint64 nSize, qint64 nPacked);
    void setStat(const char* pszKey, qint64 nValue);
    void setProtection(quint32 nDigest, int nAlgorithm, int nLevel);
    void failRenames(bool bFail);

private:
    bool m_bOk = false;
};

// What a drag carried, taken by the drag seam.
struct CapturedDrag
{
    bool bStarted = false;
    QStringList vFormats;
    QMap<QString, QByteArray> mData;
    QString sHtml;
    QString sText;
    QList<QUrl> vUrls;
    QPixmap xPixmap;
    Qt::DropActions nActions;
};
// Presses on the row's first cell and moves the mouse away far enough to start a drag,
// which the seam captures.
CapturedDrag dragOut(QTreeWidget& xList, QTreeWidgetItem* pItem);

// A drag entering, moving over and (bDrop) dropped onto the view at the point, as real
// events sent to its viewport.
struct DropResult
{
    bool bEnterAccepted = false;
    bool bMoveAccepted = false;
    Qt::DropAction nMoveAction = Qt::IgnoreAction;
    bool bDropAccepted = false;
    Qt::DropAction nDropAction = Qt::IgnoreAction;
};
DropResult dragOver(QAbstractItemView& xView, const QMimeData& xData, const QPoint& pt,
                    Qt::KeyboardModifiers nMods, bool bDrop = true,
                    Qt::DropActions nActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
// Opens the in-place editor on the row (false when none opened), types the text and
// presses Return.
bool renameInPlace(QTreeWidget& xList, QTreeWidgetItem* pItem, const QString& sText);

// The centre of the row in viewport coordinates.
QPoint centreOf(QAbstractItemView& xView, QTreeWidgetItem* pItem);

// Every file icon an orange square (installed by the guard; the caches are cleared).
class SquareIcons
{
public:
    SquareIcons();
    ~SquareIcons();
    SquareIcons(const SquareIcons&) = delete;
    SquareIcons& operator=(const SquareIcons&) = delete;
};
} // namespace panes_test
