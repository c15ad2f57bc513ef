// The comment dialog: edits the comment of one attachment.
#pragma once

#include "widgets/QDialogEx.h"

class QLineEdit;

class QDlgComment : public QDialogEx
{
    Q_OBJECT

public:
    QDlgComment(QWidget* pParent, const QString& sFileName, const QString& sComment);

    // The comment as typed (not trimmed), read after exec() returned Accepted.
    QString comment() const { return m_sComment; }

public slots:
    void accept() override;

private:
    QLineEdit* m_pComment = nullptr; // "Comment"
    QString m_sComment;
};
