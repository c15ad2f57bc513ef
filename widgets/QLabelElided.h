// A one-line label that gives way in a crowded row: it asks for its whole text but can be
// narrowed to a few letters, and then shows its text cut with an ellipsis (the whole text as
// its tool tip) rather than cut off at an edge where it runs into its neighbour's.
#pragma once

#include <QLabel>

class QLabelElided : public QLabel
{
    Q_OBJECT

public:
    explicit QLabelElided(QWidget* pParent = nullptr);

    // The text as it is drawn at the present width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
};
