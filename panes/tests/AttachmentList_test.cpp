// The attachment list: rows, sizes and ratios, shortcuts and trashed files, sorting,
// status, renaming, trashing and deleting, dragging out and dropping in.
#include "panes/tests/ItemListsTestEnv.h"

#include "model/DragStamp.h"
#include "panes/QDbAttachmentList.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/ProgressHook.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace panes_test;
using _CAnswer = _CUiResponder::_CAnswer;

namespace {
// Runs the attachment list against a test database and compares its cells, signals and dialogs
// with what the storage holds afterwards. SetUp() makes one item, the tests put files into it, and
// makeList() then builds a list on that item and loads its rows; files added later need another
// reloadItems(). Message boxes are answered from a queue that must be filled before the action
// that opens them. Options in g_xOpt are global, so a test that changes one affects the code that
// runs after it.
class AttachmentList : public ItemListTest
{
protected:
    void SetUp() override
    {
        // The base class goes first: addItem() below already uses its database.
        ItemListTest::SetUp();
        m_sItem = addItem(*m_pDb, root(), QStringLiteral("a"), QStringLiteral("A"));
    }
    std::unique_ptr<QDbAttachmentList> makeList(bool bInclTrashed = false, bool bModifiable = true)
    {
        auto p = std::make_unique<QDbAttachmentList>(nullptr, m_pDb.get(), bInclTrashed, bModifiable);
        // The path has to be set before reloadItems(), which loads the rows of that path. The list
        // has no parent, so the returned pointer is its only owner.
        p->m_sQsfPath = m_sItem;
        p->reloadItems(false);
        return p;
    }
    static QStringList names(const QDbAttachmentList& xList)
    {
        QStringList v;
        for (int i = 0; i < xList.topLevelItemCount(); ++i)
            v << xList.nameOf(xList.topLevelItem(i));
        return v;
    }
    static QString cell(QDbAttachmentList& xList, const QString& sName, int nCol)
    {
        QTreeWidgetItem* p = xList.itemOf(sName);
        // A missing row gives a text of its own, so a comparison fails with a readable message
        // instead of a null access, and an empty cell is not mistaken for a missing row.
        return p ? p->text(nCol) : QStringLiteral("<no row>");
    }
    QString localFile(const char* pszName, const QByteArray& xData)
    {
        const QString s = qs(m_xDir.file(pszName));
        QFile f(s);
        // EXPECT and not ASSERT, because ASSERT works only in functions that return void. The file
        // is flushed and closed when f goes out of scope, so the caller gets the path of a
        // complete file.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xData);
        return s;
    }
    QString m_sItem;
};
} // namespace

TEST_F(AttachmentList, RowsShowSizesRatiosTypesAndTheCaseSensitiveDefaultNoteRule)
{
    // Of these two similar names only the first is left out of the rows below; the second, with
    // its capital N, is listed like an ordinary attachment.
    addFile(m_sItem, QStringLiteral("_~_~_notes.html"), "<p>note</p>");
    addFile(m_sItem, QStringLiteral("_~_~_Notes.txt"), "x");
    addFile(m_sItem, QStringLiteral("empty.bin"), QByteArray());
    addFile(m_sItem, QStringLiteral("k.dat"), QByteArray(1000, 'k'), QStringLiteral("kilo"));
    addFile(m_sItem, QStringLiteral("t.dat"), "abc");
    addFile(m_sItem, QStringLiteral("big.dat"), "12345");
    FakeQsf5 xFake(FakeQsf5::Fake);
    ASSERT_TRUE(xFake.ok());
    // The fake finds the packed size by the original size: 1000 bytes for k.dat, 3 for t.dat and 5
    // for big.dat. That is why the files have different lengths. It is set up before makeList(),
    // which loads the rows.
    xFake.setPacked(1000, 400);
    xFake.setPacked(3, 2);
    xFake.setPacked(5, 7);
    auto pList = makeList();
    EXPECT_EQ(names(*pList), (QStringList{"_~_~_Notes.txt", "empty.bin", "k.dat", "t.dat", "big.dat"}));
    // The ratio is the share saved: (1000 - 400) / 1000 gives 60%, (3 - 2) / 3 gives 33.3%. A file
    // that grew, 5 to 7 bytes, and an empty one, where the division has no meaning, show two
    // dashes.
    const struct
    {
        const char* pszName;
        const char* pszSize;
        const char* pszPacked;
        const char* pszRatio;
    } vRows[] = {
        {"empty.bin", "-", "-", "--"},
        {"k.dat", "1000 Bytes", "400 Bytes", "60%"},
        {"t.dat", "3 Bytes", "2 Bytes", "33.3%"},
        {"big.dat", "5 Bytes", "7 Bytes", "--"},
    };
    for (const auto& r : vRows) {
        const QString s = QString::fromLatin1(r.pszName);
        EXPECT_EQ(cell(*pList, s, QDbAttachmentList::ColSize), QString::fromLatin1(r.pszSize)) << r.pszName;
        EXPECT_EQ(cell(*pList, s, QDbAttachmentList::ColPacked), QString::fromLatin1(r.pszPacked))
            << r.pszName;
        EXPECT_EQ(cell(*pList, s, QDbAttachmentList::ColRatio), QString::fromLatin1(r.pszRatio)) << r.pszName;
    }
    QTreeWidgetItem* pEmpty = pList->itemOf(QStringLiteral("empty.bin"));
    // The cell shows a dash for an empty file, while the tooltip still gives the exact byte count.
    EXPECT_EQ(pEmpty->data(QDbAttachmentList::ColSize, Qt::ToolTipRole).toString(), QStringLiteral("0"));
    // 130 is Qt::AlignRight (2) plus Qt::AlignVCenter (128); 132 is Qt::AlignHCenter (4) plus
    // Qt::AlignVCenter.
    EXPECT_EQ(pEmpty->textAlignment(QDbAttachmentList::ColSize), 130);
    EXPECT_EQ(pEmpty->textAlignment(QDbAttachmentList::ColDate), 132);
    EXPECT_EQ(cell(*pList, QStringLiteral("k.dat"), QDbAttachmentList::ColComment), QStringLiteral("kilo"));
    EXPECT_FALSE(cell(*pList, QStringLiteral("k.dat"), QDbAttachmentList::ColType).isEmpty());
    // The row lacks the editable flag although the list was made modifiable.
    EXPECT_FALSE(pEmpty->flags() & Qt::ItemIsEditable);
    // Lookups by name or path, case-sensitive.
    EXPECT_EQ(pList->posOf(m_sItem + QStringLiteral("k.dat")), 2);
    EXPECT_EQ(pList->itemOf(QStringLiteral("K.dat")), nullptr);
    EXPECT_EQ(pList->pathOf(pEmpty), m_sItem + QStringLiteral("empty.bin"));

    // With true the note left out before is listed too: five rows become six.
    pList->reloadItems(true);
    EXPECT_EQ(pList->topLevelItemCount(), 6);
    EXPECT_TRUE(pList->itemOf(QStringLiteral("_~_~_notes.html")));
    // Without a path, or for a folder that is gone, the list stays empty.
    pList->m_sQsfPath = root() + QStringLiteral("gone/");
    pList->reloadItems(true);
    EXPECT_EQ(pList->topLevelItemCount(), 0);
}

TEST_F(AttachmentList, TooltipsShowBytesDatesAndEscapedCellTexts)
{
    // 1234 bytes give both forms of the size tooltip checked below: "1,234" when detailed, and
    // 1234 / 1024, about 1.2 KiB, when not. The comment holds markup and an ampersand to show the
    // escaping.
    addFile(m_sItem, QStringLiteral("m.txt"), QByteArray(1234, 'x'), QStringLiteral("<b>a</b> & c"));
    setModifyTime(m_sItem + QStringLiteral("m.txt"), 86400);
    auto pList = makeList();
    QTreeWidgetItem* p = pList->itemOf(QStringLiteral("m.txt"));
    ASSERT_TRUE(p);
    const QString sEscaped = QStringLiteral("<html><body>&lt;b&gt;a&lt;/b&gt; &amp; c</body></html>");
    for (const bool bDetailed : {true, false}) {
        // The option changes without a reload, so the same row must give the other tooltip as soon
        // as it is asked again.
        g_xOpt.m_bRelationAttachmentTooltipDetailed = bDetailed;
        // markup typed into a comment shows as typed, detailed or not
        EXPECT_EQ(p->data(QDbAttachmentList::ColComment, Qt::ToolTipRole).toString(), sEscaped) << bDetailed;
        EXPECT_EQ(p->data(QDbAttachmentList::ColSize, Qt::ToolTipRole).toString(),
                  bDetailed ? QStringLiteral("1,234") : QStringLiteral("<html><body>1.2 KiB</body></html>"));
        // Only checked not to be empty, so the test does not depend on how the date is written.
        EXPECT_EQ(p->data(QDbAttachmentList::ColDate, Qt::ToolTipRole).toString().isEmpty(), false)
            << bDetailed;
    }
    // an empty cell has no tooltip
    ASSERT_TRUE(pList->itemOf(QStringLiteral("m.txt")));
    addFile(m_sItem, QStringLiteral("n.txt"), "n");
    pList->reloadItems(false);
    EXPECT_FALSE(pList->itemOf(QStringLiteral("n.txt"))
                     ->data(QDbAttachmentList::ColComment, Qt::ToolTipRole)
                     .isValid());
    // The loop leaves the global option at false; it is set back by hand.
    g_xOpt.m_bRelationAttachmentTooltipDetailed = true;
}

TEST_F(AttachmentList, StatusTextAlternatingColoursAndSelectedItems)
{
    for (const char* psz : {"1.txt", "2.txt", "3.txt"})
        addFile(m_sItem, QString::fromLatin1(psz), "x");
    auto pList = makeList();
    QSignalSpy xStatus(pList.get(), &QDbAttachmentList::statusMsgChanged);
    pList->updateStatusMsg();
    // takeLast() also removes the entry, so each later check reads a message sent after this one.
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Attachments: 3"));
    // No updateStatusMsg() here: the change of selection must send the new text by itself.
    pList->topLevelItem(0)->setSelected(true);
    pList->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Attachments: 2 / 3"));
    QStringList v{QStringLiteral("kept")};
    // The selected paths are appended, so the entry already in the list stays first. The result
    // counts the added ones, 2, and not the length of 3.
    EXPECT_EQ(pList->getSelectedItems(v, true), 2);
    EXPECT_EQ(v, (QStringList{"kept", m_sItem + "1.txt", m_sItem + "3.txt"}));

    g_xOpt.m_xRelationAttachment.m_bAlternatingColors = true;
    pList->reloadItems(false);
    // The option alone is not enough: three rows stay plain, and the fourth, added below, turns
    // the colours on.
    EXPECT_FALSE(pList->alternatingRowColors()); // three rows
    addFile(m_sItem, QStringLiteral("4.txt"), "x");
    pList->reloadItems(false);
    EXPECT_TRUE(pList->alternatingRowColors());

    // Without a path the status is the bare word, with no count of 0.
    pList->m_sQsfPath.clear();
    pList->reloadItems(false);
    pList->updateStatusMsg();
    EXPECT_EQ(xStatus.takeLast().at(0).toString(), QStringLiteral("Attachments"));
}

TEST_F(AttachmentList, ShortcutsShowTheirTargetAndTrashedFilesTheirBadge)
{
    SquareIcons xIcons;
    // A badge of plain red can be recognised by a single pixel. It is put in place before the
    // lists are made, as their rows carry the icons.
    _CTempValueChange<QIcon> xBadge(&commonIcons().m_icoBadgeTrashed, QIcon([] {
        QPixmap x(16, 16);
        x.fill(Qt::red);
        return x;
    }()));
    // 2048 bytes, so that the shortcut's row can be told to show the size of its target, 2.0 KiB,
    // and not that of its own entry. Its date is compared with the target's too.
    const QString sLocal = localFile("target.bin", QByteArray(2048, 't'));
    ASSERT_GT(m_pDb->createFileShortcut(m_sItem + QStringLiteral("file.url"), sLocal, false), 0);
    ASSERT_GT(m_pDb->createShortcut(m_sItem + QStringLiteral("web.url"),
                                    QStringLiteral("https://example.org/a%20b")),
              0);
    // The hint comes before the target in brackets; file.url has no hint and shows the brackets
    // alone. The %20 in the address must stay encoded.
    ASSERT_TRUE(m_pDb->setHint(m_sItem + QStringLiteral("web.url"), QStringLiteral("site")));
    addFile(m_sItem, QStringLiteral("plain.dat"), "p");
    const QString sGone = addFile(m_sItem, QStringLiteral("gone.dat"), "g");
    ASSERT_TRUE(m_pDb->trashFile(sGone, true));

    auto pList = makeList();
    EXPECT_EQ(cell(*pList, QStringLiteral("file.url"), QDbAttachmentList::ColSize),
              QStringLiteral("2.0 KiB"));
    EXPECT_EQ(cell(*pList, QStringLiteral("file.url"), QDbAttachmentList::ColComment), "(" + sLocal + ")");
    EXPECT_EQ(cell(*pList, QStringLiteral("file.url"), QDbAttachmentList::ColRatio), QStringLiteral("--"));
    EXPECT_EQ(pList->itemOf(QStringLiteral("file.url"))
                  ->data(QDbAttachmentList::ColDate, Qt::UserRole)
                  .toDateTime(),
              QFileInfo(sLocal).lastModified());
    EXPECT_EQ(cell(*pList, QStringLiteral("web.url"), QDbAttachmentList::ColComment),
              QStringLiteral("site (https://example.org/a%20b)"));
    EXPECT_EQ(pList->topLevelItemCount(), 3); // the trashed file only in include-trashed mode

    // The first flag includes trashed files, which adds the fourth row; the second makes the list
    // unmodifiable.
    auto pTrash = makeList(true, false);
    ASSERT_EQ(pTrash->topLevelItemCount(), 4);
    QTreeWidgetItem* pTrashed = nullptr;
    for (int i = 0; i < pTrash->topLevelItemCount(); ++i) {
        // A trashed file is stored under its old name with ".~." and more after it, so the row is
        // found by the start of its name.
        if (pTrash->nameOf(pTrash->topLevelItem(i)).startsWith(QStringLiteral("gone.dat.~.")))
            pTrashed = pTrash->topLevelItem(i);
    }
    ASSERT_TRUE(pTrashed);
    const QImage xPlain = pTrash->itemOf(QStringLiteral("plain.dat"))->icon(0).pixmap(16, 16).toImage();
    const QImage xBadged = pTrashed->icon(0).pixmap(16, 16).toImage();
    EXPECT_NE(xPlain, xBadged);
    EXPECT_EQ(xBadged.pixelColor(15, 15), QColor(Qt::red)); // the badge sits bottom right
    // The opposite corner equals that of the plain icon, so the badge lies over a part of the icon
    // and does not replace it.
    EXPECT_EQ(xBadged.pixelColor(0, 0), xPlain.pixelColor(0, 0));
}

TEST_F(AttachmentList, StorageTimesAreSixtyFourBitAndZeroIsTheEpoch)
{
    // 4102444800 is above 2147483647, the largest signed 32-bit value, so a time cut to 32 bits
    // anywhere on the way would fail.
    setModifyTime(addFile(m_sItem, QStringLiteral("far.txt"), "f"), 4102444800LL); // 2100-01-01
    setModifyTime(addFile(m_sItem, QStringLiteral("zero.txt"), "z"), 0);
    auto pList = makeList();
    EXPECT_EQ(
        pList->itemOf(QStringLiteral("far.txt"))->data(QDbAttachmentList::ColDate, Qt::UserRole).toDateTime(),
        QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
    // A stored time of 0 is a real date, 1 January 1970 UTC, and not a missing one.
    EXPECT_EQ(pList->itemOf(QStringLiteral("zero.txt"))
                  ->data(QDbAttachmentList::ColDate, Qt::UserRole)
                  .toDateTime(),
              QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    pList->setSortingEnabled(true);
    pList->sortByColumn(QDbAttachmentList::ColDate, Qt::AscendingOrder);
    // By name the order would be the reverse, so this result can only come from the dates.
    EXPECT_EQ(names(*pList), (QStringList{"zero.txt", "far.txt"}));
}

TEST_F(AttachmentList, SortsNumbersByValueAndNamesByBytes)
{
    // Sizes 10, 9 and 100 sort differently as text (10, 100, 9) and as numbers (9, 10, 100).
    addFile(m_sItem, QStringLiteral("ax"), QByteArray(10, 'x'));
    addFile(m_sItem, QStringLiteral("Bx"), QByteArray(9, 'x'));
    addFile(m_sItem, QString::fromUtf8("\xc3\xa4x"), QByteArray(100, 'x'));
    auto pList = makeList();
    pList->setSortingEnabled(true);
    pList->sortByColumn(QDbAttachmentList::ColSize, Qt::AscendingOrder);
    EXPECT_EQ(names(*pList), (QStringList{"Bx", "ax", QString::fromUtf8("\xc3\xa4x")}));
    pList->sortByColumn(QDbAttachmentList::ColName, Qt::AscendingOrder);
    // Bytes decide: "B" is 0x42, "a" is 0x61 and the umlaut begins with 0xC3 in UTF-8. An order
    // that ignores case would put "ax" first.
    EXPECT_EQ(names(*pList), (QStringList{"Bx", "ax", QString::fromUtf8("\xc3\xa4x")}));
    // The two ascending orders are the same, so the descending one shows that sorting by name
    // really moves the rows.
    pList->sortByColumn(QDbAttachmentList::ColName, Qt::DescendingOrder);
    EXPECT_EQ(names(*pList), (QStringList{QString::fromUtf8("\xc3\xa4x"), "ax", "Bx"}));
}

TEST_F(AttachmentList, RenameChecksTheNameThenRenamesStorageRowAndRegister)
{
    addFile(m_sItem, QStringLiteral("doc.txt"), "d");
    addFile(m_sItem, QStringLiteral("other.txt"), "o");
    // A child item, not a file: its name is taken as well, as the last refused case shows.
    addItem(*m_pDb, m_sItem, QStringLiteral("sub"));
    // Registers a local copy as the peer of doc.txt; after the rename the same copy must lead to
    // the new path.
    m_pDb->m_xExternOpens.add(m_sItem + QStringLiteral("doc.txt"), qs(m_xDir.file("copy.txt")), false);
    auto pList = makeList();
    showWidget(*pList);
    QSignalSpy xRenamed(pList.get(), &QDbAttachmentList::attachmentRenamed);
    _CUiResponder::_CScope xUi;
    // Each case leaves doc.txt as it is, so the cases can run in a row on the same attachment.
    // Entering the unchanged name is no error and opens no box; "Other.TXT" is refused because
    // names differing only in letter case count as the same.
    const struct
    {
        const char* pszName;
        QStringList vLines; // of the warning; empty: none shown
    } vRefused[] = {
        {"doc.txt", {}},
        {"", {"Attachment file name can not be empty.", ""}},
        {"a/b",
         {"Invalid attachment name input.", "", "a/b", "",
          "The attachment file name does not accept the following characters:", "\\ / : * ? \" < > |"}},
        {"other.txt", {"The attachment file name already exists.", "", "other.txt"}},
        {"Other.TXT", {"The attachment file name already exists.", "", "Other.TXT"}},
        {"sub", {"The attachment file name already exists.", "", "sub"}},
    };
    for (const auto& c : vRefused) {
        const int nShown = _CUiResponder::shown().size();
        // An answer is queued only where a box is expected; one left over would be taken by a
        // later box and would show in unanswered() at the end.
        if (!c.vLines.isEmpty())
            _CUiResponder::push(_CAnswer::button(0x400));
        ASSERT_TRUE(
            renameInPlace(*pList, pList->itemOf(QStringLiteral("doc.txt")), QString::fromUtf8(c.pszName)));
        EXPECT_TRUE(pList->itemOf(QStringLiteral("doc.txt"))) << c.pszName;
        // The text is checked apart from the lookup, so that a refused name left standing in the
        // cell would be noticed.
        EXPECT_EQ(pList->itemOf(QStringLiteral("doc.txt"))->text(0), QStringLiteral("doc.txt")) << c.pszName;
        if (c.vLines.isEmpty()) {
            EXPECT_EQ(_CUiResponder::shown().size(), nShown) << c.pszName;
        } else {
            ASSERT_EQ(_CUiResponder::shown().size(), nShown + 1) << c.pszName;
            EXPECT_EQ(_CUiResponder::shown().last().sKind, QStringLiteral("Warning"));
            EXPECT_EQ(_CUiResponder::shown().last().vLines, c.vLines) << c.pszName;
        }
    }
    EXPECT_EQ(xRenamed.count(), 0);
    EXPECT_TRUE(m_pDb->isFile(m_sItem + QStringLiteral("doc.txt")));

    {
        // The name is valid and free here, so the failure comes from the storage alone. The fake
        // lives only in this block; the same rename succeeds right after it.
        FakeQsf5 xFake(FakeQsf5::Fake);
        xFake.failRenames(true);
        _CUiResponder::push(_CAnswer::button(0x400));
        ASSERT_TRUE(
            renameInPlace(*pList, pList->itemOf(QStringLiteral("doc.txt")), QStringLiteral("new.txt")));
        EXPECT_EQ(_CUiResponder::shown().last().vLines,
                  (QStringList{"Failed to rename the attachment file.", ""}));
        EXPECT_EQ(pList->itemOf(QStringLiteral("doc.txt"))->text(0), QStringLiteral("doc.txt"));
    }

    ASSERT_TRUE(renameInPlace(*pList, pList->itemOf(QStringLiteral("doc.txt")), QStringLiteral("new.txt")));
    ASSERT_EQ(xRenamed.count(), 1);
    // The signal carries the old full path first, then the new one.
    EXPECT_EQ(xRenamed.at(0).at(0).toString(), m_sItem + QStringLiteral("doc.txt"));
    EXPECT_EQ(xRenamed.at(0).at(1).toString(), m_sItem + QStringLiteral("new.txt"));
    EXPECT_TRUE(m_pDb->isFile(m_sItem + QStringLiteral("new.txt")));
    EXPECT_FALSE(pList->itemOf(QStringLiteral("doc.txt")));
    ASSERT_TRUE(pList->itemOf(QStringLiteral("new.txt")));
    EXPECT_EQ(pList->itemOf(QStringLiteral("new.txt"))->text(0), QStringLiteral("new.txt"));
    // The register followed the rename, so the open copy still belongs to the attachment.
    EXPECT_EQ(m_pDb->m_xExternOpens.peerOf(qs(m_xDir.file("copy.txt"))), m_sItem + QStringLiteral("new.txt"));

    // Another letter case only: the name the storage finds is the attachment's own, so it
    // is no name taken; the attachment is renamed.
    const int nShownBefore = _CUiResponder::shown().size();
    ASSERT_TRUE(renameInPlace(*pList, pList->itemOf(QStringLiteral("new.txt")), QStringLiteral("New.txt")));
    EXPECT_EQ(_CUiResponder::shown().size(), nShownBefore);
    ASSERT_EQ(xRenamed.count(), 2);
    EXPECT_EQ(xRenamed.at(1).at(1).toString(), m_sItem + QStringLiteral("New.txt"));
    // The storage finds the name in either letter case and returns it as it is now spelled.
    EXPECT_EQ(m_pDb->getName(m_sItem + QStringLiteral("new.txt")), QStringLiteral("New.txt"));
    ASSERT_TRUE(pList->itemOf(QStringLiteral("New.txt")));
    EXPECT_EQ(pList->itemOf(QStringLiteral("New.txt"))->text(0), QStringLiteral("New.txt"));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);

    // Another column never opens an editor; neither does an unmodifiable list.
    EXPECT_FALSE(pList->QTreeWidgetEx::goEditMode(pList->itemOf(QStringLiteral("new.txt")), 1));
    auto pFixed = makeList(false, false);
    EXPECT_FALSE(pFixed->goEditMode(QStringLiteral("new.txt")));
}

TEST_F(AttachmentList, TrashAndDeleteWithVetoEscAndTheQuestion)
{
    for (const char* psz : {"1.txt", "2.txt", "3.txt", "4.txt"})
        addFile(m_sItem, QString::fromLatin1(psz), "x");
    auto pList = makeList();
    QSignalSpy xAbout(pList.get(), &QDbAttachmentList::attachmentAboutToTrash);
    QSignalSpy xTrashed(pList.get(), &QDbAttachmentList::attachmentTrashed);
    // The slot sets bCancel through the reference, and the list reads it when the emit returns.
    // This works only with a direct call, as here, where sender and receiver share a thread.
    QObject::connect(pList.get(), &QDbAttachmentList::attachmentAboutToTrash,
                     [](const QString& s, bool& bCancel) {
                         if (s.endsWith(QLatin1String("2.txt")))
                             bCancel = true;
                     });
    g_xOpt.m_bAppPromptOnAttachmentsDeletion = false;
    {
        _CProgressHook::_CScope xHook(1000);
        // Both a full path and a bare name are taken. Of the three entries 1.txt is trashed, 2.txt
        // is vetoed and the empty one is skipped without a signal, hence two announcements and one
        // trashed.
        pList->trashAttachments(QStringList{m_sItem + "1.txt", "2.txt", QString()});
        EXPECT_EQ(_CProgressHook::stepsSeen(), 3); // every entry steps, the empty one too
    }
    EXPECT_EQ(xAbout.count(), 2);
    ASSERT_EQ(xTrashed.count(), 1);
    EXPECT_EQ(xTrashed.at(0).at(0).toString(), m_sItem + QStringLiteral("1.txt"));
    EXPECT_EQ(names(*pList), (QStringList{"2.txt", "3.txt", "4.txt"}));
    EXPECT_FALSE(m_pDb->isFile(m_sItem + QStringLiteral("1.txt")));

    {
        // Esc at the first step: the rest stays.
        _CProgressHook::_CScope xHook(1, true);
        // The entry under way is still finished: 3.txt goes, and 4.txt is never reached.
        pList->trashAttachments(QStringList{"3.txt", "4.txt"});
    }
    EXPECT_EQ(names(*pList), (QStringList{"2.txt", "4.txt"}));

    // With the question: No changes nothing; the names are listed below it.
    g_xOpt.m_bAppPromptOnAttachmentsDeletion = true;
    _CUiResponder::_CScope xUi;
    pList->itemOf(QStringLiteral("4.txt"))->setSelected(true);
    _CUiResponder::push(_CAnswer::button(0x10000));
    // Without an argument the selected rows are taken, here 4.txt alone.
    pList->trashAttachments();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines,
              (QStringList{"Trashing the selected attachments; Proceed?", "", "4.txt"}));
    EXPECT_TRUE(pList->itemOf(QStringLiteral("4.txt")));
    // Deleting for good always asks.
    _CUiResponder::push(_CAnswer::button(0x4000));
    // 4.txt is still selected, because the refused question above left the list as it was.
    pList->delAttachmentsPermanently();
    EXPECT_FALSE(pList->itemOf(QStringLiteral("4.txt")));
    std::vector<_CQsfEntryEx> v;
    // With true the trashed files are listed as well, which tells a file in the recycle bin from
    // one deleted for good.
    m_pDb->listFiles(m_sItem, v, true);
    ASSERT_EQ(v.size(), 3u); // 1.txt and 3.txt in the recycle bin, 2.txt; 4.txt is gone for good
    EXPECT_EQ(_CUiResponder::shown().at(1).vLines.first(),
              QStringLiteral("Permanently deleting the selected attachments; Are you sure?"));
}

TEST_F(AttachmentList, ReadOnlyDatabaseIsNeverChanged)
{
    // Added while the database can still be written; the list is made after the reopening, on the
    // read-only database.
    addFile(m_sItem, QStringLiteral("doc.txt"), "d");
    reopen(true);
    auto pList = makeList();
    showWidget(*pList);
    // With the question switched off, nothing but the read-only state can hold back the trashing.
    // The list itself is modifiable by makeList()'s default.
    g_xOpt.m_bAppPromptOnAttachmentsDeletion = false;
    QSignalSpy xAbout(pList.get(), &QDbAttachmentList::attachmentAboutToTrash);
    pList->trashAttachments(QStringList{"doc.txt"});
    pList->delAttachmentsPermanently(QStringList{"doc.txt"});
    // Not even the announcement is sent, so the calls give up before they start on an entry.
    EXPECT_EQ(xAbout.count(), 0);
    EXPECT_FALSE(renameInPlace(*pList, pList->itemOf(QStringLiteral("doc.txt")), QStringLiteral("x.txt")));
    EXPECT_TRUE(m_pDb->isFile(m_sItem + QStringLiteral("doc.txt")));
    EXPECT_EQ(pList->topLevelItemCount(), 1);
}

TEST_F(AttachmentList, DragOutCarriesAttachmentsAndHtmlOnly)
{
    addFile(m_sItem, QStringLiteral("doc.txt"), "d");
    addFile(m_sItem, QStringLiteral("pic.png"), "p");
    auto pList = makeList();
    pList->setDragDropEnabled(true);
    showWidget(*pList);
    pList->topLevelItem(0)->setSelected(true);
    pList->topLevelItem(1)->setSelected(true);
    const CapturedDrag x = dragOut(*pList, pList->topLevelItem(0));
    ASSERT_TRUE(x.bStarted);
    // The exact list matters: there are no file URLs and no plain text, so other programs can take
    // only the HTML.
    EXPECT_EQ(x.vFormats, (QStringList{"application/kvx-attachments", "text/html"}));
    // One full path per line, in row order, with no line break after the last.
    EXPECT_EQ(QString::fromUtf8(x.mData.value(_CDragStamp::attachmentsFormat())),
              m_sItem + "doc.txt\n" + m_sItem + "pic.png");
    EXPECT_TRUE(x.sHtml.startsWith(QStringLiteral("<div>")));
    EXPECT_FALSE(x.xPixmap.isNull());
    EXPECT_EQ(x.nActions, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);

    g_xOpt.m_bRelationAttachmentDragDrop = false;
    EXPECT_FALSE(dragOut(*pList, pList->topLevelItem(0)).bStarted);
    // Switched on again before the next check, so that the unmodifiable list refuses the drag for
    // its own reason and not because of the option.
    g_xOpt.m_bRelationAttachmentDragDrop = true;
    auto pFixed = makeList(false, false);
    pFixed->setDragDropEnabled(true);
    showWidget(*pFixed);
    EXPECT_FALSE(dragOut(*pFixed, pFixed->topLevelItem(0)).bStarted);
}

TEST_F(AttachmentList, DropsFollowTheModifierRuleAndTakeRegularFilesAndImageDataOnly)
{
    addFile(m_sItem, QStringLiteral("doc.txt"), "d");
    auto pList = makeList();
    pList->setDragDropEnabled(true);
    showWidget(*pList);
    const QString s1 = localFile("one.txt", "1"), s2 = localFile("two.txt", "2");
    const QString sFifo = qs(m_xDir.file("fifo"));
    // A FIFO exists on disk but is not a regular file, and opening one to read can block until
    // something writes to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(sFifo).constData(), 0600), 0);
    const QString sImg = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
    QSignalSpy xAdd(pList.get(), &QDbAttachmentList::addAttachments);
    QSignalSpy xLinks(pList.get(), &QDbAttachmentList::addShortcuts);
    QSignalSpy xImages(pList.get(), &QDbAttachmentList::keepImageDataAsAttachment);
    const QPoint pt = centreOf(*pList, pList->topLevelItem(0));

    QMimeData xFiles;
    // The FIFO stands between the two files, so the check shows that it alone is dropped and that
    // the order of the others is kept.
    xFiles.setUrls({QUrl::fromLocalFile(s1), QUrl::fromLocalFile(sFifo), QUrl::fromLocalFile(s2)});
    // Both link and copy are offered; with no key held the drop becomes a copy.
    DropResult r = dragOver(*pList, xFiles, pt, Qt::NoModifier, true, Qt::LinkAction | Qt::CopyAction);
    EXPECT_TRUE(r.bDropAccepted);
    EXPECT_EQ(r.nDropAction, Qt::CopyAction);
    ASSERT_EQ(xAdd.count(), 1);
    EXPECT_EQ(xAdd.at(0).at(0).toString(), m_sItem);
    EXPECT_EQ(xAdd.at(0).at(1).toStringList(), (QStringList{s1, s2})); // the FIFO is no file to attach

    // Alt turns the same files into shortcuts: addShortcuts is sent instead of addAttachments.
    r = dragOver(*pList, xFiles, pt, Qt::AltModifier);
    EXPECT_EQ(r.nMoveAction, Qt::LinkAction);
    EXPECT_EQ(r.nDropAction, Qt::LinkAction);
    EXPECT_EQ(xLinks.count(), 1);

    r = dragOver(*pList, xFiles, pt, Qt::ShiftModifier);
    EXPECT_FALSE(r.bMoveAccepted);
    EXPECT_FALSE(r.bDropAccepted);
    // Still one copy and one link from before: Shift is refused during the move already, and
    // nothing is sent.
    EXPECT_EQ(xAdd.count() + xLinks.count(), 2);

    QMimeData xFolder;
    // The test directory itself: with only a folder in the data nothing is left to attach, so the
    // whole drop is refused.
    xFolder.setUrls({QUrl::fromLocalFile(qs(m_xDir.file("")))});
    r = dragOver(*pList, xFolder, pt, Qt::NoModifier);
    EXPECT_FALSE(r.bDropAccepted);
    EXPECT_EQ(xAdd.count(), 1);

    QMimeData xMixed;
    // One drop feeds two signals: the local file goes to addAttachments, and the image data is
    // handed on unchanged as its URL text.
    xMixed.setUrls({QUrl::fromLocalFile(s1), QUrl(sImg)});
    dragOver(*pList, xMixed, pt, Qt::NoModifier);
    EXPECT_EQ(xAdd.count(), 2);
    ASSERT_EQ(xImages.count(), 1);
    EXPECT_EQ(xImages.at(0).at(0).toStringList(), QStringList{sImg});

    // Attachments dragged from a list are refused on entry.
    QMimeData xOwn;
    // The data holds a regular file that would be accepted without the stamp, so the refusal comes
    // from the attachments format alone.
    xOwn.setUrls({QUrl::fromLocalFile(s1)});
    xOwn.setData(_CDragStamp::attachmentsFormat(), "x");
    r = dragOver(*pList, xOwn, pt, Qt::NoModifier, false);
    EXPECT_FALSE(r.bEnterAccepted);
    EXPECT_FALSE(r.bMoveAccepted);
}
