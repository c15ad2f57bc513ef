// The decoded pixels the pictures of one page take together. Each picture from outside is
// bounded on its own (core/ImageBounds.h), but a page of many pictures, each within that
// bound, takes gigabytes all the same; so the pictures of a page share one budget.
#pragma once

#include "core/ImageBounds.h"

#include <QByteArray>
#include <QObject>
#include <QSet>

class QWebPage;

class _CPagePictureBudget : public QObject
{
    Q_OBJECT

public:
    // Four times the most pixels of one picture (800 MB at 32 bits a pixel): a dozen photos
    // of 16 megapixels.
    static constexpr qint64 s_nMaxPixels = 4 * _CImageBounds::s_nMaxPixels;

    // The budget of the page, made as its child on first use. It starts afresh with every
    // load of the page's main frame: the pictures of the document before are gone then.
    static _CPagePictureBudget* of(QWebPage* pPage);

    // Takes the decoded pixels of a picture, named by its address (or, for one the page
    // holds inline, its bytes); one taken before takes nothing again (the engine decodes
    // one picture of one address). False, with nothing taken, when they pass what is left.
    [[nodiscard]] bool take(const QByteArray& xPicture, qint64 nPixels);

private:
    explicit _CPagePictureBudget(QWebPage* pPage);
    void startAfresh();

    qint64 m_nSpent = 0;
    QSet<QByteArray> m_vTaken; // digests of the pictures taken
};
