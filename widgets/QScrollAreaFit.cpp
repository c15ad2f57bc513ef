// Scroll areas that ask for their whole content.
#include "widgets/QScrollAreaFit.h"

#include <QScrollBar>
#include <QStyle>

QScrollAreaFit::QScrollAreaFit(QWidget* pContent, QWidget* pParent) : QScrollArea(pParent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content draws on the background of the window it stands in.
    viewport()->setAutoFillBackground(false);
    if (pContent) {
        pContent->setAutoFillBackground(false);
        setWidget(pContent);
    }
}

QSize QScrollAreaFit::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    const int f = 2 * frameWidth();
    const QSize sz = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    return QSize(sz.width() + f + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this),
                 sz.height() + f);
}

QSize QScrollAreaFit::minimumSizeHint() const
{
    // A few lines of the content and both scroll bars.
    const int n = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int h = fontMetrics().height();
    return QSize(8 * h + n, 3 * h + n);
}
