// Style-sheet parsing with regular expressions and the merged rewrite.
#include "core/CssUtils.h"

#include <QRegularExpression>
#include <QStringList>

_CCssUtils::_CStyleMap _CCssUtils::parse(const QString& sCss)
{
    static const QRegularExpression s_reComment(QStringLiteral("/\\*([\\s\\S]*?)\\*/"));
    static const QRegularExpression s_reBlanks(QStringLiteral("[\\r\\n\\t\\s]+"));
    // A selector text starts at a word character, or at the "." or "#" right before one,
    // so class and id selectors keep their marks.
    static const QRegularExpression s_reRule(QStringLiteral("([.#]?\\b[^{}]+?)\\{(.*?)\\}"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression s_reStart(QStringLiteral("[.#]?\\b"));
    static const QRegularExpression s_reComma(QStringLiteral("\\s*[,]\\s*"));
    static const QRegularExpression s_reSemicolon(QStringLiteral("\\s*[;]\\s*"));

    // A comment reads as a blank, so that the text around it cannot join into a new "/*";
    // one left open runs to the end. What remains holds no "/*", and neither does what
    // eliminateRedundant writes from it: the two agree on every rule.
    QString sText = sCss;
    sText.replace(s_reComment, QStringLiteral(" "));
    const int iOpen = sText.indexOf(QLatin1String("/*"));
    if (iOpen >= 0)
        sText.truncate(iOpen);
    sText.replace(s_reBlanks, QStringLiteral(" "));

    _CStyleMap xMap;
    QRegularExpressionMatchIterator it = s_reRule.globalMatch(sText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString sSelectors = m.captured(1).trimmed();
        const QString sBlock = m.captured(2).trimmed();
        if (sSelectors.isEmpty() || sBlock.isEmpty())
            continue;
        // Each selector is cut to where a rule of its own would start (see s_reRule), so that
        // the rewritten sheet files it under the same name: "*.x" is ".x", "*" none.
        QStringList vSelectors;
        for (const QString& sPart : sSelectors.split(s_reComma, Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch xStart = s_reStart.match(sPart);
            if (xStart.hasMatch())
                vSelectors << sPart.mid(xStart.capturedStart()).trimmed();
        }
        const QStringList vDecls = sBlock.split(s_reSemicolon, Qt::SkipEmptyParts);
        for (const QString& sDecl : vDecls) {
            const int iColon = sDecl.indexOf(QLatin1Char(':'));
            if (iColon <= 0)
                continue;
            const QString sName = sDecl.left(iColon).trimmed();
            const QString sValue = sDecl.mid(iColon + 1).trimmed();
            if (sName.isEmpty() || sValue.isEmpty())
                continue;
            for (const QString& sSel : vSelectors)
                xMap[sSel][sName] = sValue;
        }
    }
    return xMap;
}

QString _CCssUtils::eliminateRedundant(const QString& sCss)
{
    const _CStyleMap xMap = parse(sCss);
    QStringList vLines;
    for (auto itSel = xMap.constBegin(); itSel != xMap.constEnd(); ++itSel) {
        vLines << itSel.key() << QStringLiteral("{");
        const QMap<QString, QString>& xProps = itSel.value();
        for (auto itProp = xProps.constBegin(); itProp != xProps.constEnd(); ++itProp)
            vLines << QStringLiteral("\t%1: %2;").arg(itProp.key(), itProp.value());
        vLines << QStringLiteral("}");
    }
    return vLines.join(QLatin1Char('\n'));
}
