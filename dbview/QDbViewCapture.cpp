// Putting captured clipboard content into the database: at the caret of the current
// document, or as the HTML document of a new item.
#include "dbview/QDbView.h"

#include "core/ImageBounds.h"
#include "editors/EditInterface.h"
#include "htmledit/QHtmlEditQwk.h"
#include "panes/QDbOutlineView.h"
#include "widgets/QTabWidgetEx.h"

#include <QImage>
#include <QMimeData>

#include <memory>

namespace {
// An owned copy of every format of the data: the caller's object may be gone before the
// deferred insertion.
std::shared_ptr<QMimeData> copyOf(const QMimeData* pMime)
{
    auto p = std::make_shared<QMimeData>();
    if (pMime) {
        for (const QString& sFormat : pMime->formats())
            p->setData(sFormat, pMime->data(sFormat));
        // The picture as the editors take it: another program's bytes only within bounds.
        const QImage xImage = _CImageBounds::imageOfMimeData(pMime);
        if (!xImage.isNull())
            p->setImageData(xImage);
    }
    return p;
}
} // namespace

void QDbView::captureMimeData(const QMimeData* pMime, const QString& sKind, bool bNewItem,
                              const QString& sTitle)
{
    if (!pMime)
        return;
    if (!bNewItem) {
        _CEditInterface* p = curContentEditor();
        if (p && !p->isReadonly()) {
            p->setFocus();
            (void)p->insertMimeData(pMime, sKind);
        }
        return;
    }
    if (!m_pOutlineView || !m_pHtmlEdit || isReadonly())
        return;
    const std::shared_ptr<QMimeData> pCopy = copyOf(pMime);
    const QString sPath = m_pOutlineView->newItem(QTreeWidgetEx::NewItemAfter, sTitle);
    if (sPath.isEmpty())
        return;
    (void)setCurInfoItem(sPath, QString(), true);
    (void)prepareForNewItemContent(sPath, QStringLiteral("html"));
    afterDelayIfOpen(this, 500, [this, pCopy, sKind] {
        if (m_pNavTabs && m_pNavTabs->currentIndex() == 0 && m_pOutlineView)
            m_pOutlineView->setFocus(Qt::OtherFocusReason);
        m_pHtmlEdit->setFocus();
        (void)m_pHtmlEdit->insertMimeData(pCopy.get(), sKind);
    });
}
