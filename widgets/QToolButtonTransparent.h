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
    // A button whose command carries an icon that draws nothing (the transparent one that
    // keeps the rows of menus aligned) shows the command's text instead of an empty square,
    // now and whenever the command changes. Every button of this class does so.
    static void showTextForBlankIcon(QToolButton* pButton);
    // An icon without a pixel that shows (a null icon included).
    static bool isBlankIcon(const QIcon& xIcon);
};

class QToolButtonWhite : public QToolButtonTransparent
{
    Q_OBJECT

public:
    explicit QToolButtonWhite(QWidget* pParent = nullptr) : QToolButtonTransparent(pParent) {}
};
