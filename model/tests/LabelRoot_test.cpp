// Label table: the file grammar (structure from child counts), name repair and path lookup.
#include "model/LabelRoot.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QtGlobal>

namespace {

const QString s_sExample = QStringLiteral("1\t3\tWork\t2\t12,15\r\n"
                                          "\t0\t-1\tAcme\t1\t12\r\n"
                                          "0\t-1\tHome\t0\t");

// "name(icon)[members]{children}" in pre-order, to compare trees at a glance.
QString shape(const _CLabelItem& x)
{
    QStringList v;
    for (const _CLabelItem* p : x) {
        QString s =
            p->m_sName + QStringLiteral("(%1)[").arg(p->m_nIconId) + p->serializeItemIds() + QLatin1Char(']');
        if (!p->empty())
            s += QLatin1Char('{') + shape(*p) + QLatin1Char('}');
        v << s;
    }
    return v.join(QLatin1Char(' '));
}

} // namespace

TEST(LabelRoot, ExampleFileRoundTripsByteForByte)
{
    _CLabelRoot xRoot;
    xRoot.unserialize(s_sExample);
    EXPECT_EQ(shape(xRoot), QStringLiteral("Work(3)[12,15]{Acme(-1)[12]} Home(-1)[]"));
    EXPECT_EQ(xRoot.serialize(), s_sExample);
    EXPECT_EQ(xRoot.linkEntryText().toUtf8(), s_sExample.toUtf8());
}

TEST(LabelRoot, ThreeLevelsRoundTrip)
{
    _CLabelRoot xRoot;
    _CLabelItem* pA = xRoot.appendChild(QStringLiteral("A"));
    pA->m_nIconId = 7;
    pA->m_vItemIds = {3, 1, 2};
    _CLabelItem* pB = pA->appendChild(QStringLiteral("B"));
    pB->appendChild(QStringLiteral("C"))->m_vItemIds = {9};
    pA->appendChild(QStringLiteral("D"))->m_nIconId = 0;
    xRoot.appendChild(QStringLiteral("E"));

    _CLabelRoot xBack;
    xBack.unserialize(xRoot.serialize());
    EXPECT_EQ(shape(xBack), shape(xRoot));
    EXPECT_EQ(shape(xBack), QStringLiteral("A(7)[3,1,2]{B(-1)[]{C(-1)[9]} D(0)[]} E(-1)[]"));
    EXPECT_EQ(xBack.serialize(), xRoot.serialize());
}

TEST(LabelRoot, StructureComesFromChildCountsNotIndentation)
{
    struct
    {
        const char* pszText;
        const char* pszShape;
    } const vCases[] = {
        // Indented second line, but the first says it has no children.
        {"0\t-1\tA\t0\t\r\n\t0\t-1\tB\t0\t", "A(-1)[] B(-1)[]"},
        // No indentation at all, the counts nest B under A and C under B.
        {"1\t-1\tA\t0\t\r\n1\t-1\tB\t0\t\r\n0\t-1\tC\t0\t\r\n0\t-1\tD\t0\t",
         "A(-1)[]{B(-1)[]{C(-1)[]}} D(-1)[]"},
        // LF-only, bare CR and blank lines read the same as CR LF.
        {"1\t3\tWork\t2\t12,15\n\n\t0\t-1\tAcme\t1\t12\r\r0\t-1\tHome\t0\t",
         "Work(3)[12,15]{Acme(-1)[12]} Home(-1)[]"},
        // A child count larger than what follows takes the lines there are.
        {"4\t-1\tA\t0\t\r\n0\t-1\tB\t0\t", "A(-1)[]{B(-1)[]}"},
        {"0\t-1\tA\t0\t\r\n4\t-1\tLeaf\t0\t", "A(-1)[] Leaf(-1)[]"},
        // Missing, negative or non-numeric counts mean no children; empty icon is -1,
        // a non-number icon 0; member ids skip empty parts and -1.
        {"x\tq\tA\t0\t5,,7,-1\r\n-2\t\tB\t0\t", "A(0)[5,7] B(-1)[]"},
    };
    for (const auto& c : vCases) {
        _CLabelRoot xRoot;
        xRoot.unserialize(QString::fromUtf8(c.pszText));
        EXPECT_EQ(shape(xRoot), QString::fromUtf8(c.pszShape)) << c.pszText;
    }
}

TEST(LabelRoot, BadNamesAreRepairedWithOneWarningEach)
{
    const QRegularExpression reBad(QStringLiteral("^BAD_[0-9a-f]{8}_[0-9a-f]{8}$"));
    struct
    {
        const char* pszName;
        const char* pszClean; // null: a BAD_ name
    } const vCases[] = {
        {"a/b", "a_b"}, {"x,,y", "x_y"}, {"p'`\\+;q", "p_q"}, {"   ", nullptr}, {"..", nullptr},
        {".", nullptr}, {" ok ", "ok"},  {"", nullptr},       {"...", "..."},   {"fine", "fine"},
    };
    for (const auto& c : vCases) {
        tarnel_test::LogCapture xSpy;
        _CLabelRoot xRoot;
        xRoot.unserialize(QStringLiteral("0\t-1\t") + QString::fromUtf8(c.pszName) +
                          QStringLiteral("\t0\t\r\n0\t-1\tnext\t0\t"));
        ASSERT_EQ(xRoot.size(), 2u) << c.pszName;
        const QString sName = xRoot.at(0)->m_sName;
        if (c.pszClean)
            EXPECT_EQ(sName, QString::fromUtf8(c.pszClean)) << c.pszName;
        else
            EXPECT_TRUE(reBad.match(sName).hasMatch()) << c.pszName << " -> " << qPrintable(sName);
        const bool bChanged = sName != QString::fromUtf8(c.pszName);
        EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("Invalid label name:")), bChanged ? 1 : 0)
            << c.pszName;
    }
    // Names that go into the table never keep a TAB, CR or LF.
    EXPECT_EQ(validateLabelName(QStringLiteral("a\tb\r\nc")), QStringLiteral("a_b_c"));
    _CLabelRoot xRaw;
    xRaw.appendChild(QStringLiteral("x\ty\nz"));
    EXPECT_EQ(xRaw.serialize(), QStringLiteral("0\t-1\tx y z\t0\t"));
}

TEST(LabelRoot, LookupIgnoresSeparatorsButNotCase)
{
    _CLabelRoot xRoot;
    xRoot.unserialize(QStringLiteral("1\t-1\tWork\t0\t\r\n\t0\t-1\tAcme\t0\t"));
    const _CLabelItem* pAcme = xRoot.at(0)->at(0);
    struct
    {
        const char* pszPath;
        const _CLabelItem* pExpected;
    } const vCases[] = {
        {"Work/Acme", pAcme},   {"/Work//Acme/", pAcme},   {"Work\\Acme", pAcme}, {"Work/./Acme", pAcme},
        {"work/acme", nullptr}, {"Work/Missing", nullptr}, {"", &xRoot},          {"/", &xRoot},
        {"./Work", nullptr},    {"Work", xRoot.at(0)},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(xRoot.itemOf(QString::fromUtf8(c.pszPath)), c.pExpected) << c.pszPath;
}

TEST(LabelRoot, RemovingAnItemCleansEveryLevel)
{
    _CLabelRoot xRoot;
    xRoot.unserialize(QStringLiteral("1\t-1\tA\t3\t4,5,4\r\n\t0\t-1\tB\t1\t4\r\n0\t-1\tC\t1\t6"));
    EXPECT_EQ(xRoot.removeItemRefs(4), 3);
    EXPECT_TRUE(xRoot.isModified());
    EXPECT_EQ(shape(xRoot), QStringLiteral("A(-1)[5]{B(-1)[]} C(-1)[6]"));

    xRoot.setModified(false);
    EXPECT_EQ(xRoot.removeItemRefs(99), 0);
    EXPECT_FALSE(xRoot.isModified());
}

TEST(LabelRoot, EmptyTableWritesEmptyText)
{
    _CLabelRoot xRoot;
    xRoot.unserialize(QString());
    EXPECT_TRUE(xRoot.empty());
    EXPECT_EQ(xRoot.serialize(), QString());
    xRoot.appendChild(QStringLiteral("One"));
    EXPECT_EQ(xRoot.serialize(), QStringLiteral("0\t-1\tOne\t0\t"));
}

// A hand-made chain far deeper than the program makes used to load whole and then write one
// TAB per level per line (gigabytes for 300,000 levels): lines below the depth bound are
// damage, skipped with what their counts claim, and the rest of the file still loads.
TEST(LabelRoot, LinesBelowTheDepthBoundAreDroppedAndTheSaveStaysSmall)
{
    const int nMax = _CLabelItem::kMaxDepth;
    struct
    {
        const char* pszName;
        int nChain;  // a chain this deep ...
        int nBranch; // ... whose deepest label has this many children
        int nDepth;  // expected height of the first top-level label
        int nWarnings;
    } const vCases[] = {
        {"at the bound", nMax, 0, nMax, 0},
        {"one below", nMax + 1, 0, nMax, 1},
        {"far below", 300000, 0, nMax, 1},
        {"two children below", nMax, 2, nMax, 2},
    };
    for (const auto& c : vCases) {
        QStringList vLines;
        for (int n = 1; n <= c.nChain; ++n)
            vLines << QStringLiteral("%1\t-1\tL%2\t0\t").arg(n < c.nChain ? 1 : c.nBranch).arg(n);
        for (int n = 0; n < c.nBranch; ++n)
            vLines << QStringLiteral("1\t-1\tB%1\t0\t\r\n0\t-1\tBB\t0\t").arg(n);
        vLines << QStringLiteral("0\t-1\tAfter\t0\t");
        tarnel_test::LogCapture xSpy;
        _CLabelRoot xRoot;
        xRoot.unserialize(vLines.join(QStringLiteral("\r\n")));
        ASSERT_EQ(xRoot.size(), 2u) << c.pszName;
        EXPECT_EQ(xRoot.front()->height(), c.nDepth) << c.pszName;
        EXPECT_EQ(xRoot.back()->m_sName, QStringLiteral("After")) << c.pszName;
        EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("Label nested too deeply")), c.nWarnings)
            << c.pszName;
        const QString sSaved = xRoot.serialize();
        EXPECT_LE(sSaved.count(QLatin1Char('\n')), nMax) << c.pszName;
        EXPECT_LT(sSaved.size(), nMax * (nMax + 16)) << c.pszName;
        _CLabelRoot xBack;
        xBack.unserialize(sSaved);
        EXPECT_EQ(shape(xBack), shape(xRoot)) << c.pszName;
    }
}

TEST(LabelRoot, NoEditMakesALabelBelowTheDepthBound)
{
    _CLabelRoot xRoot;
    QString sPath;
    for (int n = 1; n <= _CLabelItem::kMaxDepth; ++n) {
        const QString sName = xRoot.createLabel(sPath, QStringLiteral("L%1").arg(n), -1);
        ASSERT_FALSE(sName.isEmpty()) << n;
        sPath += (sPath.isEmpty() ? QString() : QStringLiteral("/")) + sName;
    }
    EXPECT_TRUE(xRoot.createLabel(sPath, QStringLiteral("deeper"), -1).isEmpty());
    // A two-level branch fits under level 62, not under level 63.
    ASSERT_FALSE(xRoot.createLabel(QStringLiteral("/"), QStringLiteral("B"), -1).isEmpty());
    ASSERT_FALSE(xRoot.createLabel(QStringLiteral("B"), QStringLiteral("C"), -1).isEmpty());
    const QString sAbove = sPath.section(QLatin1Char('/'), 0, -3);
    const QString sLast = sPath.section(QLatin1Char('/'), 0, -2);
    EXPECT_TRUE(xRoot.moveLabel(QStringLiteral("B"), sLast, -1).isEmpty());
    EXPECT_EQ(xRoot.moveLabel(QStringLiteral("B"), sAbove, -1), QStringLiteral("B"));
    EXPECT_EQ(xRoot.front()->height(), _CLabelItem::kMaxDepth);
}
