// Shared fixture of the label, calendar and thread pane tests: a fresh database with code
// that adds info items, labels, calendar entries, threads and custom icons.
#pragma once

#include "model/DbItem.h"
#include "panes/tests/PanesTestEnv.h"
#include "testsupport/TempDir.h"
#include "widgets/CalendarItem.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class QMimeData;
class QWidget;

namespace panes_test {
class NavDbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An info item folder directly under the data root, titled sTitle; its path.
    QString item(const QString& sName, const QString& sTitle = QString());
    // Creates the labels of a path ("a/b/c") that do not exist yet.
    void label(const QString& sPath);
    // Labels the item with the label at the path (which is created).
    void tag(const QString& sLabelPath, const QString& sItemPath);
    // A one-colour custom icon stored with the caption; its id.
    qint64 icon(const QColor& clr, const QString& sCaption);
    // Adds the item (an id made) to the thread.
    void thread(const QString& sName, const QString& sItemPath);
    // A calendar entry of the item, stored as given.
    void dated(const QString& sItemPath, const QDate& dStart, const QDate& dEnd = QDate(), int nRepeat = 0,
               int nReminder = 0);
    // Commits, closes and opens the database again.
    void reopen(bool bReadonly = false);
    QString dbPath() const { return qs(m_xDir.file("t.kvx")); }
    // A second, empty database beside the first (for data stamped by another database).
    std::unique_ptr<_CDbItem> otherDb();

    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pDb;
};

// Drag data of info items or of a label, stamped with pDb when given.
QMimeData* infoItemsData(const QStringList& vPaths, const _CDbItem* pDb);
QMimeData* labelData(const QString& sPath, const _CDbItem* pDb);

// Sends a drag enter and, when that was accepted, a move and (with bDrop) a drop of the data
// to the widget at pt; the data is deleted afterwards. Answers whether the last event sent
// was accepted.
bool dragTo(QWidget* pTarget, QMimeData* pData, const QPoint& pt, bool bDrop,
            Qt::KeyboardModifiers nMods = Qt::NoModifier);
} // namespace panes_test
