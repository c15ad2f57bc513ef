// Shared fixture of the label, calendar and thread pane tests.
#include "panes/tests/NavPanesTestEnv.h"

#include "model/CalendarItems.h"
#include "model/DbTableOps.h"
#include "model/DragStamp.h"
#include "model/ThreadItems.h"
#include "widgets/UiChoices.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>

namespace panes_test {
// Prepares a fresh database for each test and fills it through the model, without going through a
// pane, and also plays drags onto widgets. SetUp seeds the child name generator with a fixed
// number before the database is created, and TearDown drops the database and the drag handler a
// test may have set. The free functions build drag data on the heap, and dragTo() sends it as
// events and then deletes it.
void NavDbTest::SetUp()
{
    ASSERT_TRUE(loadQsf5());
    _CDbItem::seedChildNameGenerator(7);
    m_pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    ASSERT_TRUE(m_pDb->create(dbPath(), 0, QString(), true, nErr));
}

void NavDbTest::TearDown()
{
    m_pDb.reset();
    _CUiChoices::setDragHandler(nullptr);
}

QString NavDbTest::item(const QString& sName, const QString& sTitle)
{
    const QString sPath = addItem(*m_pDb, root(), sName, sTitle.isEmpty() ? sName : sTitle);
    // Gives the item an id at once, so that tests can count on it.
    m_pDb->idOfQsfPathEnsure(sPath);
    return sPath;
}

void NavDbTest::label(const QString& sPath)
{
    QString sParent = QStringLiteral("/");
    // Goes down the path with the parent built so far: "a/b/c" creates a under "/", b under "a"
    // and c under "a/b". createLabel() must answer the name for an existing label too, since tag()
    // passes the same path again.
    for (const QString& s : sPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        EXPECT_EQ(m_pDb->createLabel(sParent, s, -1), s);
        sParent = sParent == QLatin1String("/") ? s : sParent + QLatin1Char('/') + s;
    }
}

void NavDbTest::tag(const QString& sLabelPath, const QString& sItemPath)
{
    label(sLabelPath);
    EXPECT_TRUE(m_pDb->labelInfoItem(sLabelPath, sItemPath));
}

qint64 NavDbTest::icon(const QColor& clr, const QString& sCaption)
{
    // A white frame: stored icons take the corner colour as transparent.
    QImage x(32, 32, QImage::Format_RGB32);
    x.fill(Qt::white);
    // Leaves two white pixels on each side: the colour covers 2 to 29 of 0 to 31.
    for (int i = 2; i < 30; ++i) {
        for (int j = 2; j < 30; ++j)
            x.setPixelColor(i, j, clr);
    }
    // Each call overwrites the same file, so the picture must be stored in the database before the
    // next call.
    const QString sFile = qs(m_xDir.file("icon.png"));
    EXPECT_TRUE(x.save(sFile));
    const qint64 n = m_pDb->replaceCustomIcon(-1, sFile);
    EXPECT_GE(n, 0);
    // The caption is kept as the hint of the icon's own path in the database.
    EXPECT_TRUE(m_pDb->setHint(_CDbItem::getCustomIconPath(n, true), sCaption));
    return n;
}

void NavDbTest::thread(const QString& sName, const QString& sItemPath)
{
    _CThreadItems* p = _CDbTableOps::threads(*m_pDb);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->addThread(sName, m_pDb->idOfQsfPathEnsure(sItemPath)));
    p->setModified();
}

void NavDbTest::dated(const QString& sItemPath, const QDate& dStart, const QDate& dEnd, int nRepeat,
                      int nReminder)
{
    _CCalendarItem x;
    x.m_dStart = dStart;
    x.m_dEnd = dEnd;
    x.m_nRepeat = nRepeat;
    x.m_nReminder = nReminder;
    EXPECT_TRUE(m_pDb->linkWithCalendar(sItemPath, x));
}

void NavDbTest::reopen(bool bReadonly)
{
    int nErr = 0;
    // A read-only reopening commits nothing here; a test that needs its changes calls reopen()
    // before reopen(true).
    if (!bReadonly) {
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
    }
    // The assignment destroys the former database object before the file is opened again. Pointers
    // to it, such as the one a view holds, are invalid from here on.
    m_pDb = std::make_unique<_CDbItem>();
    ASSERT_TRUE(m_pDb->open(dbPath(), bReadonly, 0, QString(), nErr)) << nErr;
}

std::unique_ptr<_CDbItem> NavDbTest::otherDb()
{
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    EXPECT_TRUE(p->create(qs(m_xDir.file("other.kvx")), 0, QString(), true, nErr)) << nErr;
    return p;
}

// The caller owns the result and usually hands it to dragTo(), which deletes it. With a null pDb
// the data carries no stamp.
QMimeData* infoItemsData(const QStringList& vPaths, const _CDbItem* pDb)
{
    auto* p = new QMimeData;
    p->setData(_CDragStamp::infoItemsFormat(), vPaths.join(QLatin1Char('\n')).toUtf8());
    if (pDb)
        _CDragStamp::stamp(*p, *pDb);
    return p;
}

QMimeData* labelData(const QString& sPath, const _CDbItem* pDb)
{
    auto* p = new QMimeData;
    p->setData(_CDragStamp::labelItemFormat(), sPath.toUtf8());
    if (pDb)
        _CDragStamp::stamp(*p, *pDb);
    return p;
}

bool dragTo(QWidget* pTarget, QMimeData* pData, const QPoint& pt, bool bDrop, Qt::KeyboardModifiers nMods)
{
    const Qt::DropActions nActions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent xEnter(pt, nActions, pData, Qt::LeftButton, nMods);
    QApplication::sendEvent(pTarget, &xEnter);
    bool bAccepted = xEnter.isAccepted();
    // A target that refuses the entering drag gets no further events, as with a real drag.
    if (bAccepted) {
        QDragMoveEvent xMove(pt, nActions, pData, Qt::LeftButton, nMods);
        QApplication::sendEvent(pTarget, &xMove);
        bAccepted = xMove.isAccepted();
        // The drop goes in even after a refused move: the target's own checks are tested.
        if (bDrop) {
            QDropEvent xDrop(pt, nActions, pData, Qt::LeftButton, nMods);
            QApplication::sendEvent(pTarget, &xDrop);
            bAccepted = xDrop.isAccepted();
        }
    }
    // The data is deleted on each path, refused or not, so it must come from new and must not be
    // used after the call.
    delete pData;
    return bAccepted;
}
} // namespace panes_test
