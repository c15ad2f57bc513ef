// The program's page templates: the script nonce.
#include "editors/PageTemplate.h"

#include <QRegularExpression>

QString _CPageTemplate::withScriptNonce(const QString& sTemplate, const QString& sNonce)
{
    static const QRegularExpression s_reScript(QStringLiteral("<script\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString s = sTemplate;
    s.replace(s_reScript, QStringLiteral("<script nonce=\"%1\"").arg(sNonce));
    return s;
}
