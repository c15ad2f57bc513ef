// The password field of the password prompt (its dialog sets the echo mode).
#pragma once

#include <QLineEdit>

class QPasswdEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit QPasswdEdit(QWidget* pParent = nullptr) : QLineEdit(pParent) {}
    ~QPasswdEdit() override;
};
