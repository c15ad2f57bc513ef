// Combo boxes of the program: a plain list view as pop-up.
#pragma once

#include <QComboBox>

class QComboBoxEx : public QComboBox
{
    Q_OBJECT

public:
    explicit QComboBoxEx(QWidget* pParent = nullptr);
};
