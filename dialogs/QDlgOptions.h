// The options dialog: twelve pages over the settings object g_xOpt, built once from the
// current settings and written back, all or nothing, when the user presses OK.
#pragma once

#include "core/FindOrAppendPair.h"
#include "widgets/QDialogEx.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QVector>

class QComboBox;
class QKeyEvent;
class QKeySequence;
class QComboBoxEx;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineEditQueryInput;
class QPushButtonEx;
class QTabWidgetEx;
class QTextSampleWidget;
class QTreeWidgetEx;
class _CKeyValEntries;

// Every input control of the pages carries its caption key as object name (for example
// "Dlg.Options.General.Icons.SysTrayIcon"); accept() reads them through one table that maps
// each to a settings key and a conversion (see writeBackRows()). The Prompt page's entries
// are rows of the list "PromptList" that hold their caption key in the user role.
class QDlgOptions : public QDialogEx
{
    Q_OBJECT

public:
    // One row of the keyboard page's command list.
    class _CTreeWidgetCommandItem : public QTreeWidgetItem
    {
    public:
        _CTreeWidgetCommandItem() = default;
        ~_CTreeWidgetCommandItem() override;
        // Column 0 compares the running numbers; other columns the display texts as bytes
        // of the local 8-bit encoding (case-sensitive).
        bool operator<(const QTreeWidgetItem& xOther) const override;
    };

    // The main window's Options command.
    explicit QDlgOptions(QWidget* pParent);
    // Opens on the keyboard page with only the commands whose id starts with sCmdIdPrefix
    // visible and the command sCmdIdSelected current (the style-sheet manager's use).
    QDlgOptions(QWidget* pParent, const QString& sCmdIdPrefix, const QString& sCmdIdSelected);
    ~QDlgOptions() override;

    // Reads every control into a change set; writes the keyboard-shortcuts file when a
    // shortcut changed; only when that succeeded applies the set to g_xOpt, the locale
    // codec, the theme revert and the live actions, and closes as accepted. A failure
    // (digest or file) warns and leaves everything, the dialog included, as it was.
    void accept() override;
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;

    // Captions of changed settings that take effect after a restart; filled by accept().
    QStringList m_vRelaunchItems;

    // The write-back table: (object name of the control, settings key), in the order
    // accept() applies them.
    static QList<QPair<QString, QString>> writeBackRows();

    // The index of the page made current last, in any dialog of this run.
    static int s_nLastTab;

    // Built-in MathJax configuration names of each version, in the order offered.
    static QStringList builtinMathjaxConfigs(const QString& sRenderer);

protected slots:
    void onBtnIndexPath();
    void onBtnBackupPath();
    void onBtnMathjaxPath();
    void onMathjaxDirChanged(const QString& sDir);
    void onClearShortcut();
    void onClearAllShortcuts();
    void onResetShortcut();
    void onResetAllShortcuts();
    void onCommandTextChanged();
    void onCurrentCommandChanged(QTreeWidgetItem* pItem);
    void onUpdateBtns();
    void onCommandsListHeaderSectionDoubleClicked(int iLogicalIndex);
    void onCommandsListHeaderSectionClicked(int iLogicalIndex);
    void onSearchCommands(const QString& sTxtToFind);

private slots:
    void onTabChanged(int iIndex);
    void onBtnCssBrowse();
    void onCssPathChanged(const QString& sPath);
    void onBtnCssEdit();

private:
    struct _CChangeSet;

    void initDlg();
    // Appends a page; the page scrolls where the screen leaves the dialog less room than
    // the page asks for. pageAt gives the page of a tab back.
    void addPage(QWidget* pPage, const QString& sCaption);
    QWidget* pageAt(int i) const;
    void _createGeneralTabPage();
    void _createOutlineTabPage();
    void _createLabelTabPage();
    void _createThreadTabPage();
    void _createContentTabPage();
    void _createFormatTabPage();
    void _createRelationTabPage();
    void _createSearchTabPage();
    void _createBackupTabPage();
    void _createAutoSaveTabPage();
    void _createPromptTabPage();
    void _createKeyboardTabPage();
    void _createSubTabPageForHtmlDoc();
    void _createSubTabPageForRichText();
    void _createSubTabPageForPlainText();
    void _createSubTabPageForTextEditor(bool bRich);

    QComboBoxEx* _createParagraphAttrCmb(const QStringList& vItems, const QString& sValue);
    static QString _valueOfParagraphAttrCmb(QComboBox* pCmb);

    void _loadMathjaxConfigList(const QString& sDir);
    static bool _mathjaxExists(const QString& sDir, const QString& sConfig, const QString& sRenderer);
    QString currentMathRenderer() const;

    void _loadCommands();
    void setRowShortcut(QTreeWidgetItem* pRow, const QKeySequence& xKeys);
    void resetRowShortcut(QTreeWidgetItem* pRow, const _CKeyValEntries& xDefaults);
    void afterShortcutEdit(bool bFocusList);
    bool captureShortcut(QKeyEvent* pEvent);

    void _setFocusPolicyForAllWidgets(QObject* pObj);
    void pickFolderInto(QLineEdit* pEdit, const QString& sCaptionKey, const QString& sCaptionDef);
    void reactivate();

    // Accept's two halves: reading touches nothing but the set; applying cannot fail.
    [[nodiscard]] bool readChanges(_CChangeSet& xSet, QString* psError);
    void applyChanges(const _CChangeSet& xSet);

    QTabWidgetEx* m_pTabs = nullptr;        // the twelve pages
    QTabWidgetEx* m_pTabsEditors = nullptr; // the Format page's document kinds
    QTextSampleWidget* m_pSampleUI = nullptr;

    QComboBoxEx* m_pCmbMathRender = nullptr;
    QGroupBox* m_pGrpMathjax = nullptr;
    QLineEdit* m_pEdtMathjaxPath = nullptr; // null until the Content page creates it
    QComboBoxEx* m_pCmbMathjaxConfig = nullptr;
    QComboBoxEx* m_pCmbProxyType = nullptr;
    QList<QLineEdit*> m_vProxyFields; // host, port, user, password

    QLineEdit* m_pEdtIndexPath = nullptr;
    QLineEdit* m_pEdtBackupPath = nullptr;
    QLineEdit* m_pEdtCssPath = nullptr;
    QPushButtonEx* m_pBtnCssEdit = nullptr;

    QTreeWidgetEx* m_pLstPrompts = nullptr;

    QList<int> m_vAutoFitColumns;
    QLineEditQueryInput* m_pEdtCmdFilter = nullptr;
    QTreeWidgetEx* m_pLstCommands = nullptr;
    QPushButtonEx* m_pBtnClearShortcut = nullptr;
    QPushButtonEx* m_pBtnClearAllShortcuts = nullptr;
    QPushButtonEx* m_pBtnResetShortcut = nullptr;
    QPushButtonEx* m_pBtnResetAllShortcuts = nullptr;
    QLabel* m_pLblCmdStatus = nullptr;
    // The filter's text of each row (its column texts joined), made on first use and
    // dropped when the row changes.
    QHash<const QTreeWidgetItem*, QString> m_mCmdFilterTexts;

    QString m_sCmdIdPrefix;
    QString m_sCmdIdSelected;
    bool m_bRevertToDefaultTheme = false;
    bool m_bThemeCustomized = false;
};
