// The About box: the program logo, a few lines about the program and a Close button.
#pragma once

#include "widgets/QDialogEx.h"

class QLabel;

class QDlgAbout : public QDialogEx
{
    Q_OBJECT

public:
    explicit QDlgAbout(QWidget* pParent);

    // The side of the square logo at a zoom level in percent (80 at 100, truncated).
    static int logoSide(int nZoomLevel);
    // The lines under the logo, an empty line first.
    static QStringList textLines();
    QLabel* logoLabel() const { return m_pLogo; }

private:
    QLabel* m_pLogo = nullptr;
};
