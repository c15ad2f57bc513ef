// Labels that elide their text.
#include "widgets/QLabelElided.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

// Draws its text shortened when the width is too small, yet leaves text() whole. Painting and the
// tool tip both compare shownText() with text() to learn whether anything is cut. Plain text
// without wrapping keeps that comparison to one line.
QLabelElided::QLabelElided(QWidget* pParent) : QLabel(pParent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString QLabelElided::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, contentsRect().width()));
}

QSize QLabelElided::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const int w = fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")) + m.left() + m.right();
    // The cap by sizeHint() keeps a very short text from demanding more than its own width.
    return QSize(qMin(w, sizeHint().width()), QLabel::minimumSizeHint().height());
}

bool QLabelElided::event(QEvent* pEvent)
{
    // While the text is cut, a label without a tool tip of its own tells the whole text.
    if (pEvent->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(pEvent)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(pEvent);
}

void QLabelElided::paintEvent(QPaintEvent* pEvent)
{
    const QString sShown = shownText();
    if (sShown == text()) {
        QLabel::paintEvent(pEvent);
        return;
    }
    QPainter xPainter(this);
    // The base painting is skipped for cut text, so the frame has to be drawn here.
    drawFrame(&xPainter);
    style()->drawItemText(&xPainter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), sShown, foregroundRole());
}
