// The program's page templates: the script nonce.
#include "editors/PageTemplate.h"

#include "core/HtmlUtils.h"

#include <QRegularExpression>

// Prepares template text by plain string replacement, before document content goes in. The word
// boundary in the pattern keeps longer tag names such as "<scripts" unmarked.
QString _CPageTemplate::withScriptNonce(const QString& sTemplate, const QString& sNonce)
{
    static const QRegularExpression s_reScript(QStringLiteral("<script\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString s = sTemplate;
    s.replace(s_reScript, QStringLiteral("<script nonce=\"%1\"").arg(sNonce));
    return s;
}

QString _CPageTemplate::titleText(const QString& sTitle)
{
    // The "%" is replaced after encoding, so that the "&" of "&#37;" is not itself encoded.
    return _CHtmlUtils::encode(sTitle.trimmed()).replace(QLatin1Char('%'), QLatin1String("&#37;"));
}
