// Font-size box with the list of the editor in use: HTML sizes, preset point sizes or none.
#pragma once

#include "widgets/QComboBoxEx.h"

#include <QStringList>

class QComboBoxFontSize : public QComboBoxEx
{
    Q_OBJECT

public:
    // List modes: 0 the HTML editor, 1 the rich- and plain-text editors, other values none.
    enum TMode { ModeHtml = 0, ModePreset = 1, ModeNone = -1 };

    QComboBoxFontSize(QWidget* pParent, int nMode);

    // Clears and refills for the mode, stores it; the number of entries.
    int initSizeList(int nMode);
    // The current text as a number; 0 when it is none.
    double currentSize() const;
    // Selects the entry of that value (none when absent; in mode 1 the edit text then
    // shows the number).
    void setCurrentSize(double dSize);
    int mode() const { return m_nMode; }

    // The point sizes of HTML font sizes 1 to 7, and the preset point sizes.
    static QStringList htmlFontSizes();
    static QStringList presetFontSizes();

signals:
    void currentSizeChanged(double nSize);

public slots:
    void onCurrentIndexChanged(int nIndex);

private:
    int m_nMode;
};
