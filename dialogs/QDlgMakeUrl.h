// Composes a URL from a scheme chosen in a list and an address typed beside it.
#pragma once

#include "widgets/QDialogEx.h"

#include <QString>

class QComboBoxEx;
class QLineEdit;

class QDlgMakeUrl : public QDialogEx
{
    Q_OBJECT

public:
    explicit QDlgMakeUrl(QWidget* pParent);

    // The composed URL, read after OK; empty for a blank address.
    const QString& url() const { return m_sUrl; }

    // The address with the scheme put in front unless it starts with a recognised prefix
    // (http, https, ftp, sftp, file, kvx, mailto; any case); blanks around it removed.
    static QString composeUrl(const QString& sScheme, const QString& sAddress);

public slots:
    void accept() override;

private:
    QString m_sUrl;
    QComboBoxEx* m_pSchemes = nullptr; // "Schemes"
    QLineEdit* m_pAddress = nullptr;   // "Address"
};
