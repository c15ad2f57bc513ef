// The collectors as reporting functions use them: values handed in one by one through the
// call operator, a subclass's override taking part, and the QRE pattern type.
#include "core/PredCollectors.h"

#include "core/QRE.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

template <typename C> void reportWords(C& xOut)
{
    for (const char* psz : {"b", "a", "b", "c"})
        xOut(QString::fromLatin1(psz));
}

// A collector that refuses one value, seen through the base's virtual call.
class _CNoA : public _CPredSet<QString>
{
public:
    bool operator()(const QString& s) override { return s != QLatin1String("a") && _CPredSet::operator()(s); }
};

} // namespace

TEST(PredCollectors, SetsKeepOneOfEachListsKeepCallOrder)
{
    _CPredSet<QString> xSet;
    reportWords(xSet);
    EXPECT_EQ(std::vector<QString>(xSet.begin(), xSet.end()),
              (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_FALSE(xSet(QStringLiteral("a")));
    EXPECT_TRUE(xSet(QStringLiteral("d")));

    _CPredVector<QString> xVec;
    reportWords(xVec);
    EXPECT_EQ(xVec.size(), 4u);
    EXPECT_EQ(xVec[2], QStringLiteral("b"));

    _CPredQSet<QString> xQSet;
    reportWords(xQSet);
    EXPECT_EQ(xQSet.size(), 3);
    EXPECT_FALSE(xQSet(QStringLiteral("c")));

    _CPredQList<QString> xQList;
    reportWords(xQList);
    EXPECT_EQ(xQList, (QList<QString>{"b", "a", "b", "c"}));

    _CNoA xNoA;
    _CPredSet<QString>& xBase = xNoA;
    reportWords(xBase);
    EXPECT_EQ(xNoA.size(), 2u);
}

TEST(PredCollectors, QreIsARegularExpression)
{
    const QRE re(QStringLiteral("^a+$"), QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(re.isValid());
    EXPECT_TRUE(re.match(QStringLiteral("AaA")).hasMatch());
    const QRegularExpression& xBase = re;
    EXPECT_FALSE(xBase.match(QStringLiteral("ab")).hasMatch());
}
