// A radio button whose text and tool tip come from a message key.
#pragma once

#include <QRadioButton>

class QRadioButtonEx : public QRadioButton
{
    Q_OBJECT

public:
    explicit QRadioButtonEx(QWidget* pParent = nullptr) : QRadioButton(pParent) {}
    QRadioButtonEx(const QString& sKey, const QString& sDef, QWidget* pParent);
};
