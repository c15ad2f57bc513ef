// A new view's first steps: its panes filled, its first item shown, then the reads the
// database's open left for later, run while the program is idle; and what reads of the
// database find on the way (a folder table that cannot be read), told.
#include "dbview/QDbView.h"

#include "editors/EditInterface.h"
#include "model/DbItem.h"
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QDebug>
#include <QTimer>

void QDbView::fillPanesThenShowFirstItem(const QString& sLastQsfPath)
{
    // Both delays belong to the view: a tab closed before they end takes them along.
    constexpr int kFillDelayMs = 50;
    constexpr int kFirstItemDelayMs = 300;
    QTimer::singleShot(kFillDelayMs, this, [this, sLastQsfPath] {
        // The 300 ms to the first item count from the start of this step, so that the panes
        // fill inside them rather than before them. Filling them may let events run (its
        // progress), and a delay that ends while they fill has the first item wait until
        // they are filled: the first item is always chosen among the loaded rows.
        if (!m_pFirstItemTimer) {
            m_pFirstItemTimer = new QTimer(this);
            m_pFirstItemTimer->setSingleShot(true);
        }
        m_pFirstItemTimer->disconnect(this);
        connect(m_pFirstItemTimer, &QTimer::timeout, this, [this, sLastQsfPath] {
            if (!m_bFillingPanes)
                showFirstItem(sLastQsfPath);
        });
        m_pFirstItemTimer->start(kFirstItemDelayMs);
        m_bFillingPanes = true;
        loadItemsInitially();
        m_bFillingPanes = false;
        if (!m_pFirstItemTimer->isActive())
            showFirstItem(sLastQsfPath);
    });
}

void QDbView::showFirstItem(const QString& sLastQsfPath)
{
    // The plain editor is only where a view starts: an item that became current before
    // this step (the outline takes the focus when the window comes back from the
    // new-database dialog, and a focused list makes its first row current) already shows
    // its note or the content-type picker, which stays in front.
    if (!curContentEditor())
        selectContentEditor(3);
    selectItemInitially(sLastQsfPath);
    const _CEditInterface* pEditor = curContentEditor();
    qDebug().noquote() << "Initial item:" << curInfoItem() << "nEditor"
                       << (pEditor ? pEditor->m_nEditorType : -1);
    emit firstItemShown();
    // The tables the first item did not need are read from now on, while idle.
    readWhileIdle();
}

void QDbView::readWhileIdle()
{
    if (!m_pDb)
        return;
    // Work that came ahead again (a commit made the free-space proof due) resumes the steps.
    if (m_pIdleReadTimer) {
        if (!m_pIdleReadTimer->isActive())
            m_pIdleReadTimer->start();
        return;
    }
    // A zero timer runs between events: input and painting go on while the tables are read.
    m_pIdleReadTimer = new QTimer(this);
    m_pIdleReadTimer->setInterval(0);
    connect(m_pIdleReadTimer, &QTimer::timeout, this, &QDbView::readOneIdleSlice);
    m_pIdleReadTimer->start();
}

bool QDbView::isReadingWhileIdle() const
{
    return m_pIdleReadTimer && m_pIdleReadTimer->isActive();
}

void QDbView::readOneIdleSlice()
{
    // About a millisecond of reading per slice: an event that comes meanwhile, the
    // editor's own loading steps included, waits no longer than that. The index's opening
    // for the first search, a slice of its own, takes a few.
    constexpr qint64 kSliceNs = 1000000;
    if (m_pDb->readsAfterOpen().step(kSliceNs))
        m_pIdleReadTimer->stop();
}

void QDbView::watchWhatReadsFind()
{
    // Told from the event loop: the read that met it may be in the middle of a listing or
    // of loading a page. One the open met already is told the same way.
    m_pDb->readsAfterOpen().setFoundObserver(
        [this] { QTimer::singleShot(0, this, &QDbView::tellWhatReadsFound); });
    // Work ahead again after the idle steps ended: they resume (before the first item they
    // have not begun, and begin with it).
    m_pDb->readsAfterOpen().setWorkAheadObserver([this] {
        if (m_pIdleReadTimer)
            readWhileIdle();
    });
    if (m_pDb->readsAfterOpen().isDamageFound() || m_pDb->readsAfterOpen().metChangedFile())
        QTimer::singleShot(0, this, &QDbView::tellWhatReadsFound);
}

QString QDbView::damageKey() const
{
    const _CReadsAfterOpen& x = m_pDb->readsAfterOpen();
    if (!x.isDamageFound())
        return QString();
    return x.damagedFolder() + QLatin1Char('\n') + QString::number(x.containerDamage());
}

void QDbView::holdReadonlyForDamage()
{
    if (m_bDamageShown || !m_pDb || !m_pDb->readsAfterOpen().isDamageFound() || !isReadonly())
        return;
    m_bDamageShown = true;
    setPanesEditable(false);
    holdEditorsReadonly();
}

void QDbView::tellWhatReadsFound()
{
    if (!m_pDb)
        return;
    // The database is only read from now on: no pane or editor takes edits any more.
    holdReadonlyForDamage();
    const bool bDamage = m_pDb->readsAfterOpen().isDamageFound() && damageKey() != m_sDamageTold;
    const bool bChange = !m_bChangeTold && m_pDb->readsAfterOpen().metChangedFile();
    if (!bDamage && !bChange)
        return;
    // The box waits for the end of what runs (a command, a plug-in) and of the box or
    // dialog that is open: a save must not start inside another one.
    if ((QMainWndBase::s_pMainWnd && QMainWndBase::s_pMainWnd->isBusy()) ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(200, this, &QDbView::tellWhatReadsFound);
        return;
    }
    if (bChange) {
        // Another program wrote over the file: that is no damage, and is told as the change.
        m_bChangeTold = true;
        offerDocumentTextOfChangedFile();
    }
    if (!bDamage)
        return;
    // What was changed since the open (typed into an editor, or in the database's tables)
    // stays: the save's box says it cannot go into the damaged file and offers a copy (it
    // marks the damage told).
    if (hasChangesToSave()) {
        (void)commitChanges();
        return;
    }
    m_sDamageTold = damageKey();
    emit databaseDamaged();
}
