// Tool buttons with the program's look: auto-raised, square icons of the button size.
// The white variant differs only by its class name, which style sheets select.
#pragma once

#include <QToolButton>

class QToolButtonTransparent : public QToolButton
{
    Q_OBJECT

public:
    explicit QToolButtonTransparent(QWidget* pParent = nullptr);
    // int("App.UI.IconSize.Button" x "App.UI.IconSize.ZoomLevel" / 100).
    static int iconSide();
};

class QToolButtonWhite : public QToolButtonTransparent
{
    Q_OBJECT

public:
    explicit QToolButtonWhite(QWidget* pParent = nullptr) : QToolButtonTransparent(pParent) {}
};
