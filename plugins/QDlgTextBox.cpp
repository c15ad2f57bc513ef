// The text box: layout, find and replace, copy and cut routing, font size, word wrap,
// syntax colouring, chat input, script buttons and the tag cache.
#include "plugins/QDlgTextBox.h"

#include "editors/QCodeSyntaxHighlighter.h"
#include "plugins/QPlainTextEdit2.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QCheckBoxEx.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

// Open boxes by tag. Only getTextBox adds entries; destroyTextBox, onFinished and the destructor
// remove them. A box constructed directly, for instance on the stack, is never in here.
QMap<QString, QDlgTextBox*> QDlgTextBox::s_mDlgCache;
// Shared by all text boxes: onUpdateUI stores the find text here, and the next box starts its find
// field with it.
QString QDlgTextBox::s_sLastFindStr;

namespace {

// With both arguments false the result is empty, which Qt takes as a forward search that ignores
// case.
QTextDocument::FindFlags findFlags(bool bCase, bool bBackward)
{
    QTextDocument::FindFlags x;
    if (bCase)
        x |= QTextDocument::FindCaseSensitively;
    if (bBackward)
        x |= QTextDocument::FindBackward;
    return x;
}

// The text-cursor operations shared by the two editor classes.
QTextCursor cursorOf(QWidget* p)
{
    // QTextEdit and QPlainTextEdit have no common base class with these calls, hence the two
    // casts. The cursor returned is a copy: moving it doesn't move the caret on screen until
    // setCursorOf hands it back.
    if (auto* pRich = qobject_cast<QTextEdit*>(p))
        return pRich->textCursor();
    if (auto* pPlain = qobject_cast<QPlainTextEdit*>(p))
        return pPlain->textCursor();
    return QTextCursor();
}

void setCursorOf(QWidget* p, const QTextCursor& c)
{
    if (auto* pRich = qobject_cast<QTextEdit*>(p))
        pRich->setTextCursor(c);
    else if (auto* pPlain = qobject_cast<QPlainTextEdit*>(p))
        pPlain->setTextCursor(c);
}

QTextDocument* documentOf(QWidget* p)
{
    if (auto* pRich = qobject_cast<QTextEdit*>(p))
        return pRich->document();
    if (auto* pPlain = qobject_cast<QPlainTextEdit*>(p))
        return pPlain->document();
    return nullptr;
}

bool isReadonlyEditor(QWidget* p)
{
    if (auto* pRich = qobject_cast<QTextEdit*>(p))
        return pRich->isReadOnly();
    if (auto* pPlain = qobject_cast<QPlainTextEdit*>(p))
        return pPlain->isReadOnly();
    // Anything that is not one of the two editors counts as read-only, so replace and cut refuse
    // to touch it.
    return true;
}

// Searches from the editor's own cursor. A hit becomes the new selection; a miss leaves the cursor
// where it was, and the search doesn't wrap round to the other end.
bool findIn(QWidget* p, const QString& s, QTextDocument::FindFlags x)
{
    if (auto* pRich = qobject_cast<QTextEdit*>(p))
        return pRich->find(s, x);
    if (auto* pPlain = qobject_cast<QPlainTextEdit*>(p))
        return pPlain->find(s, x);
    return false;
}

QString plainTextOf(QWidget* p)
{
    if (auto* pRich = qobject_cast<QTextEdit*>(p))
        return pRich->toPlainText();
    if (auto* pPlain = qobject_cast<QPlainTextEdit*>(p))
        return pPlain->toPlainText();
    return QString();
}

void setWrapOf(QWidget* p, bool bWrap)
{
    if (auto* pRich = qobject_cast<QTextEdit*>(p)) {
        pRich->setLineWrapMode(bWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        // Breaks at word boundaries where it can, and inside a word that is wider than the editor.
        pRich->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    } else if (auto* pPlain = qobject_cast<QPlainTextEdit*>(p)) {
        pPlain->setLineWrapMode(bWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        pPlain->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
}

// A fresh random tag: two 16-bit draws make one unsigned 32-bit number.
QString randomTag()
{
    const quint32 a = QRandomGenerator::system()->generate() & 0xFFFFu;
    const quint32 b = QRandomGenerator::system()->generate() & 0xFFFFu;
    // The first draw fills the upper half: draws of 1 and 2 give 65536 + 2 = 65538. The unsigned
    // type keeps a minus sign out of the tag.
    return QString::number((a << 16) | b);
}

QString withoutAmpersands(QString s)
{
    // Menu texts mark their access key with "&", so "&Copy" must become "Copy" before it is
    // compared. The parameter is a copy, and the caller's text stays as it was.
    return s.remove(QLatin1Char('&'));
}

} // namespace

QDlgTextBox::QDlgTextBox(QWidget* pParent, bool bRich, bool bReadonly, const QString& sOkCaption,
                         const QString& sCancelCaption)
    : QDialogEx(pParent)
{
    setObjectName(QStringLiteral("QDlgTextBox"));
    // The finished signal comes after both accept and reject, so this one connection takes a
    // cached box out of the cache however it ends.
    connect(this, &QDialog::finished, this, &QDlgTextBox::onFinished);

    m_pActFind = appActions().createActionForPopup(
        QStringLiteral("Dlg.TextBox.FindText"), QStringLiteral("Find in text ...|Find a string in the text"),
        false, this);
    m_pActFind->setShortcut(QKeySequence::Find);
    connect(m_pActFind, &QAction::triggered, this, &QDlgTextBox::onFindWhat);

    // Top row: description, font size, word wrap.
    m_pLabelDescr = new QLabel(this);
    m_pLabelDescr->setObjectName(QStringLiteral("Descr"));
    m_pLabelFontSize =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.TextBox.FontSize"), QStringLiteral("Font size")), this);
    m_pComboFontSize = new QComboBoxFontSize(this, QComboBoxFontSize::ModePreset);
    m_pComboFontSize->setObjectName(QStringLiteral("FontSize"));
    m_pComboFontSize->setMaxVisibleItems(32);
    // The first entry stands for no fixed size: its 0.0 is below 1, the limit under which
    // onFontSizeChanged removes the font rule.
    m_pComboFontSize->insertItem(
        0, g_xOpt.msgOf(QStringLiteral("Info.Misc.Default"), QStringLiteral("Default")), 0.0);
    connect(m_pComboFontSize, &QComboBoxFontSize::currentSizeChanged, this, &QDlgTextBox::onFontSizeChanged);
    m_pChkWordWrap = new QCheckBox(this);
    m_pChkWordWrap->setObjectName(QStringLiteral("WordWrap"));
    appActions().setButtonDispInfo(QStringLiteral("Dlg.TextBox.WordWrap"), QStringLiteral("Word wrap"),
                                   m_pChkWordWrap);
    connect(m_pChkWordWrap, &QCheckBox::stateChanged, this, &QDlgTextBox::onWordWrapChanged);
    auto* pTop = new QHBoxLayout;
    pTop->setContentsMargins(0, 0, 0, 0);
    pTop->setSpacing(4);
    pTop->addWidget(m_pLabelDescr);
    pTop->addStretch();
    pTop->addWidget(m_pLabelFontSize);
    pTop->addWidget(m_pComboFontSize);
    pTop->addWidget(m_pChkWordWrap);

    // The main editor; the selection stays visible while the find field has the focus.
    QWidget* pEditor = nullptr;
    // Exactly one of m_pRichEdit and m_pPlainEdit is set here, and it stays so for the life of the
    // box. The other methods test m_pRichEdit and otherwise use m_pPlainEdit without a check.
    if (bRich) {
        m_pRichEdit = new QTextEdit(this);
        m_pRichEdit->setReadOnly(bReadonly);
        pEditor = m_pRichEdit;
    } else {
        m_pPlainEdit = new QPlainTextEdit2(this);
        m_pPlainEdit->setReadOnly(bReadonly);
        pEditor = m_pPlainEdit;
    }
    pEditor->setObjectName(QStringLiteral("Text"));
    pEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pEditor, &QWidget::customContextMenuRequested, this, &QDlgTextBox::onContextMenuRequested);
    // Adding the action to the editor is what makes its Find shortcut work; a menu that exists
    // only while it is open wouldn't do that.
    pEditor->addAction(m_pActFind);
    QPalette xPal = pEditor->palette();
    for (QPalette::ColorRole n : {QPalette::Highlight, QPalette::HighlightedText})
        xPal.setBrush(QPalette::Inactive, n, QBrush(xPal.color(QPalette::Active, n)));
    pEditor->setPalette(xPal);
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Keeps the user from dragging the handle until an editor disappears.
    m_pSplitter->setChildrenCollapsible(false);
    m_pSplitter->addWidget(pEditor);

    // Find bar.
    m_pLabelFind =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.TextBox.FindWhat"), QStringLiteral("Find:")), this);
    // The remembered text goes in through the constructor, before textChanged is connected, so
    // opening a box doesn't start a search or move the caret.
    m_pEditFind = new QLineEdit(s_sLastFindStr, this);
    m_pEditFind->setObjectName(QStringLiteral("FindWhat"));
    connect(m_pEditFind, &QLineEdit::returnPressed, this, &QDlgTextBox::onFindNext);
    connect(m_pEditFind, &QLineEdit::textChanged, this, &QDlgTextBox::onFindStrChanged);
    m_pLabelReplace = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.TextBox.ReplaceWith"), QStringLiteral("Replace with:")), this);
    m_pEditReplace = new QLineEdit(this);
    m_pEditReplace->setObjectName(QStringLiteral("ReplaceWith"));
    connect(m_pEditReplace, &QLineEdit::returnPressed, this, &QDlgTextBox::onReplace);
    connect(m_pEditReplace, &QLineEdit::textChanged, this, &QDlgTextBox::onUpdateUI);
    m_pBtnPrev = new QPushButtonEx(QStringLiteral("Dlg.TextBox.PrevMatch"),
                                   QStringLiteral("<<|Find previous match"), this, false);
    m_pBtnPrev->setObjectName(QStringLiteral("PrevMatch"));
    m_pBtnPrev->setMaximumWidth(65);
    m_pBtnPrev->setShortcut(QKeySequence::FindPrevious);
    connect(m_pBtnPrev, &QPushButton::clicked, this, &QDlgTextBox::onFindPrevious);
    m_pBtnNext = new QPushButtonEx(QStringLiteral("Dlg.TextBox.NextMatch"),
                                   QStringLiteral(">>|Find next match"), this, false);
    m_pBtnNext->setObjectName(QStringLiteral("NextMatch"));
    m_pBtnNext->setMaximumWidth(65);
    m_pBtnNext->setShortcut(QKeySequence::FindNext);
    connect(m_pBtnNext, &QPushButton::clicked, this, &QDlgTextBox::onFindNext);
    m_pBtnReplace = new QPushButtonEx(QStringLiteral("Dlg.TextBox.Replace"),
                                      QStringLiteral("Replace|Replace current match"), this, false);
    m_pBtnReplace->setObjectName(QStringLiteral("Replace"));
    connect(m_pBtnReplace, &QPushButton::clicked, this, &QDlgTextBox::onReplace);
    m_pBtnReplaceAll = new QPushButtonEx(QStringLiteral("Dlg.TextBox.ReplaceAll"),
                                         QStringLiteral("Replace all|Replace all matches"), this, false);
    m_pBtnReplaceAll->setObjectName(QStringLiteral("ReplaceAll"));
    connect(m_pBtnReplaceAll, &QPushButton::clicked, this, &QDlgTextBox::onReplaceAll);
    m_pChkCase =
        new QCheckBoxEx(QStringLiteral("Dlg.TextBox.MacthCase"), QStringLiteral("Case|Case sensitive"), this);
    m_pChkCase->setObjectName(QStringLiteral("MatchCase"));
    m_pChkCase->setChecked(false);
    m_pBtnCopy = new QPushButtonEx(QStringLiteral("Dlg.TextBox.Copy"),
                                   QStringLiteral("Copy|Copy text content to clipboard"), this, false);
    m_pBtnCopy->setObjectName(QStringLiteral("Copy"));
    m_pBtnCopy->setMinimumWidth(60);
    connect(m_pBtnCopy, &QPushButton::clicked, this, &QDlgTextBox::onCopy);
    auto* pFind = new QHBoxLayout;
    pFind->setContentsMargins(0, 0, 0, 0);
    pFind->setSpacing(4);
    pFind->addWidget(m_pLabelFind);
    pFind->addSpacing(4);
    pFind->addWidget(m_pEditFind);
    pFind->addWidget(m_pLabelReplace);
    pFind->addWidget(m_pEditReplace);
    pFind->addWidget(m_pBtnPrev);
    pFind->addWidget(m_pBtnNext);
    pFind->addWidget(m_pBtnReplace);
    pFind->addWidget(m_pBtnReplaceAll);
    pFind->addWidget(m_pChkCase);
    pFind->addSpacing(8);
    pFind->addWidget(m_pBtnCopy);

    m_pLayoutScriptBtns = new QHBoxLayout;
    m_pLayoutScriptBtns->setContentsMargins(0, 0, 0, 0);
    m_pLayoutScriptBtns->setSpacing(4);

    // Dialog buttons.
    auto* pBtns = new QHBoxLayout;
    pBtns->setContentsMargins(0, 0, 0, 0);
    pBtns->setSpacing(4);
    // Stays null in a read-only box with a blank OK caption, so the code below tests it. The
    // second button is made in both cases.
    QPushButtonEx* pOk = nullptr;
    QPushButtonEx* pCancel = nullptr;
    if (bReadonly) {
        if (!sOkCaption.trimmed().isEmpty())
            pOk = QPushButtonEx::okBtn(this, sOkCaption.trimmed());
        pCancel = QPushButtonEx::closeBtn(this, sCancelCaption);
    } else {
        pOk = QPushButtonEx::okBtn(this, sOkCaption);
        pCancel = QPushButtonEx::cancelBtn(this, sCancelCaption);
    }
    for (QPushButtonEx* p : {pOk, pCancel}) {
        if (!p)
            continue;
        // A line edit passes Enter on to the dialog after returnPressed. With auto-default on,
        // Enter in the find or replace field could also press one of these buttons and close the
        // box.
        p->setAutoDefault(false);
        pBtns->addWidget(p);
    }
    if (pOk) {
        pOk->setObjectName(QStringLiteral("OK"));
        connect(pOk, &QPushButton::clicked, this, &QDlgTextBox::accept);
    }
    pCancel->setObjectName(bReadonly ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    connect(pCancel, &QPushButton::clicked, this, &QDlgTextBox::reject);

    auto* pBottom = new QHBoxLayout;
    pBottom->setContentsMargins(0, 0, 0, 0);
    pBottom->addLayout(pFind);
    pBottom->addStretch();
    pBottom->addLayout(m_pLayoutScriptBtns);
    pBottom->addSpacing(8);
    pBottom->addLayout(pBtns);
    auto* pMain = new QVBoxLayout(this);
    pMain->setContentsMargins(12, 12, 12, 12);
    pMain->setSpacing(4);
    pMain->addLayout(pTop);
    pMain->addWidget(m_pSplitter);
    pMain->addSpacing(4);
    pMain->addLayout(pBottom);

    resize(_CGuiUtils::sizeOfWidget(this, 0.5, 0.6, true));
    // Also decides whether the replace fields show: in a read-only box they stay hidden although
    // the argument is true.
    enableFindReplace(true);
    m_pLabelFontSize->show();
    m_pComboFontSize->show();
    // Comes after the editor exists, because a change of size leads to onFontSizeChanged, which
    // sets the editor's style sheet.
    m_pComboFontSize->setCurrentSize(g_xOpt.m_dDlgTextBoxFontSize);
    pEditor->setFocus();
    // Sets the first enabled state of the search buttons, as the initial find text caused no
    // signal.
    onUpdateUI();
}

QDlgTextBox::~QDlgTextBox()
{
    // A box deleted while still cached (its parent went first) must not stay findable.
    for (auto it = s_mDlgCache.begin(); it != s_mDlgCache.end();) {
        // erase returns the next position, so the loop must not step forward in this branch.
        if (it.value() == this)
            it = s_mDlgCache.erase(it);
        else
            ++it;
    }
}

// ---- the tag cache ----

QDlgTextBox* QDlgTextBox::getTextBox(QWidget* pParent, QString sTag, bool bRich, bool bReadonly,
                                     const QString& sOkCaption, const QString& sCancelCaption, bool bCreate)
{
    // An empty tag asks for a new box: a number not yet in use is drawn, and tagOf tells the
    // caller which. With bCreate false the result is then null, since a fresh tag can't be in the
    // cache.
    if (sTag.isEmpty()) {
        do
            sTag = randomTag();
        while (s_mDlgCache.contains(sTag));
    }
    // A cached box comes back as it is; the parent, the editor kind, the read-only flag and the
    // captions of this call are ignored.
    if (QDlgTextBox* p = s_mDlgCache.value(sTag))
        return p;
    if (!bCreate)
        return nullptr;
    auto* p = new QDlgTextBox(pParent, bRich, bReadonly, sOkCaption, sCancelCaption);
    s_mDlgCache.insert(sTag, p);
    return p;
}

void QDlgTextBox::destroyTextBox(const QString& sTag)
{
    if (sTag.isEmpty())
        return;
    // take removes the entry at once, so the tag can be used again while the old box still waits
    // for its deletion. For an unknown tag it gives null and nothing happens.
    QDlgTextBox* p = s_mDlgCache.take(sTag);
    if (p) {
        // Hidden now but deleted from the event loop, so a call made from one of the box's own
        // slots can still return through it.
        p->hide();
        p->deleteLater();
    }
}

QString QDlgTextBox::tagOf(const QDlgTextBox* pDlg)
{
    // Looks up the tag by value and gives an empty string for a box that isn't cached. The cast is
    // needed only because the map holds non-const pointers; the box isn't changed.
    return s_mDlgCache.key(const_cast<QDlgTextBox*>(pDlg));
}

void QDlgTextBox::onFinished(int)
{
    // Searches by pointer because the box doesn't know its own tag.
    for (auto it = s_mDlgCache.begin(); it != s_mDlgCache.end(); ++it) {
        if (it.value() == this) {
            s_mDlgCache.erase(it);
            // Only a cached box was made on the heap for the cache; it goes once finished.
            deleteLater();
            // Must leave here: erase has made the iterator invalid, and a further step of the loop
            // would use it.
            return;
        }
    }
}

// ---- text ----

void QDlgTextBox::setDescrText(const QString& sText)
{
    if (m_pLabelDescr->text() != sText)
        m_pLabelDescr->setText(sText);
}

void QDlgTextBox::setPlainText(const QString& sText)
{
    // Setting the same text again would lose the caret position and the undo history for nothing.
    if (getPlainText() == sText)
        return;
    if (m_pRichEdit) {
        m_pRichEdit->setPlainText(sText);
        if (m_pRichEdit->isReadOnly())
            m_pRichEdit->document()->setModified(false);
    } else {
        m_pPlainEdit->setPlainText(sText);
        if (m_pPlainEdit->isReadOnly())
            m_pPlainEdit->document()->setModified(false);
    }
}

void QDlgTextBox::appendPlainText(const QString& sText)
{
    if (sText.isEmpty())
        return;
    QWidget* pEditor = m_pRichEdit ? static_cast<QWidget*>(m_pRichEdit) : m_pPlainEdit;
    // A cursor on the document can insert even when the editor is read-only, since that flag only
    // stops the user's input.
    QTextCursor c(documentOf(pEditor));
    c.movePosition(QTextCursor::End);
    c.insertText(sText);
    // Moves the visible caret to the end, which drops a selection the user had made, so that
    // ensureCursorVisible scrolls to the new text.
    setCursorOf(pEditor, c);
    if (m_pRichEdit) {
        m_pRichEdit->ensureCursorVisible();
        // Inserting marks the document as modified. A read-only box clears the mark; in an
        // editable one it stays, and reject will ask before the text is discarded.
        if (m_pRichEdit->isReadOnly())
            m_pRichEdit->document()->setModified(false);
    } else {
        m_pPlainEdit->ensureCursorVisible();
        if (m_pPlainEdit->isReadOnly())
            m_pPlainEdit->document()->setModified(false);
    }
}

QString QDlgTextBox::getPlainText() const
{
    return m_pRichEdit ? m_pRichEdit->toPlainText() : m_pPlainEdit->toPlainText();
}

void QDlgTextBox::setSyntaxExt(const QString& sFileType)
{
    // An empty type switches colouring off; deleting a null pointer is harmless, so no highlighter
    // need exist.
    if (sFileType.isEmpty()) {
        delete m_pHighlighter;
        m_pHighlighter = nullptr;
        return;
    }
    // Keeps the present highlighter when the type differs only in case, "JS" against "js", and so
    // avoids colouring the whole text again.
    if (m_pHighlighter && m_pHighlighter->fileType().compare(sFileType, Qt::CaseInsensitive) == 0)
        return;
    // The old one goes first, so that two highlighters never format the same document.
    delete m_pHighlighter;
    QTextDocument* pDoc = m_pRichEdit ? m_pRichEdit->document() : m_pPlainEdit->document();
    m_pHighlighter = new QCodeSyntaxHighlighter(pDoc, sFileType);
}

void QDlgTextBox::setWordwrap(bool bWrap)
{
    // Changing the check box emits stateChanged, and the second pass, now with equal states, does
    // the work. When the box already has the wanted state no signal would come, so the wrap mode
    // is set directly below; a caller can therefore force the mode to match.
    if (m_pChkWordWrap->isChecked() != bWrap) {
        m_pChkWordWrap->setChecked(bWrap); // comes back here through onWordWrapChanged
        return;
    }
    // Only one editor is changed: the chat input if it has the focus, else the main editor.
    if (m_pChatInput && m_pChatInput->hasFocus())
        setWrapOf(m_pChatInput, bWrap);
    else
        setWrapOf(m_pRichEdit ? static_cast<QWidget*>(m_pRichEdit) : m_pPlainEdit, bWrap);
}

void QDlgTextBox::onWordWrapChanged(int nState)
{
    setWordwrap(nState == Qt::Checked);
}

void QDlgTextBox::enableFindReplace(bool bEnable)
{
    m_pActFind->setVisible(bEnable);
    m_pActFind->setEnabled(bEnable);
    for (QWidget* p :
         std::initializer_list<QWidget*>{m_pLabelFind, m_pEditFind, m_pBtnPrev, m_pBtnNext, m_pChkCase})
        p->setVisible(bEnable);
    // The replace fields need an editable target as well. This is judged at the moment of the
    // call, by the editor that target() names then.
    const bool bReplace = bEnable && !isTargetReadonly();
    for (QWidget* p :
         std::initializer_list<QWidget*>{m_pLabelReplace, m_pEditReplace, m_pBtnReplace, m_pBtnReplaceAll})
        p->setVisible(bReplace);
}

void QDlgTextBox::enableFontSize(bool bEnable)
{
    m_pLabelFontSize->setVisible(bEnable);
    m_pComboFontSize->setVisible(bEnable);
}

void QDlgTextBox::onFontSizeChanged(double nSize)
{
    // The format drops needless zeros: 12 gives "{font-size: 12pt;}" and 10.5 gives "{font-size:
    // 10.5pt;}". The class name put in front limits the rule to that editor type and its
    // subclasses.
    if (nSize >= 1) {
        const QString sRule = QStringLiteral("{font-size: %1pt;}").arg(nSize, 0, 'g', 6);
        if (m_pRichEdit)
            m_pRichEdit->setStyleSheet(QStringLiteral("QTextEdit") + sRule);
        else
            m_pPlainEdit->setStyleSheet(QStringLiteral("QPlainTextEdit") + sRule);
        // The chat input is a plain editor even when the main one is rich, so its rule names
        // QPlainTextEdit.
        if (m_pChatInput)
            m_pChatInput->setStyleSheet(QStringLiteral("QPlainTextEdit") + sRule);
    } else {
        (m_pRichEdit ? static_cast<QWidget*>(m_pRichEdit) : m_pPlainEdit)->setStyleSheet(QString());
        if (m_pChatInput)
            m_pChatInput->setStyleSheet(QString());
    }
    // Kept in the application settings, from which the constructor of the next box takes its size.
    g_xOpt.m_dDlgTextBoxFontSize = nSize;
}

// ---- chat input and script buttons ----

void QDlgTextBox::enableChatInput(bool bEnable, const QJSValue& xCallback)
{
    // The input is created on the first call, whatever bEnable says, and the callback of that call
    // is the one kept. Later calls only show or hide it.
    if (!m_pChatInput) {
        m_pChatInput = new QPlainTextEdit2(this);
        m_pChatInput->setObjectName(QStringLiteral("ChatInput"));
        m_pChatInput->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_pChatInput, &QWidget::customContextMenuRequested, this,
                &QDlgTextBox::onContextMenuRequested);
        m_pChatInput->addAction(m_pActFind);
        m_pChatInput->setPlaceholderText(
            g_xOpt
                .msgOf(QStringLiteral("Dlg.TextBox.ChatMsgHint"),
                       QStringLiteral("Type your chat message here, then press %CmdOrCtrl%+Enter or click "
                                      "the Send button."))
                .replace(QStringLiteral("%CmdOrCtrl%"), QStringLiteral("Ctrl")));
        m_pSplitter->addWidget(m_pChatInput);
        // Shares out extra height 9 to 1 between the main editor and the chat input.
        m_pSplitter->setStretchFactor(0, 9);
        m_pSplitter->setStretchFactor(1, 1);
        m_pSplitter->setStyleSheet(QStringLiteral("QSplitter::handle{width: 4px;}"));
        m_xChatCallback = _CJSCallback(xCallback);
        // Connected inside the creation branch, so showing the input repeatedly doesn't add
        // connections and one message makes one call.
        connect(this, &QDlgTextBox::triggerChatMsg, this, [this]() {
            if (m_xChatCallback.isCallable())
                m_xChatCallback.call();
        });
    }
    m_pChatInput->setVisible(bEnable);
    if (bEnable)
        m_pChatInput->setFocus();
}

QPushButtonEx* QDlgTextBox::addButton(const QString& sLabel, const QJSValue& xCallback, bool bDefault)
{
    auto* p = new QPushButtonEx(this, false);
    // Only the first "|" splits: "Run|Start|now" gives the caption "Run" and the tool tip
    // "Start|now". Without one the whole label is the caption, untrimmed.
    const int i = sLabel.indexOf(QLatin1Char('|'));
    if (i >= 0) {
        p->setText(sLabel.left(i).trimmed());
        p->setToolTip(sLabel.mid(i + 1).trimmed());
    } else {
        p->setText(sLabel);
    }
    // The button's pointer is the key by which onCustomBtnClicked finds the callback again.
    m_mCallbacks.insert(p, _CJSCallback(xCallback));
    m_pLayoutScriptBtns->addWidget(p);
    // Enter presses a script button only if the script asked for the default or the button has the
    // focus and handles the key itself.
    p->setAutoDefault(false);
    if (bDefault)
        p->setDefault(true);
    connect(p, &QPushButton::clicked, this, &QDlgTextBox::onCustomBtnClicked);
    return p;
}

void QDlgTextBox::onCustomBtnClicked()
{
    auto* pBtn = qobject_cast<QPushButton*>(sender());
    // One slot serves all script buttons and tells them apart by sender(). Called directly,
    // without a signal, it finds no entry and does nothing.
    auto it = m_mCallbacks.find(sender());
    if (!pBtn || it == m_mCallbacks.end())
        return;
    qDebug().noquote() << "QDlgTextBox::customBtnClicked;" << QStringLiteral("sBtn=%1").arg(pBtn->text());
    if (it->isCallable())
        it->call();
}

// ---- closing ----

void QDlgTextBox::accept()
{
    QDialogEx::accept();
}

void QDlgTextBox::reject()
{
    // A read-only box has no changes to lose, so it asks its listeners instead: bOK starts as
    // true, and with nothing connected to canReject the box closes. An editable box doesn't emit
    // that signal and goes by the modified flag.
    const bool bReadonly = isReadonlyEditor(m_pRichEdit ? static_cast<QWidget*>(m_pRichEdit) : m_pPlainEdit);
    if (bReadonly) {
        bool bOK = true;
        emit canReject(bOK);
        if (bOK)
            QDialogEx::reject();
        return;
    }
    QTextDocument* pDoc = documentOf(m_pRichEdit ? static_cast<QWidget*>(m_pRichEdit) : m_pPlainEdit);
    // Only the main editor's document counts; text left in the chat input causes no question.
    if (pDoc && pDoc->isModified()) {
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.DiscardTextChanges"),
                         QStringLiteral("Discarding changes you made to the text content; Are you sure?")),
            QString(), false, 0, this);
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    QDialogEx::reject();
}

// ---- find and replace ----

QWidget* QDlgTextBox::target() const
{
    // While the focus is in the find bar or on a button, the chat input doesn't have it, so the
    // search, replace and copy commands work on the main editor. They reach the chat input only
    // while the caret is in it.
    if (m_pChatInput && m_pChatInput->hasFocus())
        return m_pChatInput;
    return m_pRichEdit ? static_cast<QWidget*>(m_pRichEdit) : m_pPlainEdit;
}

bool QDlgTextBox::isTargetReadonly() const
{
    return isReadonlyEditor(target());
}

void QDlgTextBox::onUpdateUI()
{
    const bool bHasText = !m_pEditFind->text().isEmpty();
    for (QWidget* p :
         std::initializer_list<QWidget*>{m_pBtnPrev, m_pBtnNext, m_pBtnReplace, m_pBtnReplaceAll})
        p->setEnabled(bHasText);
    // Stored on each update, including an empty text, which makes the next box start with an empty
    // find field.
    s_sLastFindStr = m_pEditFind->text();
}

bool QDlgTextBox::findInTarget(bool bBackward)
{
    // Reads the find text and the case option anew for each search, so a change of the check box
    // takes effect with the next one.
    return findIn(target(), m_pEditFind->text(), findFlags(m_pChkCase->isChecked(), bBackward));
}

void QDlgTextBox::onFindNext()
{
    // Leaves before the colour is touched: an empty field is neither found nor missing.
    if (m_pEditFind->text().isEmpty())
        return;
    _indicate_foundornot(findInTarget(false));
}

void QDlgTextBox::onFindPrevious()
{
    if (m_pEditFind->text().isEmpty())
        return;
    _indicate_foundornot(findInTarget(true));
}

void QDlgTextBox::_indicate_foundornot(bool bFound)
{
    if (bFound) {
        m_pEditFind->setStyleSheet(QString());
        return;
    }
    QString sColor = g_xOpt.m_sAppUIErrMsgColor.trimmed();
    // The colour from the settings wins; only a blank one falls back to a colour that suits the
    // dark or light mode.
    if (sColor.isEmpty())
        sColor = g_xOpt.isDarkMode() ? QStringLiteral("orange") : QStringLiteral("red");
    m_pEditFind->setStyleSheet(QStringLiteral("QLineEdit{color: %1;}").arg(sColor));
}

void QDlgTextBox::onFindStrChanged()
{
    onUpdateUI();
    QWidget* p = target();
    QTextCursor c = cursorOf(p);
    // Each change of the text searches from the top. In "ab ab", typing "a" selects the first
    // letter; going on from there, "ab" would skip the first word and select the second.
    c.movePosition(QTextCursor::Start);
    setCursorOf(p, c);
    onFindNext();
}

void QDlgTextBox::onFindWhat()
{
    m_pEditFind->setFocus();
    // Selecting the old text lets the user type a new one straight over it.
    m_pEditFind->selectAll();
}

void QDlgTextBox::onReplace()
{
    QWidget* p = target();
    if (isReadonlyEditor(p) || m_pEditFind->text().isEmpty())
        return;
    QTextCursor c = cursorOf(p);
    const Qt::CaseSensitivity nCase = m_pChkCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Replaces only if the selection is itself a match under the present case option. Otherwise
    // this press just finds the next match, so the first press usually selects and the second
    // replaces and moves on.
    if (c.hasSelection() && c.selectedText().compare(m_pEditFind->text(), nCase) == 0) {
        c.insertText(m_pEditReplace->text());
        setCursorOf(p, c);
    }
    onFindNext();
}

void QDlgTextBox::onReplaceAll()
{
    QWidget* p = target();
    QTextDocument* pDoc = documentOf(p);
    if (!pDoc || isReadonlyEditor(p) || m_pEditFind->text().isEmpty())
        return;
    // An edit block belongs to the document, not to one cursor, so the replacements made through
    // other cursors below join it and a single undo takes them all back.
    QTextCursor xBlock(pDoc);
    xBlock.beginEditBlock();
    QTextCursor c = cursorOf(p);
    // Starts at the top so that matches before the caret are replaced too.
    c.movePosition(QTextCursor::Start);
    setCursorOf(p, c);
    // Ends even if the replacement contains the find text: the cursor stands behind the inserted
    // text and the search only goes forward. Replacing "a" by "aa" in "a a" gives "aa aa" after
    // two rounds.
    while (findInTarget(false)) {
        QTextCursor x = cursorOf(p);
        x.insertText(m_pEditReplace->text());
        setCursorOf(p, x);
    }
    xBlock.endEditBlock();
}

// ---- copy, cut and the context menu ----

void QDlgTextBox::onCopy()
{
    QWidget* p = target();
    const QTextCursor c = cursorOf(p);
    // The fragment's plain text has ordinary line breaks, whereas selectedText() would give Qt's
    // paragraph separator characters.
    QString s = c.hasSelection() ? c.selection().toPlainText() : plainTextOf(p);
    // With nothing to copy, the clipboard keeps what it had.
    if (!s.isEmpty())
        QApplication::clipboard()->setText(s);
}

void QDlgTextBox::onCut()
{
    QWidget* p = target();
    // A read-only editor leaves both its text and the clipboard as they are.
    if (isReadonlyEditor(p))
        return;
    QTextCursor c = cursorOf(p);
    QApplication::clipboard()->setText(c.hasSelection() ? c.selection().toPlainText() : QString());
    c.removeSelectedText();
    setCursorOf(p, c);
}

void QDlgTextBox::onContextMenuRequested(QPoint ptPos)
{
    QWidget* pWidget = nullptr;
    QMenu* pMenu = nullptr;
    // Remembers the editor along with its menu, because the position is later converted from that
    // widget's coordinates.
    if (m_pChatInput && m_pChatInput->hasFocus()) {
        pWidget = m_pChatInput;
        pMenu = m_pChatInput->createStandardContextMenu();
    } else if (m_pRichEdit) {
        pWidget = m_pRichEdit;
        pMenu = m_pRichEdit->createStandardContextMenu();
    } else if (m_pPlainEdit) {
        pWidget = m_pPlainEdit;
        pMenu = m_pPlainEdit->createStandardContextMenu();
    }
    if (!pMenu)
        return;
    // The plain editors' copy and cut go through the dialog (whole text without selection).
    if (pWidget != m_pRichEdit) {
        for (QAction* pAct : pMenu->actions()) {
            // The entries are recognised by the start of their visible text, since the menu is
            // built by Qt; "&Copy" followed by its shortcut matches "Copy".
            const QString s = withoutAmpersands(pAct->text());
            if (s.startsWith(QLatin1String("Copy"), Qt::CaseInsensitive)) {
                // Removes the editor's own handler first; otherwise both would run on one click
                // and each would write the clipboard.
                disconnect(pAct, &QAction::triggered, nullptr, nullptr);
                connect(pAct, &QAction::triggered, this, &QDlgTextBox::onCopy);
                // The dialog's copy takes the whole text when nothing is selected.
                pAct->setEnabled(true);
            } else if (s.startsWith(QLatin1String("Cut"), Qt::CaseInsensitive)) {
                disconnect(pAct, &QAction::triggered, nullptr, nullptr);
                connect(pAct, &QAction::triggered, this, &QDlgTextBox::onCut);
            }
        }
    }
    pMenu->addSeparator();
    // The menu only borrows this action, so deleting the menu leaves it in place for the next one.
    pMenu->addAction(m_pActFind);
    _CUiChoices::execMenu(pMenu, pWidget->mapToGlobal(ptPos));
    // The standard menu belongs to the caller, who has to delete it; this is deferred until
    // control is back in the event loop.
    pMenu->deleteLater();
}

// ---- events ----

bool QDlgTextBox::event(QEvent* pEvent)
{
    return QDialogEx::event(pEvent);
}

void QDlgTextBox::keyReleaseEvent(QKeyEvent* pEvent)
{
    QDialogEx::keyReleaseEvent(pEvent);
}

void QDlgTextBox::keyPressEvent(QKeyEvent* pEvent)
{
    // The keypad's Enter brings its own modifier flag, which would make the comparison with Ctrl
    // alone fail. Other modifiers still count, so Ctrl+Shift+C isn't taken as copy.
    const Qt::KeyboardModifiers xMods = pEvent->modifiers() & ~Qt::KeypadModifier;
    const int nKey = pEvent->key();
    if (xMods == Qt::ControlModifier && nKey == Qt::Key_C) {
        onCopy();
        return;
    }
    if (xMods == Qt::ControlModifier && nKey == Qt::Key_X) {
        onCut();
        return;
    }
    // Swallows Escape; without the flag the key goes on to the base class.
    if (nKey == Qt::Key_Escape && m_bEscDisabled) {
        pEvent->accept();
        return;
    }
    // The key is used up even without a chat input; the message signal is sent only while that
    // input is visible.
    if (xMods == Qt::ControlModifier && (nKey == Qt::Key_Return || nKey == Qt::Key_Enter)) {
        pEvent->accept();
        if (m_pChatInput && m_pChatInput->isVisible())
            emit triggerChatMsg();
        return;
    }
    QDialogEx::keyPressEvent(pEvent);
}

void QDlgTextBox::showEvent(QShowEvent* pEvent)
{
    QDialogEx::showEvent(pEvent);
    // Sent after the base class has handled the event, and again each time a hidden box is shown.
    emit poppingUp();
}
