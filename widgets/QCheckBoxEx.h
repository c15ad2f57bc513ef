// A check box whose text and tool tip come from a message key.
#pragma once

#include <QCheckBox>

class QCheckBoxEx : public QCheckBox
{
    Q_OBJECT

public:
    explicit QCheckBoxEx(QWidget* pParent = nullptr) : QCheckBox(pParent) {}
    QCheckBoxEx(const QString& sKey, const QString& sDef, QWidget* pParent);
};
