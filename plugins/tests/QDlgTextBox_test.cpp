// The text box dialog, driven for real offscreen: the tag cache, its buttons, find and
// replace, copy and cut, font size, word wrap, syntax, Esc, Control+Enter, chat input and
// script buttons.
#include "ScriptFixture.h"

#include "dialogs/TextBoxHook.h"
#include "plugins/QDlgTextBox.h"
#include "plugins/QPlainTextEdit2.h"
#include "settings/AppSettings.h"
#include "widgets/QCheckBoxEx.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"

#include <QApplication>
#include <QClipboard>
#include <QJSEngine>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSyntaxHighlighter>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

using Answer = _CUiResponder::_CAnswer;

namespace {

// A box made on the heap without the cache, deleted at the end of the test.
std::unique_ptr<QDlgTextBox> makeBox(bool bReadonly, const QString& sText = QString(), bool bRich = false)
{
    // The constructor takes bRich before bReadonly, the reverse of the order here. With no parent,
    // the unique_ptr is the only owner.
    auto p = std::make_unique<QDlgTextBox>(nullptr, bRich, bReadonly);
    p->setPlainText(sText);
    return p;
}

QPlainTextEdit* editorOf(QDlgTextBox& x)
{
    return x.m_pPlainEdit;
}

// Selects the characters from nFrom up to but not including nTo: 4 and 7 select "Two" in "one Two
// one two". textCursor() returns a copy, so the selection takes effect only once it is set back.
void selectRange(QPlainTextEdit* p, int nFrom, int nTo)
{
    QTextCursor c = p->textCursor();
    c.setPosition(nFrom);
    c.setPosition(nTo, QTextCursor::KeepAnchor);
    p->setTextCursor(c);
}

// Finds a widget at any depth by its object name, so these tests depend on the names the dialog
// gives its widgets. The result is null when the name is missing or belongs to another type.
template <typename T> T* child(QObject& x, const char* pszName)
{
    return x.findChild<T*>(QLatin1String(pszName));
}

} // namespace

TEST(TextBox, CacheByTag)
{
    // The last argument decides what happens to an unknown tag: true makes a box, false returns
    // null, as with "none" below.
    QDlgTextBox* p1 =
        QDlgTextBox::getTextBox(nullptr, QStringLiteral("t"), false, false, QString(), QString(), true);
    ASSERT_TRUE(p1);
    EXPECT_EQ(QDlgTextBox::getTextBox(nullptr, QStringLiteral("t"), true, true, QString(), QString(), true),
              p1);
    EXPECT_FALSE(p1->m_pRichEdit); // the cached box keeps its own kind
    EXPECT_EQ(
        QDlgTextBox::getTextBox(nullptr, QStringLiteral("none"), false, false, QString(), QString(), false),
        nullptr);
    // p1 would dangle once the box is deleted, while a QPointer turns null and can still be
    // checked.
    QPointer<QDlgTextBox> pGone = p1;
    p1->show();
    p1->reject(); // not modified: closes at once
    EXPECT_FALSE(QDlgTextBox::s_mDlgCache.contains(QStringLiteral("t")));
    // No event loop runs in this test, so pending deferred deletes have to be delivered by hand.
    // The tag has already left the cache before this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pGone.isNull()) << "a finished cached box is deleted";
    QDlgTextBox* p2 =
        QDlgTextBox::getTextBox(nullptr, QStringLiteral("t"), false, false, QString(), QString(), true);
    // Not compared with p1, because the new box may be given the address of the deleted one.
    EXPECT_NE(p2, nullptr);

    // An empty tag never finds an existing box: each call makes one under a new tag made of
    // digits, which tagOf looks up from the box.
    QDlgTextBox* pA = QDlgTextBox::getTextBox(nullptr, QString(), false, true, QString(), QString(), true);
    QDlgTextBox* pB = QDlgTextBox::getTextBox(nullptr, QString(), false, true, QString(), QString(), true);
    EXPECT_NE(pA, pB);
    const QString sTag = QDlgTextBox::tagOf(pA);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(sTag).hasMatch()) << sTag.toStdString();
    EXPECT_NE(sTag, QDlgTextBox::tagOf(pB));
    // keys() returns a separate list, so destroying boxes may change the cache while the loop
    // runs.
    for (const QString& s : QDlgTextBox::s_mDlgCache.keys())
        QDlgTextBox::destroyTextBox(s);
    QDlgTextBox::destroyTextBox(QString());
    QApplication::processEvents();
    EXPECT_TRUE(QDlgTextBox::s_mDlgCache.isEmpty());
}

TEST(TextBox, ButtonsPerCaption)
{
    // Captions are trimmed, and a blank one counts as not given. Cancel then falls back to "Close"
    // or "Cancel", and OK to "OK" in an editable box, while a read-only box gets no OK button at
    // all.
    const struct
    {
        bool bReadonly;
        const char* pszOk;
        const char* pszCancel;
        const char* pszShownOk; // null: no OK button
        const char* pszShownCancel;
    } vCases[] = {
        {true, "", "", nullptr, "Close"},        {true, "  ", "Done", nullptr, "Done"},
        {true, " Go ", "", "Go", "Close"},       {false, "", "", "OK", "Cancel"},
        {false, "Save", "Drop", "Save", "Drop"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(testing::Message() << c.bReadonly << " '" << c.pszOk << "' '" << c.pszCancel << "'");
        QDlgTextBox x(nullptr, false, c.bReadonly, QLatin1String(c.pszOk), QLatin1String(c.pszCancel));
        auto* pOk = child<QPushButton>(x, "OK");
        // The object name depends on the mode and not on the caption: the button that reads "Done"
        // is still named "Close".
        auto* pCancel = child<QPushButton>(x, c.bReadonly ? "Close" : "Cancel");
        ASSERT_TRUE(pCancel);
        EXPECT_EQ(pCancel->text().toStdString(), c.pszShownCancel);
        EXPECT_EQ(pOk != nullptr, c.pszShownOk != nullptr);
        if (pOk && c.pszShownOk)
            EXPECT_EQ(pOk->text().toStdString(), c.pszShownOk);
        // The replace controls only where the text can change.
        EXPECT_EQ(child<QLineEdit>(x, "ReplaceWith")->isVisibleTo(&x), !c.bReadonly);
        // The dialog is never shown, so isVisible() would be false for each child. isVisibleTo()
        // tells whether the child would appear along with the dialog.
        EXPECT_TRUE(child<QLineEdit>(x, "FindWhat")->isVisibleTo(&x));
    }
}

TEST(TextBox, FindAndReplace)
{
    // "Two" starts at 4 and "two" at 12; the positions below refer to these.
    auto p = makeBox(false, QStringLiteral("one Two one two"));
    p->show();
    auto* pFind = child<QLineEdit>(*p, "FindWhat");
    auto* pReplace = child<QLineEdit>(*p, "ReplaceWith");
    auto* pCase = child<QCheckBox>(*p, "MatchCase");
    // A new box starts with the find text last used, which another test may have left, so the
    // field is cleared first.
    pFind->setText(QString());
    EXPECT_FALSE(child<QPushButton>(*p, "NextMatch")->isEnabled());
    // Incremental search from the top.
    pFind->setText(QStringLiteral("two"));
    EXPECT_TRUE(child<QPushButton>(*p, "NextMatch")->isEnabled());
    EXPECT_EQ(QDlgTextBox::s_sLastFindStr, "two");
    EXPECT_EQ(editorOf(*p)->textCursor().selectionStart(), 4);
    QTest::mouseClick(child<QPushButton>(*p, "NextMatch"), Qt::LeftButton);
    EXPECT_EQ(editorOf(*p)->textCursor().selectionStart(), 12);
    // There is no match after 12. The find field gets a style sheet to mark the failed search, and
    // the next search that succeeds clears it.
    QTest::mouseClick(child<QPushButton>(*p, "NextMatch"), Qt::LeftButton); // no wrap-around
    EXPECT_FALSE(pFind->styleSheet().isEmpty());
    QTest::mouseClick(child<QPushButton>(*p, "PrevMatch"), Qt::LeftButton);
    EXPECT_EQ(editorOf(*p)->textCursor().selectionStart(), 4);
    EXPECT_TRUE(pFind->styleSheet().isEmpty());
    // Replace: the selection "Two" matches "two" only without the case box.
    pReplace->setText(QStringLiteral("2"));
    pCase->setChecked(true);
    QTest::mouseClick(child<QPushButton>(*p, "Replace"), Qt::LeftButton);
    EXPECT_EQ(p->getPlainText(), "one Two one two");
    // Selects "Two" again, so that the second try does not depend on where the first click left
    // the cursor.
    selectRange(editorOf(*p), 4, 7);
    pCase->setChecked(false);
    QTest::mouseClick(child<QPushButton>(*p, "Replace"), Qt::LeftButton);
    EXPECT_EQ(p->getPlainText(), "one 2 one two");
    // Replace all with a replacement holding the find text ends, as one undo step.
    pFind->setText(QStringLiteral("one"));
    pReplace->setText(QStringLiteral("one one"));
    QTest::mouseClick(child<QPushButton>(*p, "ReplaceAll"), Qt::LeftButton);
    EXPECT_EQ(p->getPlainText(), "one one 2 one one two");
    // Both replacements go back with one undo(), and the earlier change from "Two" to "2" stays.
    editorOf(*p)->undo();
    EXPECT_EQ(p->getPlainText(), "one 2 one two");
    // New boxes start with the last find text.
    auto q = makeBox(true);
    EXPECT_EQ(child<QLineEdit>(*q, "FindWhat")->text(), "one");
}

TEST(TextBox, CopyAndCutRouting)
{
    // Gives the clipboard known content, so the first copy has to change it to pass.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    auto p = makeBox(true, QStringLiteral("whole text"));
    p->show();
    p->activateWindow();
    editorOf(*p)->setFocus();
    QTest::keyClick(editorOf(*p), Qt::Key_C, Qt::ControlModifier); // nothing selected: all
    EXPECT_EQ(QApplication::clipboard()->text(), "whole text");
    selectRange(editorOf(*p), 0, 5);
    QTest::mouseClick(child<QPushButton>(*p, "Copy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "whole");
    QTest::keyClick(editorOf(*p), Qt::Key_X, Qt::ControlModifier); // read-only: no cut
    EXPECT_EQ(p->getPlainText(), "whole text");
    auto e = makeBox(true);
    e->show();
    QTest::keyClick(editorOf(*e), Qt::Key_C, Qt::ControlModifier); // empty: clipboard kept
    EXPECT_EQ(QApplication::clipboard()->text(), "whole");

    auto w = makeBox(false, QStringLiteral("cut me"));
    w->show();
    w->activateWindow();
    // A widget has the keyboard focus only while its window is active, so the test stops here if
    // that fails instead of checking copies with the focus unsettled.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->enableChatInput(true, QJSValue());
    w->m_pChatInput->setPlainText(QStringLiteral("chat line"));
    w->m_pChatInput->setFocus();
    QTest::keyClick(w->m_pChatInput, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "chat line");
    selectRange(w->m_pChatInput, 0, 5);
    QTest::keyClick(w->m_pChatInput, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "chat ");
    EXPECT_EQ(w->m_pChatInput->toPlainText(), "line");
    EXPECT_EQ(w->getPlainText(), "cut me");

    // The context menu of the plain editor copies through the dialog too.
    _CUiResponder::_CScope xResponder;
    // The pick is queued first because the menu opens and closes within the invoked call.
    _CUiResponder::push(Answer::pick(QStringLiteral("edit-copy")));
    // The focus was in the chat input. With it back in the editor and nothing selected there, the
    // copy takes the editor's whole text, not "line".
    editorOf(*w)->setFocus();
    QMetaObject::invokeMethod(w.get(), "onContextMenuRequested", Q_ARG(QPoint, QPoint(1, 1)));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown()[0].sClass, "QMenu");
    EXPECT_TRUE(
        _CUiResponder::shown()[0].vLines.join(QLatin1Char('|')).contains(QStringLiteral("Find in text")));
    EXPECT_EQ(QApplication::clipboard()->text(), "cut me");
}

TEST(TextBox, FontSizeWordWrapAndSyntax)
{
    g_xOpt.m_dDlgTextBoxFontSize = 12;
    auto p = makeBox(false, QStringLiteral("a { color: red; }"));
    auto* pCombo = child<QComboBoxFontSize>(*p, "FontSize");
    EXPECT_EQ(pCombo->currentText(), "12");
    // "Default" is stored as size 0 and clears the style sheet, so the editor goes back to the
    // font it inherits.
    pCombo->setCurrentIndex(0); // "Default"
    EXPECT_EQ(pCombo->currentText(), "Default");
    EXPECT_TRUE(editorOf(*p)->styleSheet().isEmpty());
    EXPECT_EQ(g_xOpt.m_dDlgTextBoxFontSize, 0);
    // With the chat input on, the next size change can be checked on both editors.
    p->enableChatInput(true, QJSValue());
    QMetaObject::invokeMethod(p.get(), "onFontSizeChanged", Q_ARG(double, 13.5));
    EXPECT_EQ(editorOf(*p)->styleSheet(), "QPlainTextEdit{font-size: 13.5pt;}");
    EXPECT_EQ(p->m_pChatInput->styleSheet(), "QPlainTextEdit{font-size: 13.5pt;}");
    EXPECT_EQ(g_xOpt.m_dDlgTextBoxFontSize, 13.5);
    // The option is global and would give later boxes a size of 13.5.
    g_xOpt.m_dDlgTextBoxFontSize = 0;

    editorOf(*p)->setFocus();
    // The check box and the wrap mode follow each other: the call ticks the box, and unticking the
    // box below turns wrapping off.
    p->setWordwrap(true);
    EXPECT_TRUE(child<QCheckBox>(*p, "WordWrap")->isChecked());
    EXPECT_EQ(editorOf(*p)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    child<QCheckBox>(*p, "WordWrap")->setChecked(false);
    EXPECT_EQ(editorOf(*p)->lineWrapMode(), QPlainTextEdit::NoWrap);

    p->setSyntaxExt(QStringLiteral("css"));
    const QSyntaxHighlighter* pFirst = editorOf(*p)->document()->findChild<QSyntaxHighlighter*>();
    // Without a highlighter here, the comparison below would pass with null on both sides.
    ASSERT_TRUE(pFirst);
    // The extension is compared without regard to case, so the same highlighter stays instead of
    // being made anew.
    p->setSyntaxExt(QStringLiteral("CSS"));
    EXPECT_EQ(editorOf(*p)->document()->findChild<QSyntaxHighlighter*>(), pFirst);
    p->setSyntaxExt(QString());
    EXPECT_EQ(editorOf(*p)->document()->findChild<QSyntaxHighlighter*>(), nullptr);

    p->enableFontSize(false);
    EXPECT_FALSE(pCombo->isVisibleTo(p.get()));
    p->enableFindReplace(false);
    EXPECT_FALSE(child<QLineEdit>(*p, "FindWhat")->isVisibleTo(p.get()));
    EXPECT_TRUE(child<QPushButton>(*p, "Copy")->isVisibleTo(p.get()));
}

TEST(TextBox, ClosingEscAndControlEnter)
{
    _CUiResponder::_CScope xResponder;
    // Read-only: a canReject receiver decides; Esc is swallowed while the flag is set.
    auto p = makeBox(true, QStringLiteral("x"));
    bool bAllow = false;
    // The receiver answers through the reference. A lambda connected without a context object runs
    // within the emit, so bOK is set before the dialog reads it.
    QObject::connect(p.get(), &QDlgTextBox::canReject, [&bAllow](bool& bOK) { bOK = bAllow; });
    p->show();
    p->reject();
    EXPECT_TRUE(p->isVisible());
    bAllow = true;
    // bAllow is already true, so only this flag can keep the box open on Esc. The Close button
    // works in spite of it.
    p->m_bEscDisabled = true;
    QTest::keyClick(p.get(), Qt::Key_Escape);
    EXPECT_TRUE(p->isVisible());
    QTest::mouseClick(child<QPushButton>(*p, "Close"), Qt::LeftButton);
    EXPECT_FALSE(p->isVisible());

    // Editable with changes: closes only after a Yes.
    auto e = makeBox(false);
    e->show();
    // Typing marks the document as modified, which makes reject() ask first. Each question uses up
    // one queued answer.
    QTest::keyClicks(editorOf(*e), QStringLiteral("typed"));
    _CUiResponder::push(Answer::button(QMsgBox::BtnNo));
    e->reject();
    EXPECT_TRUE(e->isVisible());
    _CUiResponder::push(Answer::button(QMsgBox::BtnYes));
    e->reject();
    EXPECT_FALSE(e->isVisible());
    // Counted since the start of the test, so this also shows that the read-only box closed
    // without a question.
    EXPECT_EQ(_CUiResponder::shown().size(), 2);

    // Control+Enter: consumed, and a signal only with the chat input shown.
    auto c = makeBox(false);
    QSignalSpy xSpy(c.get(), &QDlgTextBox::triggerChatMsg);
    c->show();
    QTest::keyClick(editorOf(*c), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(xSpy.count(), 0);
    // The key press must not leave a line break in the text either.
    EXPECT_EQ(c->getPlainText(), "");
    c->enableChatInput(true, QJSValue());
    EXPECT_TRUE(c->m_pChatInput->placeholderText().contains(QStringLiteral("Ctrl+Enter")));
    // Key_Enter with the keypad modifier is the key on the number pad, Key_Return the main one.
    // Each has to send once, which makes two.
    QTest::keyClick(c->m_pChatInput, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::keyClick(c->m_pChatInput, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(xSpy.count(), 2);
    // Nothing was typed here, so an empty message is signalled too, and neither key press left a
    // line break.
    EXPECT_TRUE(c->m_pChatInput->toPlainText().isEmpty());
    c->enableChatInput(false, QJSValue());
    QTest::keyClick(editorOf(*c), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(xSpy.count(), 2);
}

TEST(TextBox, ScriptCallbacksEndWithTheirEngine)
{
    auto p = makeBox(false);
    p->show();
    // Declared outside the block, so the button can still be clicked after the engine is
    // destroyed.
    QPushButtonEx* pBtn = nullptr;
    {
        auto pEngine = std::make_unique<QJSEngine>();
        pEngine->evaluate(
            QStringLiteral("var n = 0, m = 0; function inc() { ++n; } function chat() { ++m; }"));
        // The text is split at the bar and both parts are trimmed: "Go" becomes the caption and
        // "Run it" the tooltip. The last argument makes it the default button.
        pBtn = p->addButton(QStringLiteral(" Go | Run it "), pEngine->globalObject().property("inc"), true);
        p->addButton(QStringLiteral("Plain"), QJSValue(5), false)->click(); // not callable: nothing
        p->enableChatInput(true, pEngine->globalObject().property("chat"));
        p->enableChatInput(true, pEngine->globalObject().property("inc")); // the first callback stays
        EXPECT_EQ(pBtn->text(), "Go");
        EXPECT_EQ(pBtn->toolTip(), "Run it");
        EXPECT_TRUE(pBtn->isDefault());
        EXPECT_FALSE(pBtn->autoDefault());
        pBtn->click();
        pBtn->click();
        QTest::keyClick(p->m_pChatInput, Qt::Key_Return, Qt::ControlModifier);
        // Two clicks raise n to 2 and one chat message raises m to 1. Had the second callback
        // replaced the first, this would read "3,0".
        EXPECT_EQ(pEngine->evaluate(QStringLiteral("[n, m].join()")).toString(), "2,1");
        EXPECT_TRUE(p->isVisible()); // buttons leave the box open
    }
    // The engine is gone: buttons and chat do nothing.
    pBtn->click();
    QTest::keyClick(p->m_pChatInput, Qt::Key_Return, Qt::ControlModifier);
    // The counters went with the engine, so there is nothing left to compare. Getting here without
    // a crash is the check.
    SUCCEED();
}

TEST(TextBox, InstalledAsTheDialogsTextEditor)
{
    QDlgTextBox::installAsDialogsTextBox();
    ASSERT_TRUE(_CTextBoxHook::isInstalled());
    _CUiResponder::_CScope xResponder;
    // Stands in for the user: fills the field named "Text" and accepts the dialog.
    _CUiResponder::push(Answer::accept({{QStringLiteral("Text"), QStringLiteral("b{}")}}));
    _CTextBoxHook::_CRequest xRequest;
    xRequest.sTitle = QStringLiteral("Style");
    xRequest.sSyntaxExt = QStringLiteral("css");
    // Passed in as the start text and overwritten only on accept: after the cancel below it still
    // holds "b{}" from the first call.
    QString sText = QStringLiteral("a{}");
    EXPECT_TRUE(_CTextBoxHook::edit(xRequest, sText));
    EXPECT_EQ(sText, "b{}");
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown()[0].sClass, "QDlgTextBox");
    _CUiResponder::push(Answer::cancel());
    EXPECT_FALSE(_CTextBoxHook::edit(xRequest, sText));
    EXPECT_EQ(sText, "b{}");
    // The hook is global, so it is removed to keep later tests from opening this dialog.
    _CTextBoxHook::install(nullptr);
}
