// A line edit for secret text: typed characters are hidden.
#pragma once

#include <QLineEdit>

class QPasswdEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit QPasswdEdit(QWidget* pParent = nullptr) : QLineEdit(pParent)
    {
        setEchoMode(QLineEdit::Password);
    }
    ~QPasswdEdit() override;
};
