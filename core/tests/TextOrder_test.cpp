// Texts ordered by numbers as QString's operator< orders them: texts that end inside or
// between the three-unit steps, long shared beginnings, the extreme code units, repeats.
#include "core/TextOrder.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The texts in the order the function gives (for views and for pointers alike), and as a
// stable sort by operator< gives them.
void expectOrderOfSort(const QStringList& vTexts, const char* pszWhat)
{
    std::vector<QStringView> v;
    std::vector<const QString*> vPointers;
    for (const QString& s : vTexts) {
        v.emplace_back(s);
        vPointers.push_back(&s);
    }
    const std::vector<int> vOrder = orderOfTexts(v);
    ASSERT_EQ(orderOfTexts(vPointers), vOrder) << pszWhat << " (the texts behind pointers)";
    std::vector<QString> vCopies{QStringLiteral("left from before")};
    ASSERT_EQ(orderOfTexts(vPointers, &vCopies), vOrder) << pszWhat << " (with copies)";
    ASSERT_EQ(QStringList(vCopies.begin(), vCopies.end()), vTexts)
        << pszWhat << " (the copies, in the given order)";
    std::vector<int> vWant(size_t(vTexts.size()));
    for (size_t i = 0; i < vWant.size(); ++i)
        vWant[i] = int(i);
    std::stable_sort(vWant.begin(), vWant.end(), [&](int a, int b) { return vTexts.at(a) < vTexts.at(b); });
    ASSERT_EQ(vOrder.size(), vWant.size()) << pszWhat;
    for (size_t i = 0; i < vWant.size(); ++i)
        ASSERT_EQ(vOrder[i], vWant[i]) << pszWhat << " at " << i << ": " << qPrintable(vTexts.at(vOrder[i]))
                                       << " / " << qPrintable(vTexts.at(vWant[i]));
}

} // namespace

TEST(TextOrder, AsOperatorLessOrders)
{
    // Paths of a group's items, their numbers as names: n10 before n2, a folder before its
    // sub-folders, every length around the three-unit steps.
    QStringList vPaths;
    for (int g : {0, 1, 10, 2, 100})
        for (int n : {0, 1, 2, 10, 11, 19, 20, 99, 100})
            vPaths << QStringLiteral("/Viduruvid/data/g%1/n%2/").arg(g).arg(n);
    vPaths << QStringLiteral("/Viduruvid/data/g1/") << QStringLiteral("/Viduruvid/data/") << QString();
    expectOrderOfSort(vPaths, "item paths");

    QStringList vEnds;
    for (const char* psz : {"", "a", "ab", "abc", "abcd", "abcde", "abcdef", "abcdefg", "abd", "ab\x01", "b"})
        for (int i = 0; i < 3; ++i)
            vEnds << QString::fromLatin1(psz);
    expectOrderOfSort(vEnds, "texts ending at each unit, each three times");

    // The smallest and largest units, surrogates, and a zero unit inside a text.
    QStringList vUnits;
    for (ushort c : {0x0000, 0x0001, 0x007f, 0x00e4, 0xd800, 0xdc00, 0xfffe, 0xffff})
        for (ushort d : {0x0000, 0x0041, 0xffff})
            vUnits << QString(QChar(c)) + QChar(d) << QString(QChar(c))
                   << QStringLiteral("x") + QChar(c) + QChar(d);
    expectOrderOfSort(vUnits, "extreme units");

    // One long shared beginning, and texts alike but for their last unit.
    const QString sLong = QString(5000, QLatin1Char('/'));
    QStringList vLong;
    for (int i = 0; i < 40; ++i)
        vLong << sLong + QString::number(39 - i) << sLong.left(4990 + i % 10);
    expectOrderOfSort(vLong, "long shared beginnings");
}

TEST(TextOrder, RandomTextsOfFewLetters)
{
    std::mt19937 xGen(61);
    std::uniform_int_distribution<int> xLen(0, 14), xUnit(0, 3);
    const ushort vLetters[] = {0x0000, '/', 'a', 0xffff};
    // Small groups, and groups large enough to be sorted digit by digit.
    for (int nRound = 0; nRound < 20; ++nRound) {
        QStringList v;
        for (int i = 0, n = nRound % 4 ? 400 : 6000; i < n; ++i) {
            QString s;
            for (int n = xLen(xGen); n > 0; --n)
                s += QChar(vLetters[xUnit(xGen)]);
            v << s;
        }
        expectOrderOfSort(v, "random texts");
    }
}
