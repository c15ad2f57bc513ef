// Validity test for base64 text.
#include "core/Base64Encoding.h"

#include <QRegularExpression>

bool _CBase64Encoding::isValid(const QString& sText)
{
    // "$" also matches before a final line feed, which is why one is tolerated.
    static const QRegularExpression s_re(QStringLiteral("^([a-z0-9+/]+)(={0,2})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return s_re.match(sText).hasMatch();
}
