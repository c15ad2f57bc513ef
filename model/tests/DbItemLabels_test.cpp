// Labels on info items and label tree editing on a real database: outcomes, listings,
// counts, sorting in the local 8-bit encoding, the tree's result codes and read-only mode.
#include "model/DbItem.h"

#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "model/tests/MetaDbFixture.h"
#include "testsupport/LogCapture.h"

#include <QSet>
#include <QTextCodec>

using model_test::itemPath;

namespace {
// Turns a list into a set, so that a comparison ignores order and repeats. Use it only where the
// order of a listing is not part of what is tested.
QSet<QString> setOf(const QStringList& v)
{
    return QSet<QString>(v.begin(), v.end());
}

// Reads the direct children in their stored order and goes no deeper, so comparing the result
// checks a sort or a move at exactly one level.
QStringList childNames(const _CLabelItem* p)
{
    QStringList v;
    for (const _CLabelItem* c : *p)
        v << c->m_sName;
    return v;
}

// Tests work on the tree in two ways: through the calls of m_pDb, and through root(), which gives
// the live tree of the same database. The second way lets a test plant member ids or an icon id
// directly and then see what the calls make of them.
class Labels : public model_test::MetaDbTest
{
protected:
    // Fetched anew at each use instead of being kept, so it can also be used after reopen(). The
    // pointer is not checked for null.
    _CLabelRoot& root() { return *_CDbTableOps::labels(*m_pDb); }
    // A label path made from the top down.
    void makeLabels(const QStringList& vPaths)
    {
        // A parent must stand before its children in the list, because createLabel returns an
        // empty name for an unknown parent. A failed ASSERT leaves only this helper; the calling
        // test goes on.
        for (const QString& s : vPaths) {
            const _CLabelPathParts x = splitLabelPath(s);
            ASSERT_EQ(m_pDb->createLabel(x.sParent, x.sName, -1), x.sName) << s.toStdString();
        }
    }
};
} // namespace

TEST_F(Labels, LabellingOutcomes)
{
    makeLabels({QStringLiteral("x"), QStringLiteral("x/sub")});
    const QString sA = makeItem(QStringLiteral("a"), QStringLiteral("Item A"));
    // The rows run in order on one database and build on each other: the first sets the label, the
    // second finds it set, the last takes it off. "[Unchanged]" comes with true when labelling
    // again, but with false when the item did not have the label to be removed.
    struct
    {
        const char* pszOp;
        const char* pszLabel;
        QString sItem;
        bool bResult;
        const char* pszOutcome;
    } const vCases[] = {
        {"label", "x", sA, true, "[OK]"},
        {"label", "x", sA, true, "[Unchanged]"},
        {"label", "", sA, false, "[Failed]"},
        {"label", "x", QString(), false, "[Failed]"},
        {"label", "/", sA, false, "[Invalid Label]"},
        {"label", "nope", sA, false, "[Invalid Label]"},
        {"label", "x", itemPath(QStringLiteral("missing")), false, "[Invalid Qsf Path]"},
        {"unlabel", "x/sub", sA, false, "[Unchanged]"},
        {"unlabel", "nope", sA, false, "[Invalid Label]"},
        {"unlabel", "x", itemPath(QStringLiteral("never")), false, "[Invalid Qsf Path]"},
        {"unlabel", "x", sA, true, "[Done: 1]"},
    };
    for (const auto& c : vCases) {
        // A new capture for each row, so the count of 1 below covers this call alone.
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        const QString sLabel = QString::fromUtf8(c.pszLabel);
        const bool bLabel = QByteArray(c.pszOp) == "label";
        const bool b =
            bLabel ? m_pDb->labelInfoItem(sLabel, c.sItem) : m_pDb->unlabelInfoItem(sLabel, c.sItem);
        const std::string sWhat = std::string(c.pszOp) + " " + c.pszLabel + " " + c.sItem.toStdString();
        EXPECT_EQ(b, c.bResult) << sWhat;
        EXPECT_EQ(xLog.count(QLatin1String(bLabel ? "labelInfoItem:" : "unlabelInfoItem:")), 1) << sWhat;
        EXPECT_TRUE(xLog.contains(QLatin1String(c.pszOutcome))) << sWhat;
        // Only a row that really sets the label is checked for the item's title in the log.
        if (QByteArray(c.pszOutcome) == "[OK]") {
            EXPECT_TRUE(xLog.contains(QStringLiteral("sHint=Item A"))) << sWhat;
        }
    }
    EXPECT_TRUE(root().itemOf(QStringLiteral("nope")) == nullptr); // no label was created
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(itemPath(QStringLiteral("missing"))), -1);

    // An id held twice goes twice.
    root().itemOf(QStringLiteral("x"))->m_vItemIds << m_pDb->idOfQsfPathReadonly(sA)
                                                   << m_pDb->idOfQsfPathReadonly(sA);
    // The last row above took x off the item, so the two ids just planted are the only ones there,
    // and the number in "[Done: 2]" counts removed ids, not items.
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    EXPECT_TRUE(m_pDb->unlabelInfoItem(QStringLiteral("x"), sA));
    EXPECT_TRUE(xLog.contains(QStringLiteral("[Done: 2]")));
}

TEST_F(Labels, QueriesCountsAndAppliedLabels)
{
    makeLabels({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("y/deep"), QStringLiteral("z")});
    const QString sA = makeItem(QStringLiteral("a")), sB = makeItem(QStringLiteral("b"));
    const QString sC = makeItem(QStringLiteral("c")), sD = makeItem(QStringLiteral("d"));
    // After these loops x holds a and c, y holds a, b and c, y/deep holds a, and neither z nor
    // item d has anything. The numbers below follow from that.
    for (const QString& s : {sA, sC})
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("x"), s));
    for (const QString& s : {sA, sB, sC})
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("y"), s));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("y/deep"), sA));

    QStringList v;
    // With 0 as the last argument a label must be on every given item: a, b and c share only y.
    // With 1 it is enough that one of them has it.
    EXPECT_EQ(m_pDb->listAppliedLabels({sA, sB, sC}, v, 0), 1);
    EXPECT_EQ(v, QStringList{QStringLiteral("y")});
    v.clear();
    // The comma expression makes the call first, which fills v, and then passes v on; the returned
    // count is dropped.
    EXPECT_EQ(setOf((m_pDb->listAppliedLabels({sA, sB, sC}, v, 1), v)),
              setOf({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("y/deep")}));
    v.clear();
    // a and c share x and y, but d has no label, so nothing is common to all three.
    EXPECT_EQ(m_pDb->listAppliedLabels({sA, sD, sC}, v, 0), 0);
    v.clear();
    EXPECT_EQ(m_pDb->listAppliedLabels({sD, sB}, v, 1), 1);

    EXPECT_EQ(m_pDb->countOfLabelled(QStringLiteral("y"), false), 3);
    EXPECT_EQ(m_pDb->countOfLabelled(QStringLiteral("y"), true), 3); // a counted once
    // An empty label with true covers the whole tree: a, b and c are each counted once, although a
    // is held by three labels.
    EXPECT_EQ(m_pDb->countOfLabelled(QString(), true), 3);
    EXPECT_EQ(m_pDb->countOfLabelled(QStringLiteral("nope"), true), 0);
    EXPECT_TRUE(m_pDb->labelContains(QStringLiteral("y"), sB));
    EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("x"), sB));
    EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("y"), sA + QStringLiteral("deep"))); // own members only
    EXPECT_TRUE(m_pDb->hasLabelAttr(sB));
    EXPECT_FALSE(m_pDb->hasLabelAttr(sD));
    // x, y, y/deep and z; the root itself is not counted.
    EXPECT_EQ(root().countOfLabels(), 4);

    // Member paths by ascending id, each once; an id without a path is skipped.
    QStringList vPaths;
    m_pDb->listLabelledPaths(QStringLiteral("y"), vPaths, true);
    EXPECT_EQ(vPaths, (QStringList{sA, sB, sC}));
    // Removes b from the id table while y still holds its id, which leaves y with an id that leads
    // to no path.
    ASSERT_TRUE(m_pDb->itemIds().remove(m_pDb->idOfQsfPathReadonly(sB)));
    vPaths.clear();
    m_pDb->listLabelledPaths(QStringLiteral("y"), vPaths, false);
    EXPECT_EQ(vPaths, (QStringList{sA, sC}));

    std::vector<_CLabelInfo> vInfo;
    // The value is 4294967297; cut to 32 bits it would come back as 1.
    root().itemOf(QStringLiteral("z"))->m_nIconId = 0x1'0000'0001LL; // 64-bit icon ids
    m_pDb->listChildLabels(QString(), vInfo);
    ASSERT_EQ(vInfo.size(), 3u);
    EXPECT_EQ(vInfo.at(1).m_sName, QStringLiteral("y"));
    EXPECT_EQ(vInfo.at(2).m_nIconId, 0x1'0000'0001LL);
    // An unknown parent leaves the output vector untouched, so the three entries of the call
    // before are still there.
    m_pDb->listChildLabels(QStringLiteral("nope"), vInfo);
    EXPECT_EQ(vInfo.size(), 3u);

    QStringList vAll;
    // A limit of 2 stops after the first two labels and -1 lists them all. A label comes before
    // its children, and these before its next sibling: y, y/deep, z.
    m_pDb->listLabels(vAll, 2);
    EXPECT_EQ(vAll, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    vAll.clear();
    m_pDb->listLabels(vAll, -1);
    EXPECT_EQ(vAll, (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("y/deep"),
                                 QStringLiteral("z")}));
}

TEST_F(Labels, CountOfLabelsOfAHandMadeTable)
{
    // The tree is loaded from text because createLabel makes no second sibling of the same name;
    // it only returns the name that exists.
    root().unserialize(QStringLiteral("2\t-1\tA\t0\t\r\n\t1\t-1\tB\t0\t\r\n\t\t0\t-1\tC\t0\t\r\n"
                                      "\t0\t-1\tD\t0\t\r\n0\t-1\tE\t0\t\r\n0\t-1\tE\t0\t"));
    EXPECT_EQ(root().countOfLabels(), 6); // the two siblings named E count as two
    _CLabelRoot xEmpty;
    EXPECT_EQ(xEmpty.countOfLabels(), 0);
}

TEST_F(Labels, SortsByLocalBytesUnderALatin1Codec)
{
    // The locale codec belongs to the whole process, so it must be put back at the end. Don't add
    // an ASSERT to this test body before that point: it would return early and leave Latin-1 set
    // for the tests that follow.
    QTextCodec* pOld = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    // "Ā" has no Latin-1 byte ("?", 0x3F); in UTF-8 it sorts after "ä" (C4 80 > C3 A4).
    const QString sMacron = QString::fromUtf8("\xC4\x80");
    const QString sUmlaut = QString::fromUtf8("\xC3\xA4");
    makeLabels(
        {QStringLiteral("cherry"), QStringLiteral("Banana"), sUmlaut, QStringLiteral("apple"), sMacron});
    // By Latin-1 bytes the case-sensitive order is ? (3F), B (42), a (61), c (63), ä (E4).
    // Ignoring case, Banana moves between apple and cherry.
    struct
    {
        Qt::CaseSensitivity nCase;
        Qt::SortOrder nOrder;
        QStringList vWant;
    } const vCases[] = {
        {Qt::CaseInsensitive,
         Qt::AscendingOrder,
         {sMacron, QStringLiteral("apple"), QStringLiteral("Banana"), QStringLiteral("cherry"), sUmlaut}},
        {Qt::CaseSensitive,
         Qt::AscendingOrder,
         {sMacron, QStringLiteral("Banana"), QStringLiteral("apple"), QStringLiteral("cherry"), sUmlaut}},
        {Qt::CaseSensitive,
         Qt::DescendingOrder,
         {sUmlaut, QStringLiteral("cherry"), QStringLiteral("apple"), QStringLiteral("Banana"), sMacron}},
    };
    // Each row sorts what the row before left, so the result must not depend on the starting
    // order.
    for (const auto& c : vCases) {
        m_pDb->sortChildLabels(QString(), _CDbItem::SortLabelByName, c.nOrder, c.nCase, false);
        EXPECT_EQ(childNames(&root()), c.vWant) << int(c.nCase) << int(c.nOrder);
    }
    QTextCodec::setCodecForLocale(pOld);
}

TEST_F(Labels, SortsRecursivelyByMembersAndRefusesBadKeys)
{
    makeLabels({QStringLiteral("p"), QStringLiteral("p/b"), QStringLiteral("p/a"), QStringLiteral("q")});
    const QString sA = makeItem(QStringLiteral("a")), sB = makeItem(QStringLiteral("b"));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("q"), sA));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("q"), sB));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("p"), sA));
    // Creating and labelling may have set the flag; it is cleared so that the two refused sorts, a
    // key of 2 and an unknown parent, can be seen to change nothing.
    root().setModified(false);
    m_pDb->sortChildLabels(QString(), _CDbItem::_TSortLabelBy(2), Qt::AscendingOrder, Qt::CaseSensitive,
                           true);
    m_pDb->sortChildLabels(QStringLiteral("nope"), _CDbItem::SortLabelByName, Qt::AscendingOrder,
                           Qt::CaseSensitive, true);
    EXPECT_FALSE(root().isModified());
    // q has two members and p has one, so descending order puts q first. The false keeps the sort
    // at the top level, and the children of p stay b, a.
    m_pDb->sortChildLabels(QString(), _CDbItem::SortLabelByMembers, Qt::DescendingOrder, Qt::CaseSensitive,
                           false);
    EXPECT_EQ(childNames(&root()), (QStringList{QStringLiteral("q"), QStringLiteral("p")}));
    EXPECT_EQ(childNames(root().itemOf(QStringLiteral("p"))),
              (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // The same call with true also reaches the children of p.
    m_pDb->sortChildLabels(QString(), _CDbItem::SortLabelByName, Qt::AscendingOrder, Qt::CaseSensitive, true);
    EXPECT_EQ(childNames(root().itemOf(QStringLiteral("p"))),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(root().isModified());
}

TEST_F(Labels, TreeEditingResultCodes)
{
    makeLabels({QStringLiteral("Work"), QStringLiteral("Work/Acme"), QStringLiteral("Home"),
                QStringLiteral("Acme")});
    // Names made for empty input, and refused names.
    EXPECT_EQ(m_pDb->createLabel(QStringLiteral("/"), QString(), -1), QStringLiteral("label_1"));
    // An empty name takes the first free label_N among the siblings. Position 0 puts label_2
    // first, while 99 is out of range and must not displace it from there.
    EXPECT_EQ(m_pDb->createLabel(QString(), QString(), 0), QStringLiteral("label_2"));
    EXPECT_EQ(m_pDb->createLabel(QString(), QString(), 99), QStringLiteral("label_3"));
    EXPECT_EQ(root().front()->m_sName, QStringLiteral("label_2")); // a position 0 to size-1 is kept
    // Deleting label_1 frees its number, and the next unnamed label takes it again although
    // label_2 and label_3 still exist.
    ASSERT_TRUE(m_pDb->deleteLabel(QStringLiteral("label_1")));
    EXPECT_EQ(m_pDb->createLabel(QString(), QString(), -1), QStringLiteral("label_1"));
    const qint64 nBefore = root().countOfLabels();
    // Asking for a name that exists returns that name and adds nothing, so a caller can't tell
    // from the result whether a label was made.
    EXPECT_EQ(m_pDb->createLabel(QString(), QStringLiteral("Home"), -1), QStringLiteral("Home"));
    EXPECT_TRUE(m_pDb->createLabel(QString(), QStringLiteral("a/b"), -1).isEmpty());
    EXPECT_TRUE(m_pDb->createLabel(QString(), QStringLiteral("x;y"), -1).isEmpty());
    EXPECT_TRUE(m_pDb->createLabel(QStringLiteral("nope"), QStringLiteral("x"), -1).isEmpty());
    EXPECT_EQ(root().countOfLabels(), nBefore);

    // The rows build on each other: "Work" becomes "work" in the second and gets its old name back
    // in the last, which the moves below need. 1 is a rename, 2 the same name again, -999 a name
    // taken by a sibling, -997 a refused name, and -998 the root or an unknown label.
    struct
    {
        const char* pszPath;
        const char* pszName;
        int nWant;
    } const vRenames[] = {
        {"Work", "Work", 2}, {"Work", "work", 1},   {"work", "Home", -999},
        {"work", "", -997},  {"work", "a,b", -997}, {"/", "x", -998},
        {"", "x", -998},     {"nope", "x", -998},   {"work", "Work", 1},
    };
    for (const auto& c : vRenames)
        EXPECT_EQ(m_pDb->renameLabel(QString::fromUtf8(c.pszPath), QString::fromUtf8(c.pszName)), c.nWant)
            << c.pszPath << " -> " << c.pszName;

    // Moves across parents.
    EXPECT_TRUE(m_pDb->moveLabel(QStringLiteral("Work"), QStringLiteral("Work/Acme"), 0).isEmpty());
    // Here an empty parent is refused and the top level must be written as "/", unlike in
    // createLabel, which takes an empty parent as the top level.
    EXPECT_TRUE(m_pDb->moveLabel(QStringLiteral("Work"), QString(), 0).isEmpty());
    EXPECT_TRUE(m_pDb->moveLabel(QStringLiteral("nope"), QStringLiteral("/"), 0).isEmpty());
    // The top level already has an Acme, so the moved label gets a suffix instead of being refused
    // or merged.
    EXPECT_EQ(m_pDb->moveLabel(QStringLiteral("Work/Acme"), QStringLiteral("/"), -1),
              QStringLiteral("Acme_1"));
    EXPECT_EQ(root().front()->m_sName, QStringLiteral("Acme_1")); // a negative position is first here
    EXPECT_TRUE(root().itemOf(QStringLiteral("Work"))->empty());
    EXPECT_EQ(m_pDb->posOfLabel(QStringLiteral("Acme_1")), 0);
    EXPECT_EQ(m_pDb->posOfLabel(QStringLiteral("Work/none")), -1);
    EXPECT_EQ(m_pDb->posOfLabel(QString()), -1);
}

// The position counts in the list without the moved label. A to 2: B,C,D remain, and A goes in at
// index 2, giving B,C,A,D. Beyond the end, as with 9, it goes last, and a negative one goes first.
TEST_F(Labels, ReorderingAmongSiblings)
{
    struct
    {
        const char* pszLabel;
        int nPos;
        const char* pszWant;
    } const vCases[] = {
        {"A", 2, "B,C,A,D"},  {"D", 0, "D,A,B,C"}, {"B", 9, "A,C,D,B"},
        {"C", -1, "C,A,B,D"}, {"B", 1, "A,B,C,D"},
    };
    for (const auto& c : vCases) {
        // Starts each row from A,B,C,D again, so that no row depends on the move before it.
        root().clear();
        makeLabels({QStringLiteral("P"), QStringLiteral("P/A"), QStringLiteral("P/B"), QStringLiteral("P/C"),
                    QStringLiteral("P/D")});
        const QString sLabel = QStringLiteral("P/") + QLatin1String(c.pszLabel);
        EXPECT_EQ(m_pDb->moveLabel(sLabel, QStringLiteral("P/"), c.nPos), QLatin1String(c.pszLabel));
        EXPECT_EQ(childNames(root().itemOf(QStringLiteral("P"))).join(QLatin1Char(',')),
                  QLatin1String(c.pszWant))
            << c.pszLabel << " to " << c.nPos;
    }
    // The last row left A,B,C,D. Z is no child, which gives -997; B already stands at 1, which
    // gives 2, the same code renameLabel uses for no change.
    EXPECT_EQ(root().itemOf(QStringLiteral("P"))->moveChild(QStringLiteral("Z"), 0), -997);
    EXPECT_EQ(root().itemOf(QStringLiteral("P"))->moveChild(QStringLiteral("B"), 1), 2);
}

TEST_F(Labels, CountTextsAndDeletion)
{
    makeLabels({QStringLiteral("L"), QStringLiteral("L/s"), QStringLiteral("E"), QStringLiteral("E/s"),
                QStringLiteral("N"), QStringLiteral("N/s")});
    _CLabelItem* pL = root().itemOf(QStringLiteral("L"));
    // The ids are planted directly, as the text needs only the numbers. L holds 5 and 9 and its
    // child 9 and 12, so the text is 2 own members out of 3 different ones, with 9 counted once.
    pL->m_vItemIds = {5, 9};
    root().itemOf(QStringLiteral("L/s"))->m_vItemIds = {9, 12};
    root().itemOf(QStringLiteral("E/s"))->m_vItemIds = {3, 4};
    EXPECT_EQ(pL->itemCountText(), QStringLiteral("2/3"));
    EXPECT_EQ(root().itemOf(QStringLiteral("E"))->itemCountText(), QStringLiteral("0/2"));
    // A label without children shows its own count alone, and one with no members at any level
    // shows no text.
    EXPECT_EQ(root().itemOf(QStringLiteral("L/s"))->itemCountText(), QStringLiteral("2"));
    EXPECT_TRUE(root().itemOf(QStringLiteral("N"))->itemCountText().isEmpty());

    const QString sA = makeItem(QStringLiteral("a"));
    // The item is put on the child only, so deleting N must take N/s with it for the item to lose
    // its last label.
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("N/s"), sA));
    EXPECT_TRUE(m_pDb->hasLabelAttr(sA));
    EXPECT_FALSE(m_pDb->deleteLabel(QStringLiteral("/")));
    EXPECT_FALSE(m_pDb->deleteLabel(QString()));
    ASSERT_TRUE(m_pDb->deleteLabel(QStringLiteral("N")));
    EXPECT_FALSE(m_pDb->hasLabelAttr(sA));
}

TEST_F(Labels, ReadOnlyDatabaseRefusesEveryChange)
{
    makeLabels({QStringLiteral("x"), QStringLiteral("y")});
    const QString sA = makeItem(QStringLiteral("a"));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("x"), sA));
    reopen(true);
    // The serialized text holds the whole tree in order, so one comparison at the end covers all
    // the refused calls.
    const QString sBefore = root().serialize();
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    // The item does have x, so without read-only mode this would succeed; the refusal comes from
    // the mode alone.
    EXPECT_FALSE(m_pDb->unlabelInfoItem(QStringLiteral("x"), sA));
    EXPECT_TRUE(xLog.contains(QStringLiteral("[Failed]")));
    EXPECT_FALSE(m_pDb->labelInfoItem(QStringLiteral("y"), sA));
    EXPECT_TRUE(m_pDb->createLabel(QString(), QStringLiteral("z"), -1).isEmpty());
    // The same code as for an unknown label, so the number alone doesn't tell a caller that the
    // database is read-only.
    EXPECT_EQ(m_pDb->renameLabel(QStringLiteral("x"), QStringLiteral("w")), -998);
    EXPECT_TRUE(m_pDb->moveLabel(QStringLiteral("x"), QStringLiteral("y"), 0).isEmpty());
    EXPECT_FALSE(m_pDb->deleteLabel(QStringLiteral("x")));
    // If it ran, this sort would turn x, y into y, x; the position of y checked at the end would
    // then be 0.
    m_pDb->sortChildLabels(QString(), _CDbItem::SortLabelByName, Qt::DescendingOrder, Qt::CaseSensitive,
                           true);
    EXPECT_EQ(root().serialize(), sBefore);
    EXPECT_FALSE(root().isModified());
    // Queries answer as before.
    EXPECT_TRUE(m_pDb->labelContains(QStringLiteral("x"), sA));
    EXPECT_EQ(m_pDb->posOfLabel(QStringLiteral("y")), 1);
}
