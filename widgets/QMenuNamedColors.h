// Pop-up menu of the named colours, as a checkable list or as a grid of colour buttons,
// with a first command (Transparent or System defaults) and "More colors ...".
#pragma once

#include <QColor>
#include <QIcon>
#include <QMenu>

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
    int buttonsPlaced() const { return m_nBtnsPlaced; }
    int gridColumns() const { return m_nColumns; }
    QGridLayout* gridLayout() const { return m_pGrid; }
    // The colour commands in menu or grid order.
    QList<QAction*> colorActions() const { return m_vColorActions; }
    // Gives every colour command its swatch icon; run when the menu is first about to show
    // (commands added later get theirs at once).
    void makeSwatches();
    // The swatch icon of a colour command.
    static QIcon swatchOf(const QColor& clr);

signals:
    // A named or custom colour, transparent for "Transparent", invalid for "System defaults".
    void colorPicked(const QColor& clColor);

public slots:
    void onColorBtnClicked();
    void onTransparentColor();
    void onSysDefaultColor();
    void onMoreColor();

private:
    bool m_bGrid;
    bool m_bSwatchesMade = false;
    QGridLayout* m_pGrid = nullptr; // grid form only; owned through the menu's layout
    int m_nBtnsPlaced = 0;
    int m_nColumns = 12;
    QList<QAction*> m_vColorActions;
};
