// Shared helpers of the pane tests: the storage library, scratch databases filled by code
// and an outline over them with its signals recorded.
#pragma once

#include "model/DbItem.h"
#include "panes/QDbOutlineView.h"
#include "testsupport/TempDir.h"
#include "widgets/tests/TestPrinters.h"

#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace panes_test {
// qsf5.so of the run-time folder into g_xQsfDll; false when it is missing.
bool loadQsf5();
// The test copy without get_position, set_position, get_folder_count and get_readonly.
bool loadHiddenQsf5();

QString qs(const std::string& s);
inline QString root()
{
    return QStringLiteral("/Viduruvid/data/");
}
// The folder sName below sParent titled sTitle; its path with a trailing "/".
QString addItem(_CDbItem& xDb, const QString& sParent, const QString& sName,
                const QString& sTitle = QString());
// The names of the folder's sub-folders in stored order (trashed ones left out).
QStringList storedNames(const _CDbItem& xDb, const QString& sFolder);
// The payload names of a row's children (null: the top level), placeholders as "".
QStringList rowNames(QDbOutlineView& xView, QTreeWidgetItem* pParent = nullptr);

// A fresh database "t.kvx" and an outline over it, shown offscreen.
class OutlineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Reopens the database (after a commit) and builds a new outline over it.
    void reopen(bool bReadonly = false);
    void makeView(bool bInclTrashed = false);
    QTreeWidgetItem* row(const QString& sPath) { return m_pView->itemOf(sPath, true); }
    QString dbPath() const { return qs(m_xDir.file("t.kvx")); }

    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pDb;
    std::unique_ptr<QDbOutlineView> m_pView;
};
} // namespace panes_test
