// The recycle-bin browser over a real container: folders and files put back under their
// former or a free name, the buttons following the trashed bit, the status line, the badge
// size, deleting for good through the meta-object, and a library without get_attr.
#include "dialogs/QDlgUndelete.h"

#include "DialogsTestEnv.h"
#include "core/Clock.h"
#include "core/QLibraryEx.h"
#include "panes/QDbAttachmentList.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

using dialogs_test::s_sRoot;

namespace {

// Exercises an undelete dialog against a database container created afresh for each test. SetUp
// fills it with trashed and live entries, and the tests then select rows, click buttons or invoke
// slots, and compare the dialog's result lists with what the container holds afterwards. Message
// boxes and nested dialogs are answered by _CUiResponder, whose answers must be queued before the
// call that opens them. Besides the container, the tests share the global options and the global
// storage library, which SetUp and TearDown put back in order.
class QDlgUndeleteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs_test::resetSettings();
        m_pDb = dialogs_test::createDb(dbPath());
        ASSERT_TRUE(m_pDb);
        // Plans (trashed as Plans.~.1, with a sub-folder Inner), Live holding notes.txt and
        // the trashed notes.txt.~.2 and a.txt.~.1.
        ASSERT_TRUE(m_pDb->getFolder(s_sRoot + QStringLiteral("Plans/Inner/"), true));
        // Trashing the parent takes Inner along under Plans.~.1, so Inner has a trashed ancestor
        // without being trashed itself.
        ASSERT_TRUE(m_pDb->trashFolder(s_sRoot + QStringLiteral("Plans/"), false));
        ASSERT_TRUE(m_pDb->getFolder(live(), true));
        for (const char* psz : {"notes.txt", "a.txt", "b.txt"})
            ASSERT_GE(m_pDb->importFileFromMem(live() + QLatin1String(psz), "x", 1, false), 0);
        ASSERT_TRUE(m_pDb->trashFile(live() + QStringLiteral("notes.txt"), false));
        ASSERT_TRUE(m_pDb->trashFile(live() + QStringLiteral("a.txt"), false));
        ASSERT_GE(m_pDb->importFileFromMem(live() + QStringLiteral("notes.txt"), "y", 1, false), 0);
        // notes.txt.~.1 is taken by the first trashing; a second copy makes .~.2.
        ASSERT_TRUE(m_pDb->trashFile(live() + QStringLiteral("notes.txt"), false));
        // The third import leaves a live notes.txt beside its trashed copies, so putting one back
        // has to find another name.
        ASSERT_GE(m_pDb->importFileFromMem(live() + QStringLiteral("notes.txt"), "z", 1, false), 0);
    }
    // Loads the library again after each test, because one of them replaces it with a different
    // build.
    void TearDown() override { dialogs_test::loadQsf5(); }

    QString dbPath() const { return QString::fromStdString(m_xDir.file("trash.kvx")); }
    static QString live() { return s_sRoot + QStringLiteral("Live/"); }
    static QPushButton* btn(QDlgUndelete& d, const char* psz)
    {
        return d.findChild<QPushButton*>(QString::fromLatin1(psz));
    }
    // Selects the named rows and confirms that the list reports exactly those. A failed assertion
    // only leaves this helper; the calling test carries on.
    static void selectFiles(QDlgUndelete& d, const QStringList& vNames)
    {
        QList<QTreeWidgetItem*> vRows;
        for (const QString& s : vNames) {
            QTreeWidgetItem* p = d.fileList()->itemOf(s);
            ASSERT_NE(p, nullptr) << qPrintable(s);
            vRows << p;
        }
        // The current row is set before the selection, because making a row current can itself
        // change what is selected in a Qt item view.
        d.fileList()->setCurrentItem(vRows.value(0));
        d.fileList()->setSelectedItems(vRows);
        QStringList vSel;
        d.fileList()->getSelectedItems(vSel, false);
        // Both lists are sorted, so the order in which rows are reported does not matter.
        vSel.sort();
        QStringList vWant = vNames;
        vWant.sort();
        ASSERT_EQ(vSel, vWant);
    }

    // Members are destroyed in reverse order, so the database object goes before the directory
    // that holds its file. Keep this declaration first.
    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pDb;
};

TEST_F(QDlgUndeleteTest, FolderComesBackUnderItsFormerOrAFreeName)
{
    const QString sTrashed = s_sRoot + QStringLiteral("Plans.~.1/");
    {
        QDlgUndelete d(nullptr, m_pDb.get(), sTrashed);
        EXPECT_EQ(d.outline()->curPath(), sTrashed);
        EXPECT_TRUE(btn(d, "UndeleteFolders")->isEnabled());
        btn(d, "UndeleteFolders")->click();
        EXPECT_TRUE(m_pDb->isFolder(s_sRoot + QStringLiteral("Plans/")));
        EXPECT_EQ(d.outline()->curPath(), s_sRoot + QStringLiteral("Plans/"));
        EXPECT_FALSE(btn(d, "UndeleteFolders")->isEnabled());
        // The result list records the path the folder had in the trash, not the name it came back
        // under.
        EXPECT_EQ(d.undeletedFolders(), QStringList{sTrashed});
    }
    // Trashed again while a live Plans stands beside it: it comes back as Plans_1, and the
    // result list holds after Esc.
    ASSERT_TRUE(m_pDb->trashFolder(s_sRoot + QStringLiteral("Plans/"), false));
    // Creates a new, empty Plans, so the former name is taken when the trashed folder comes back.
    ASSERT_TRUE(m_pDb->getFolder(s_sRoot + QStringLiteral("Plans/"), true));
    _CUiResponder::_CScope xUi;
    // exec() blocks, so the steps to perform inside the dialog are queued beforehand and run while
    // it is open. They end with reject(), which makes exec() return 0.
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([](QDialog* pDlg) {
        QDlgUndelete& d = *static_cast<QDlgUndelete*>(pDlg);
        d.findChild<QPushButton*>(QStringLiteral("UndeleteFolders"))->click();
        EXPECT_EQ(d.outline()->curPath(), s_sRoot + QStringLiteral("Plans_1/"));
        d.reject();
    }));
    QDlgUndelete d(nullptr, m_pDb.get(), sTrashed);
    EXPECT_EQ(d.exec(), 0);
    EXPECT_EQ(d.undeletedFolders(), QStringList{sTrashed});
    // The live Plans was created without Inner, so finding Inner under Plans_1 shows that the
    // trashed folder came back with its contents.
    EXPECT_TRUE(m_pDb->isFolder(s_sRoot + QStringLiteral("Plans_1/Inner/")));
}

TEST_F(QDlgUndeleteTest, ButtonsFollowTheTrashedBit)
{
    QDlgUndelete d(nullptr, m_pDb.get(), s_sRoot + QStringLiteral("Plans.~.1/Inner/"));
    // A folder inside a trashed one is not itself trashed.
    EXPECT_EQ(d.outline()->curPath(), s_sRoot + QStringLiteral("Plans.~.1/Inner/"));
    EXPECT_FALSE(btn(d, "UndeleteFolders")->isEnabled());
    d.outline()->setCurItem(d.outline()->itemOf(live(), true), true);
    EXPECT_FALSE(btn(d, "UndeleteFolders")->isEnabled());
    EXPECT_FALSE(btn(d, "UndeleteFiles")->isEnabled());
    // Two live files give the button nothing to restore. Adding a single trashed row to the same
    // selection is enough to enable it.
    selectFiles(d, {QStringLiteral("b.txt"), QStringLiteral("notes.txt")});
    EXPECT_FALSE(btn(d, "UndeleteFiles")->isEnabled());
    selectFiles(d, {QStringLiteral("b.txt"), QStringLiteral("notes.txt"), QStringLiteral("notes.txt.~.2")});
    EXPECT_TRUE(btn(d, "UndeleteFiles")->isEnabled());

    // Only the trashed one of three comes back, beside the live notes.txt as notes_1.txt.
    btn(d, "UndeleteFiles")->click();
    EXPECT_EQ(d.undeletedFiles(), QStringList{live() + QStringLiteral("notes.txt.~.2")});
    // The free name puts the counter before the extension: notes.txt becomes notes_1.txt.
    EXPECT_TRUE(m_pDb->isFile(live() + QStringLiteral("notes_1.txt")));
    EXPECT_FALSE(m_pDb->exists(live() + QStringLiteral("notes.txt.~.2")));
    EXPECT_NE(d.fileList()->itemOf(QStringLiteral("notes_1.txt")), nullptr);
    EXPECT_TRUE(d.undeletedFolders().isEmpty());
}

TEST_F(QDlgUndeleteTest, StatusShowsTheModificationTimeAndTheBadgeFollowsTheZoom)
{
    const qint64 tModified = m_pDb->getModifyTime(live());
    ASSERT_GT(tModified, 0);
    const QDateTime tThen = QDateTime::fromSecsSinceEpoch(tModified);
    {
        // The clock is pinned relative to the stored time, so the result does not depend on when
        // the test runs. One minute after the change the status shows hours and minutes; three
        // days after, it shows the short date.
        _CClock::_CFixed xNow(tThen.addSecs(60));
        QDlgUndelete d(nullptr, m_pDb.get(), live());
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Status"))->text(),
                  QStringLiteral("Last modified: ") + tThen.toString(QStringLiteral("hh:mm")));
        EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("Descr"))
                        ->text()
                        .contains(QStringLiteral("width:10px; height:10px;")));
    }
    _CClock::_CFixed xLater(tThen.addDays(3));
    // The zoom is set before the dialog is built, since the size is written into the label's
    // markup. At 150 percent the 10 pixel badge becomes 15.
    g_xOpt.m_nAppUIIconSizeZoomLevel = 150;
    QDlgUndelete d(nullptr, m_pDb.get(), live());
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Status"))->text(),
              QStringLiteral("Last modified: ") + QLocale().toString(tThen.date(), QLocale::ShortFormat));
    const QString sDescr = d.findChild<QLabel*>(QStringLiteral("Descr"))->text();
    EXPECT_TRUE(sDescr.contains(QStringLiteral("width:15px; height:15px;"))) << qPrintable(sDescr);
    EXPECT_TRUE(sDescr.contains(g_xOpt.getImgFilePathByKey(QStringLiteral("Badge.Trashed"))));
    // The icon placeholder must be gone from the text, replaced by the real image path.
    EXPECT_FALSE(sDescr.contains(QStringLiteral("%sIconFn%")));
}

TEST_F(QDlgUndeleteTest, DeletesForGoodInTheListThatLastHadTheFocus)
{
    QDlgUndelete d(nullptr, m_pDb.get(), live());
    _CUiResponder::_CScope xUi;
    // No list had the focus yet: nothing happens, nothing is asked.
    ASSERT_TRUE(QMetaObject::invokeMethod(&d, "onDelPermanently"));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());

    // Selecting a row does not count as focus, so the event below is still needed to make the file
    // list the target.
    selectFiles(d, {QStringLiteral("a.txt.~.1")});
    QFocusEvent xFocus(QEvent::FocusIn);
    // sendEvent delivers at once, so the dialog learns of the focus change without a visible
    // window or a running event loop.
    QCoreApplication::sendEvent(d.fileList(), &xFocus);
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x10000)); // No
    ASSERT_TRUE(QMetaObject::invokeMethod(&d, "onDelPermanently"));
    // Answering No leaves the file in place. The same call answered with Yes removes it, and the
    // unselected b.txt stays.
    EXPECT_TRUE(m_pDb->exists(live() + QStringLiteral("a.txt.~.1")));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x4000)); // Yes
    ASSERT_TRUE(QMetaObject::invokeMethod(&d, "onDelPermanently"));
    EXPECT_FALSE(m_pDb->exists(live() + QStringLiteral("a.txt.~.1")));
    EXPECT_TRUE(m_pDb->exists(live() + QStringLiteral("b.txt")));

    // Then the outline: its current folder goes.
    d.outline()->setCurItem(d.outline()->itemOf(s_sRoot + QStringLiteral("Plans.~.1/"), true), true);
    // From here the same slot acts on the outline, because that was the last view to receive
    // focus.
    QCoreApplication::sendEvent(d.outline(), &xFocus);
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x4000));
    ASSERT_TRUE(QMetaObject::invokeMethod(&d, "onDelPermanently"));
    EXPECT_FALSE(m_pDb->exists(s_sRoot + QStringLiteral("Plans.~.1/")));
    EXPECT_TRUE(m_pDb->exists(live()));
    // Three answers were queued and three questions asked. A leftover would mean that a
    // confirmation did not appear.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(QDlgUndeleteTest, NothingCountsAsTrashedWithoutGetAttrOrADatabase)
{
    // The test copy of the library without get_attr exists where the storage exports were built.
    if (tarnel_test::findBuildPath("DIALOGS_QSF5_HIDDEN_DIR")) {
        int nErr = 0;
        // The changes are committed and the container closed before the library is swapped, and
        // the file is then opened again through the new one.
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
        m_pDb.reset();
        ASSERT_TRUE(g_xQsfDll.setLibrary(
            tarnel_test::qBuildPath("DIALOGS_QSF5_HIDDEN_DIR", "/qsf5_noattr.so"), true));
        m_pDb = std::make_unique<_CDbItem>();
        ASSERT_TRUE(m_pDb->open(dbPath(), false, 0, QString(), nErr));
        {
            QDlgUndelete d(nullptr, m_pDb.get(), live());
            selectFiles(d, {QStringLiteral("notes.txt.~.2")});
            EXPECT_FALSE(btn(d, "UndeleteFiles")->isEnabled());
            // Clicking a disabled button does nothing in Qt, so the result list has to stay empty.
            btn(d, "UndeleteFiles")->click();
            EXPECT_TRUE(d.undeletedFiles().isEmpty());
            d.outline()->setCurItem(d.outline()->itemOf(s_sRoot + QStringLiteral("Plans.~.1/"), true), true);
            EXPECT_FALSE(btn(d, "UndeleteFolders")->isEnabled());
        }
        // The container is released while the library that opened it is still loaded, before
        // TearDown loads the usual one.
        m_pDb.reset();
    }
    QDlgUndelete dNone(nullptr, nullptr, live());
    // The slots are called directly, past the button states, and must cope with a null database.
    dNone.onUndeleteFld();
    dNone.onUndeleteFile();
    dNone.onDelPermanently();
    EXPECT_TRUE(dNone.undeletedFolders().isEmpty() && dNone.undeletedFiles().isEmpty());
}

} // namespace
