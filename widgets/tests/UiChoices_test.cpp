// The choosers, prompts, menus, drags and beep of the common seam, answered by the responder.
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"

#include <QAction>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Answers are queued up front and consumed in order, one per dialog call, so the pushes must stay
// in the same order as the calls below. Adding or moving a call without its push shifts every
// later answer.
TEST(UiChoices, ChoosersAndPromptsTakeScriptedAnswers)
{
    const _CUiResponder::_CScope xResponder;
    _CUiResponder::push(
        _CUiResponder::_CAnswer::files({QStringLiteral("/a/b.txt"), QStringLiteral("/a/c.txt")}));
    // An empty file list stands for no choice: the folder chooser returns an empty string for it.
    _CUiResponder::push(_CUiResponder::_CAnswer::files({}));
    _CUiResponder::push(_CUiResponder::_CAnswer::text(QStringLiteral("typed")));
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    _CUiResponder::push(_CUiResponder::_CAnswer::text(QStringLiteral("12")));
    _CUiResponder::push(_CUiResponder::_CAnswer::text(QStringLiteral("99")));
    _CUiResponder::push(_CUiResponder::_CAnswer::text(QStringLiteral("zeta")));

    EXPECT_EQ(_CUiChoices::getOpenFileNames(nullptr, QStringLiteral("Pick"), QStringLiteral("/a"),
                                            QStringLiteral("*.txt")),
              QStringList({QStringLiteral("/a/b.txt"), QStringLiteral("/a/c.txt")}));
    EXPECT_TRUE(_CUiChoices::getExistingDirectory(nullptr, QStringLiteral("Folder")).isEmpty());
    bool bOk = false;
    EXPECT_EQ(_CUiChoices::getText(nullptr, QStringLiteral("T"), QStringLiteral("Name:"), QLineEdit::Normal,
                                   QStringLiteral("old"), &bOk),
              QStringLiteral("typed"));
    EXPECT_TRUE(bOk);
    // bOk is still true from the previous call, so the false checked afterwards proves that a
    // cancel writes the flag. The preset text "old" is not returned either.
    EXPECT_TRUE(_CUiChoices::getText(nullptr, QStringLiteral("T"), QStringLiteral("Name:"), QLineEdit::Normal,
                                     QStringLiteral("old"), &bOk)
                    .isEmpty());
    EXPECT_FALSE(bOk);
    EXPECT_EQ(_CUiChoices::getInt(nullptr, QStringLiteral("N"), QStringLiteral("n"), 5, 0, 50, 1, &bOk), 12);
    EXPECT_TRUE(bOk);
    // The scripted 99 lies above the maximum of 50, so the call falls back to the start value 5
    // rather than clamping to 50.
    EXPECT_EQ(_CUiChoices::getInt(nullptr, QStringLiteral("N"), QStringLiteral("n"), 5, 0, 50, 1, &bOk), 5);
    EXPECT_FALSE(bOk); // out of range: refused
    _CUiChoices::getItem(nullptr, QStringLiteral("I"), QStringLiteral("i"),
                         {QStringLiteral("alpha"), QStringLiteral("beta")}, 0, false, &bOk);
    EXPECT_FALSE(bOk); // not an item of a fixed list

    const QList<_CUiResponder::_CShown>& v = _CUiResponder::shown();
    // Seven calls give seven records: cancelled and refused prompts are recorded as well as
    // accepted ones.
    ASSERT_EQ(v.size(), 7);
    EXPECT_EQ(v.at(0).sClass, QStringLiteral("QFileDialog"));
    // For a file chooser the lines hold the start folder and the filter; the title "Pick" is not
    // among them.
    EXPECT_EQ(v.at(0).vLines, QStringList({QStringLiteral("/a"), QStringLiteral("*.txt")}));
    EXPECT_EQ(v.at(2).sClass, QStringLiteral("QInputDialog"));
    EXPECT_EQ(v.at(2).vLines, QStringList({QStringLiteral("Name:"), QStringLiteral("old")}));
    // Without an answer left: cancelled and counted, never a real dialog.
    EXPECT_TRUE(_CUiChoices::getSaveFileName(nullptr, QStringLiteral("Save")).isEmpty());
    EXPECT_EQ(_CUiResponder::unanswered(), 1);
}

TEST(UiChoices, MenuRecordsEntriesAndTriggersThePick)
{
    // The record has to start empty here, because index 0 is read below as this test's first menu.
    const _CUiResponder::_CScope xResponder;
    QMenu xMenu(QStringLiteral("Edit"));
    QAction* pCut = xMenu.addAction(QStringLiteral("Cu&t"));
    xMenu.addSeparator();
    QAction* pOff = xMenu.addAction(QStringLiteral("Off"));
    pOff->setEnabled(false);
    QMenu* pSub = xMenu.addMenu(QStringLiteral("More"));
    QAction* pDeep = pSub->addAction(QStringLiteral("Deep"));
    // The data gives the entry a second key, so it can be picked by "deep-id" instead of its text.
    pDeep->setData(QStringLiteral("deep-id"));
    QSignalSpy xCut(pCut, &QAction::triggered);

    // The pick matches without the mnemonic marker: "Cut" finds "Cu&t", while the record keeps the
    // text with its ampersand.
    _CUiResponder::push(_CUiResponder::_CAnswer::pick(QStringLiteral("Cut")));
    EXPECT_EQ(_CUiChoices::execMenu(&xMenu, QPoint()), pCut);
    EXPECT_EQ(xCut.count(), 1);
    _CUiResponder::push(_CUiResponder::_CAnswer::pick(QStringLiteral("Off")));
    EXPECT_EQ(_CUiChoices::execMenu(&xMenu, QPoint()), nullptr); // disabled entries cannot be picked
    _CUiResponder::push(_CUiResponder::_CAnswer::pick(QStringLiteral("deep-id")));
    EXPECT_EQ(_CUiChoices::execMenu(&xMenu, QPoint()), pDeep);

    const _CUiResponder::_CShown& x = _CUiResponder::shown().at(0);
    EXPECT_EQ(x.sClass, QStringLiteral("QMenu"));
    // The separator leaves no line, and the submenu appears only through its child, written as a
    // path. vEnabled runs parallel to these lines, so its false belongs to "Off".
    EXPECT_EQ(x.vLines,
              QStringList({QStringLiteral("Cu&t"), QStringLiteral("Off"), QStringLiteral("More/Deep")}));
    EXPECT_EQ(x.vEnabled, QList<bool>({true, false, true}));
    EXPECT_EQ(x.sPicked, QStringLiteral("Cu&t"));
}

TEST(UiChoices, DragGoesToTheHandlerAndBeepsAreCounted)
{
    QObject xSource;
    QString sSeen;
    Qt::DropActions xSeen;
    // The handler captures locals by reference, so it must be removed before this test returns.
    // Its return value becomes the result of execDrag.
    _CUiChoices::setDragHandler([&](QDrag* pDrag, Qt::DropActions x, Qt::DropAction) {
        sSeen = pDrag->mimeData()->text();
        xSeen = x;
        return Qt::MoveAction;
    });
    // The drag is a child of xSource and takes ownership of the mime data set on it, so neither is
    // deleted here.
    auto* pDrag = new QDrag(&xSource);
    auto* pData = new QMimeData;
    pData->setText(QStringLiteral("payload"));
    pDrag->setMimeData(pData);
    EXPECT_EQ(_CUiChoices::execDrag(pDrag, Qt::CopyAction | Qt::MoveAction), Qt::MoveAction);
    EXPECT_EQ(sSeen, QStringLiteral("payload"));
    EXPECT_EQ(xSeen, Qt::CopyAction | Qt::MoveAction);
    _CUiChoices::setDragHandler(nullptr);

    const _CUiResponder::_CScope xResponder;
    // The count is shared static state, so it is zeroed first to make the exact total of 2
    // independent of earlier beeps.
    _CUiChoices::resetBeepCount();
    _CUiChoices::beep();
    _CUiChoices::beep();
    EXPECT_EQ(_CUiChoices::beepCount(), 2);
}
