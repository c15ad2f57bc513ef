// Colour box: a special first entry (Transparent or System defaults), the named colours
// of the settings (names ending in "gray" left out) and "More colors ..." at the end.
#pragma once

#include "widgets/QComboBoxEx.h"

#include <QColor>
#include <QSize>

class QPixmap;

class QComboBoxColor : public QComboBoxEx
{
    Q_OBJECT

public:
    // A valid clrFirst gives the Transparent entry first, an invalid one System defaults.
    QComboBoxColor(QWidget* pParent, const QColor& clrFirst);

    // Inserts one entry with its swatch at nPos, or at the end when nPos is negative.
    void addColor(int nPos, const QString& sText, const QColor& clr);
    // The current entry's colour; invalid for an entry without one.
    QColor currentColor() const;
    // Selects the entry of the colour, adding it (named by its hex text) when missing.
    void setCurrentColor(const QColor& clr);

    // The display text of a named colour: the language text of "Info.Color." + name, else
    // the name with a blank before each inner capitalised word.
    static QString displayNameOf(const QString& sName);
    // Whether a named colour is left out of the lists (names ending in "gray").
    static bool isSkippedName(const QString& sName);
    // Swatch sizes of a box entry, of a menu entry and of the "More colors ..." icon.
    static QSize listItemSwatchSize();
    static QSize menuItemSwatchSize();
    static QSize moreColorsIconSize();
    // A colour swatch: a bordered block, or a white box crossed by a diagonal for an
    // invalid or fully transparent colour.
    static QPixmap swatchOf(const QColor& clr, const QSize& xSize);

public slots:
    void onCurrentIndexChanged(int nIndex);

private:
    bool m_bPickEnabled = true;
    int m_nLastIndex = 0; // the entry to return to when the colour dialog is cancelled
};
