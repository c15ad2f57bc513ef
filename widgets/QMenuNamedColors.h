// Pop-up menu of the named colours, as a checkable list or as a grid of colour buttons,
// with a first command (Transparent or System defaults) and "More colors ...".
#pragma once

#include <QColor>
#include <QIcon>
#include <QMenu>
#include <QPair>
#include <QSize>
#include <QVector>

class QAction;
class QGridLayout;

class QMenuNamedColors : public QMenu
{
    Q_OBJECT

public:
    // bGrid: grid of buttons instead of a list; bTransparent: the first command is
    // Transparent instead of System defaults.
    QMenuNamedColors(bool bGrid, bool bTransparent, QWidget* pParent = nullptr);

    // Adds one named colour as a command (list) or a button (grid).
    void addColor(const QString& sName, const QColor& clr);
    // List form: checks the entry of the colour only; whether one matched. Grid: false.
    bool setCurrentColor(const QColor& clr);

    bool isGrid() const { return m_bGrid; }
    // The grid's colour buttons are made when the menu first shows, when a colour is added
    // or when one of these three is asked for.
    int buttonsPlaced()
    {
        placeGridColors();
        return m_nBtnsPlaced;
    }
    int gridColumns() const { return m_nColumns; }
    QGridLayout* gridLayout()
    {
        placeGridColors();
        return m_pGrid;
    }
    // The colour commands in menu or grid order.
    QList<QAction*> colorActions()
    {
        placeGridColors();
        return m_vColorActions;
    }
    // Gives every colour command its swatch icon; run when the menu is first about to show
    // (commands added later get theirs at once).
    void makeSwatches();
    // The swatch icon of a colour command.
    static QIcon swatchOf(const QColor& clr);

    // Makes the grid's colour buttons from the named-colour table as it was when the menu
    // was made, once; nothing for a list.
    void placeGridColors();

signals:
    // A named or custom colour, transparent for "Transparent", invalid for "System defaults".
    void colorPicked(const QColor& clColor);

public slots:
    void onColorBtnClicked();
    void onTransparentColor();
    void onSysDefaultColor();
    void onMoreColor();

private:
    // One colour command (and its button in a grid), its swatch of the given size.
    void placeColor(const QString& sName, const QColor& clr, const QSize& szSwatch);

    bool m_bGrid;
    bool m_bSwatchesMade = false;
    // Cache: docs/caches.md, colour grid's pending colours (these three).
    bool m_bGridColorsPending = false;
    QVector<QPair<QString, QColor>> m_vPendingColors; // grid only, until its buttons are made
    QSize m_szPendingSwatch;
    QGridLayout* m_pGrid = nullptr; // grid form only; owned through the menu's layout
    int m_nBtnsPlaced = 0;
    int m_nColumns = 12;
    QList<QAction*> m_vColorActions;
};
