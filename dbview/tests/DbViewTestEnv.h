// Shared helpers of the view tests: a main window that lists the open databases and
// records plug-in runs, a scratch database filled by code, and a view over it.
#pragma once

#include "dbview/QDbView.h"
#include "model/DbItem.h"
#include "settings/TreeViewDispAttr.h"
#include "testsupport/TempDir.h"
#include "widgets/QMainWndBase.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace dbview_test {
bool loadQsf5();
QString qs(const std::string& s);
inline QString root()
{
    return QStringLiteral("/Viduruvid/data/");
}

// The same look: the style-sheet text of the attributes and the tree flag.
inline bool sameLook(const _CTreeViewDispAttr& a, const _CTreeViewDispAttr& b)
{
    return a.toQssString() == b.toQssString() && a.m_bAlternatingColors == b.m_bAlternatingColors;
}

// A look of its own (alternating rows) for a kind of list while the result lives, so that a
// picker's plain look of that list shows.
inline _CTempValueChange<_CTreeViewDispAttr> ownLook(_CTreeViewDispAttr& xListLook)
{
    _CTreeViewDispAttr x;
    x.m_bAlternatingColors = true;
    return _CTempValueChange<_CTreeViewDispAttr>(&xListLook, x);
}

// The answer to a picker of links or labels to take off (TDlg: QDlgUnlinkInfoItem,
// QDlgUnlabelInfoItem): it expects xListLook, the look of its kind of list, plain while it is
// open, selects the rows whose text is sRow and accepts.
template <class TDlg>
_CUiResponder::_CAnswer pickRowsOf(const _CTreeViewDispAttr& xListLook, const QString& sRow)
{
    return _CUiResponder::_CAnswer::interact([&xListLook, sRow](QDialog* pDlg) {
        auto& d = *static_cast<TDlg*>(pDlg);
        EXPECT_TRUE(sameLook(xListLook, _CTreeViewDispAttr()));
        for (int i = 0; i < d.listPane()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* p = d.listPane()->topLevelItem(i);
            p->setSelected(p->text(0) == sRow);
        }
        d.accept();
    });
}

// The full-text indexer library of the run-time folder, loaded once; whether it loaded.
bool initIndexing();

// The stored bytes of a file of the database.
QByteArray stored(_CDbItem& xDb, const QString& sPath);

// The main window of the tests: posOfDb finds the files listed in m_vOpen, plug-in runs
// are recorded (and answered with m_bPluginResult).
class TestMainWnd : public QMainWndBase
{
public:
    int posOfDb(const QString& sDbPath) const override { return m_vOpen.indexOf(sDbPath); }
    bool runPluginScriptByID(QJSEngine& xEngine, const QString& sID, const QJSValue& vArg,
                             bool bQuiet) override;
    bool searchResPaneHasFocus() const override { return m_bSearchResFocus; }

    QStringList m_vOpen;
    QStringList m_vPluginRuns; // "id sQsfFn"
    bool m_bPluginResult = true;
    bool m_bSearchResFocus = false;
};

// A fresh database "t.kvx" with items A, B, C (titled so) at the top level, a main window
// 1200 pixels wide that has it open, and a view in it.
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the view (after the database and the window exist).
    void makeView(int nNavTab = 0, bool bShow = true);
    // Commits, closes and opens the database again (read-only when asked), with a new view.
    // A storage library given is loaded while no database is open: a handle is used only by
    // the library that made it.
    void reopen(bool bReadonly = false, const QString& sLibrary = QString());
    QString dbPath() const { return qs(m_xDir.file("t.kvx")); }
    // The item folder path without its trailing "/".
    QString item(const QString& sName) const { return root() + sName; }
    void writeNote(const QString& sItem, const QString& sName, const QString& sText);
    // Whether item s1 holds a link to s2 (paths compared component by component).
    bool linked(const QString& s1, const QString& s2) const;

    tarnel_test::TempDir m_xDir;
    std::unique_ptr<TestMainWnd> m_pWnd;
    std::unique_ptr<_CDbItem> m_pDb;
    QDbView* m_pView = nullptr; // owned by the window's central widget
};
} // namespace dbview_test
