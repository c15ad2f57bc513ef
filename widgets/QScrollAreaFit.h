// A scroll area that asks for room for all of its content and scrolls only when the window
// it stands in gets less: pages and forms keep their natural size on large screens and can
// still be reached on small or scaled ones.
#pragma once

#include <QScrollArea>

class QScrollAreaFit : public QScrollArea
{
    Q_OBJECT

public:
    // Takes pContent (owned from then on) as its resizable content; no frame of its own.
    explicit QScrollAreaFit(QWidget* pContent, QWidget* pParent = nullptr);

    // The content's size hint, with room for the vertical scroll bar (which a shorter area
    // shows), so that a narrowed content never needs a horizontal one as well.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
