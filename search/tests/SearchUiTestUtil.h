// Helpers of the search widget tests: a main window that hands out a view, and the
// drop events the lists receive.
#pragma once

#include "widgets/QMainWndBase.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace search_test {
// A main window with one view (a plain widget), so that drags may start.
class ViewMainWnd : public QMainWndBase
{
public:
    QWidget* dbView(int) const override { return m_bWithView ? const_cast<QWidget*>(&m_xView) : nullptr; }
    QWidget m_xView;
    bool m_bWithView = true;
};

// Sends a drag enter, a drag move and a drop of the data to the widget's viewport;
// whether the drop was accepted.
inline bool dropOn(QWidget* pViewport, QMimeData* pData)
{
    const QPoint pt(5, 5);
    QDragEnterEvent xEnter(pt, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &xEnter);
    QDragMoveEvent xMove(pt, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &xMove);
    QDropEvent xDrop(pt, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &xDrop);
    return xDrop.isAccepted();
}
} // namespace search_test
