// A proxy style for tool buttons whose label must fit: the text is elided at the right.
#pragma once

#include <QProxyStyle>

class QStyleToolBtnWithTextElided : public QProxyStyle
{
    Q_OBJECT

public:
    explicit QStyleToolBtnWithTextElided(QStyle* pBase = nullptr) : QProxyStyle(pBase) {}

    void drawControl(ControlElement nElement, const QStyleOption* pOpt, QPainter* pPainter,
                     const QWidget* pWidget = nullptr) const override;
};
