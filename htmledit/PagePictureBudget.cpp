// One budget of decoded pixels per page, started afresh with each document.
#include "htmledit/PagePictureBudget.h"

#include <QCryptographicHash>
#include <QWebFrame>
#include <QWebPage>

// Charges each distinct picture once against its page's pixel total, which lives in a child object
// of the page and is cleared when the main frame starts loading.
_CPagePictureBudget::_CPagePictureBudget(QWebPage* pPage) : QObject(pPage)
{
    connect(pPage->mainFrame(), &QWebFrame::loadStarted, this, &_CPagePictureBudget::startAfresh);
}

_CPagePictureBudget* _CPagePictureBudget::of(QWebPage* pPage)
{
    if (!pPage)
        return nullptr;
    if (auto* p = pPage->findChild<_CPagePictureBudget*>(QString(), Qt::FindDirectChildrenOnly))
        return p;
    return new _CPagePictureBudget(pPage);
}

bool _CPagePictureBudget::take(const QByteArray& xPicture, qint64 nPixels)
{
    // A 32-byte digest is kept because the key may be an inlined picture's whole bytes.
    const QByteArray xKey = QCryptographicHash::hash(xPicture, QCryptographicHash::Sha256);
    if (m_vTaken.contains(xKey))
        return true;
    // Subtracting from the limit, not adding to the sum, keeps a huge nPixels from overflowing.
    if (nPixels > s_nMaxPixels - m_nSpent)
        return false;
    m_nSpent += nPixels;
    m_vTaken.insert(xKey);
    return true;
}

void _CPagePictureBudget::startAfresh()
{
    m_nSpent = 0;
    m_vTaken.clear();
}
