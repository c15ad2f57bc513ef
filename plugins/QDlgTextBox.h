// The text box: one large editor with a description line, font-size and word-wrap controls,
// a find/replace bar, optional script buttons and chat input. Scripts reach boxes by a tag
// (s_mDlgCache), so a later call finds the same window.
#pragma once

#include "plugins/JSCallback.h"
#include "widgets/QDialogEx.h"

#include <QJSValue>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QString>

class QAction;
class QCheckBox;
class QCheckBoxEx;
class QCodeSyntaxHighlighter;
class QComboBoxFontSize;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit2;
class QPushButtonEx;
class QSplitter;
class QTextEdit;
class QWidget;

class QDlgTextBox : public QDialogEx
{
    Q_OBJECT

public:
    // bRich: a rich-text editor instead of the plain one; empty captions take the standard
    // ones. A read-only box has Close (the Cancel caption) and OK only with a non-blank OK
    // caption; an editable one OK and Cancel.
    QDlgTextBox(QWidget* pParent, bool bRich, bool bReadonly, const QString& sOkCaption = QString(),
                const QString& sCancelCaption = QString());
    ~QDlgTextBox() override;

    // The box cached under the tag (an empty tag first becomes a fresh random number), else
    // with bCreate a new one cached under it, else null. A cached box keeps its own kind,
    // mode and captions. A cached box leaves the cache once finished and is deleted later.
    static QDlgTextBox* getTextBox(QWidget* pParent, QString sTag, bool bRich, bool bReadonly,
                                   const QString& sOkCaption, const QString& sCancelCaption, bool bCreate);
    // Closes the tagged box (deleted later) and forgets it; nothing for an empty or unknown tag.
    static void destroyTextBox(const QString& sTag);
    // The tag of a cached box; empty for one that is not cached.
    static QString tagOf(const QDlgTextBox* pDlg);
    // The dialogs' text editing (dialogs/TextBoxHook.h) in a box of its own, never cached:
    // the program installs it at start-up. True when accepted, sText then holding the text.
    static bool editText(const QWidget* pParent, const QString& sTitle, const QString& sDescr,
                         const QString& sSyntaxExt, bool bReadonly, bool bWordWrap, const QSize& xSize,
                         QString& sText);
    // Makes editText the dialogs' text editor (dialogs/TextBoxHook.h). The program calls
    // this once at start-up; nothing in this folder installs it by itself.
    static void installAsDialogsTextBox();

    void setDescrText(const QString& sText);
    void setPlainText(const QString& sText);
    // Inserted at the very end, cursor there and scrolled into view; nothing for "".
    void appendPlainText(const QString& sText);
    QString getPlainText() const;
    // Highlighting by file type ("" removes it; the same type in any case keeps it).
    void setSyntaxExt(const QString& sFileType);
    void setWordwrap(bool bWrap);
    void enableFindReplace(bool bEnable);
    void enableFontSize(bool bEnable);
    // Makes the chat input on the first call (bound to that call's callback), then shows it
    // (with the focus) or hides it.
    void enableChatInput(bool bEnable, const QJSValue& xCallback = QJSValue());
    // A script button ("caption|tip"); a click calls the callback with no arguments.
    QPushButtonEx* addButton(const QString& sLabel, const QJSValue& xCallback, bool bDefault);

    // Public for the script layer, which sets the flag and reads the editors.
    QTextEdit* m_pRichEdit = nullptr;
    QPlainTextEdit2* m_pPlainEdit = nullptr;
    QPlainTextEdit2* m_pChatInput = nullptr;
    bool m_bEscDisabled = false;

    static QMap<QString, QDlgTextBox*> s_mDlgCache;
    static QString s_sLastFindStr;

signals:
    void poppingUp();
    void canReject(bool& bOK);
    void triggerChatMsg();

public slots:
    void accept() override;
    void reject() override;

protected slots:
    void onContextMenuRequested(QPoint ptPos);
    void onCut();
    void onCopy();
    void onFindWhat();
    void onFindPrevious();
    void onFindNext();
    void onReplace();
    void onReplaceAll();
    void onFontSizeChanged(double nSize);
    void onWordWrapChanged(int nState);
    void onFindStrChanged();
    void onUpdateUI();
    void _indicate_foundornot(bool bFound);
    void onFinished(int nResult);

protected:
    bool event(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    // The widget find, replace, copy and cut work on: the chat input when it has the
    // focus, else the main editor.
    QWidget* target() const;
    bool isTargetReadonly() const;
    bool findInTarget(bool bBackward);
    void onCustomBtnClicked();

    QSplitter* m_pSplitter = nullptr;
    QLabel* m_pLabelDescr = nullptr;
    QLabel* m_pLabelFontSize = nullptr;
    QComboBoxFontSize* m_pComboFontSize = nullptr;
    QCheckBox* m_pChkWordWrap = nullptr;
    QLabel* m_pLabelFind = nullptr;
    QLabel* m_pLabelReplace = nullptr;
    QLineEdit* m_pEditFind = nullptr;
    QLineEdit* m_pEditReplace = nullptr;
    QPushButtonEx* m_pBtnNext = nullptr;
    QPushButtonEx* m_pBtnPrev = nullptr;
    QPushButtonEx* m_pBtnReplace = nullptr;
    QPushButtonEx* m_pBtnReplaceAll = nullptr;
    QCheckBoxEx* m_pChkCase = nullptr;
    QPushButtonEx* m_pBtnCopy = nullptr;
    QAction* m_pActFind = nullptr;
    QCodeSyntaxHighlighter* m_pHighlighter = nullptr;
    QHBoxLayout* m_pLayoutScriptBtns = nullptr;
    QMap<QObject*, _CJSCallback> m_mCallbacks;
    _CJSCallback m_xChatCallback;
};
