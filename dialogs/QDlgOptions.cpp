// The options dialog's frame: construction, page order, the OK/Cancel row, the remembered
// page, the preview refresh on a page change, focus policies and the folder pickers.
#include "dialogs/QDlgOptions.h"

#include "dialogs/OptionsPage_p.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QScrollAreaFit.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QTextSampleWidget.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiChoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Assembles the options dialog around its pages and handles what they share: the remembered tab,
// focus policies, shortcut buttons and folder pickers. Both constructors go through initDlg(),
// which creates the pages, then the button row, then restores the last tab and only after that
// connects onTabChanged(). The second constructor then moves on to the keyboard page. The tab
// index is static, so a later dialog opens where the previous one was left.
int QDlgOptions::s_nLastTab = 0;

QDlgOptions::QDlgOptions(QWidget* pParent) : QDialogEx(pParent)
{
    initDlg();
}

QDlgOptions::QDlgOptions(QWidget* pParent, const QString& sCmdIdPrefix, const QString& sCmdIdSelected)
    : QDialogEx(pParent), m_sCmdIdPrefix(sCmdIdPrefix), m_sCmdIdSelected(sCmdIdSelected)
{
    initDlg();
    // The page is found by object name, so it may move in the tab order. The tab handler is
    // already connected here, so this page also becomes the remembered one.
    for (int i = 0; i < m_pTabs->count(); ++i) {
        QWidget* pPage = pageAt(i);
        if (pPage && pPage->objectName() == QLatin1String("keyboardShortcuts")) {
            m_pTabs->setCurrentIndex(i);
            if (m_pLstCommands)
                m_pLstCommands->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    onUpdateBtns();
}

QDlgOptions::~QDlgOptions()
{
    // The list reports its last current-row change while the base destroys the children,
    // when the buttons that the slot updates may be gone.
    if (m_pLstCommands) {
        // The filter has to go as well: eventFilter() belongs to this class, and the list outlives
        // this class's part of the object.
        m_pLstCommands->removeEventFilter(this);
        m_pLstCommands->disconnect(this);
    }
}

void QDlgOptions::initDlg()
{
    using namespace options_p;
    setWindowTitle(msg("Dlg.Options.Caption", "Options"));

    m_pTabs = new QTabWidgetEx(this);
    m_pTabs->_init(false, QStringLiteral("OptsDlg"));
    m_pTabs->setFocusPolicy(Qt::StrongFocus);

    // The order of these calls is the page order; onTabChanged() relies on General being first, at
    // index 0.
    _createGeneralTabPage();
    _createOutlineTabPage();
    _createLabelTabPage();
    _createThreadTabPage();
    _createContentTabPage();
    _createFormatTabPage();
    _createRelationTabPage();
    _createSearchTabPage();
    _createBackupTabPage();
    _createAutoSaveTabPage();
    _createPromptTabPage();
    _createKeyboardTabPage();

    QPushButtonEx* pBtnOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pBtnCancel = QPushButtonEx::cancelBtn(this);
    pBtnOk->setObjectName(QStringLiteral("Dlg.Btn.OK"));
    pBtnCancel->setObjectName(QStringLiteral("Dlg.Btn.Cancel"));
    pBtnOk->setDefault(true);
    connect(pBtnOk, &QPushButton::clicked, this, &QDlgOptions::accept);
    connect(pBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pRow = new QHBoxLayout;
    pRow->addStretch();
    pRow->addWidget(pBtnOk);
    pRow->addWidget(pBtnCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTabs);
    pLayout->addLayout(pRow);

    onUpdateBtns();
    resize(_CGuiUtils::sizeOfWidget(this, 0.6, 0, true));

    // Restored before the handler is connected, so restoring refreshes nothing.
    if (s_nLastTab >= 0 && s_nLastTab < m_pTabs->count())
        m_pTabs->setCurrentIndex(s_nLastTab);
    connect(m_pTabs, &QTabWidget::currentChanged, this, &QDlgOptions::onTabChanged);

    // Comes last because it walks the children existing at this moment; controls created later
    // would keep their default policy.
    _setFocusPolicyForAllWidgets(this);
}

void QDlgOptions::onTabChanged(int iIndex)
{
    // Stored before the early return, so that the General page is remembered too.
    s_nLastTab = iIndex;
    if (iIndex <= 0)
        return;
    // Samples show the interface look that the General page may just have changed.
    std::function<void(QObject*)> fnWalk = [&fnWalk](QObject* pObj) {
        // The walk calls itself through the captured std::function and does not descend into a
        // sample once found.
        for (QObject* pChild : pObj->children()) {
            if (auto* pSample = qobject_cast<QTextSampleWidget*>(pChild))
                pSample->_updatePreviewLabel();
            else
                fnWalk(pChild);
        }
    };
    if (QWidget* pPage = pageAt(iIndex))
        fnWalk(pPage);
}

void QDlgOptions::addPage(QWidget* pPage, const QString& sCaption)
{
    // The tab widget holds the scroll area and not the page itself, so code that needs the page
    // must go through pageAt().
    m_pTabs->addTab(new QScrollAreaFit(pPage, m_pTabs), sCaption);
}

QWidget* QDlgOptions::pageAt(int i) const
{
    // For an index out of range widget() returns null, the cast passes it on, and the result is
    // null; callers check for that.
    auto* pArea = qobject_cast<QScrollArea*>(m_pTabs->widget(i));
    return pArea ? pArea->widget() : m_pTabs->widget(i);
}

void QDlgOptions::_setFocusPolicyForAllWidgets(QObject* pObj)
{
    for (QObject* pChild : pObj->children()) {
        auto* pWidget = qobject_cast<QWidget*>(pChild);
        if (pWidget && (qobject_cast<QCheckBox*>(pWidget) || qobject_cast<QComboBox*>(pWidget) ||
                        qobject_cast<QPushButton*>(pWidget) || qobject_cast<QLineEdit*>(pWidget))) {
            // StrongFocus accepts Tab and click but not the wheel, so scrolling a page with the
            // pointer over a combo box does not move the focus into it.
            pWidget->setFocusPolicy(Qt::StrongFocus);
            // A matched control is not entered, so the inner line edit of an editable combo box
            // keeps its own policy.
            continue;
        }
        _setFocusPolicyForAllWidgets(pChild);
    }
}

void QDlgOptions::onUpdateBtns()
{
    // The four buttons are used below without a check, so they must exist whenever the list does.
    if (!m_pLstCommands)
        return;
    QTreeWidgetItem* pCur = m_pLstCommands->currentItem();
    const bool bRows = m_pLstCommands->topLevelItemCount() > 0;
    // Clear needs a current row whose shortcut, kept in the user role of column 2, is not empty.
    // Reset needs only a row, since a cleared one can still go back to its default.
    m_pBtnClearShortcut->setEnabled(pCur && !pCur->data(2, Qt::UserRole).toString().isEmpty());
    // The count includes rows hidden by a filter, so the buttons for all rows stay enabled when
    // none is visible.
    m_pBtnClearAllShortcuts->setEnabled(bRows);
    m_pBtnResetShortcut->setEnabled(pCur != nullptr);
    m_pBtnResetAllShortcuts->setEnabled(bRows);
}

void QDlgOptions::reactivate()
{
    show();
    raise();
    activateWindow();
}

void QDlgOptions::pickFolderInto(QLineEdit* pEdit, const QString& sCaptionKey, const QString& sCaptionDef)
{
    QString sStart = pEdit->text();
    if (sStart.isEmpty())
        sStart = QDir::homePath();
    const QString sDir = _CUiChoices::getExistingDirectory(
        QMainWndBase::s_pMainWnd, g_xOpt.msgOf(sCaptionKey, sCaptionDef), sStart, QFileDialog::ShowDirsOnly);
    // An empty result keeps the folder entered before.
    if (!sDir.isEmpty())
        pEdit->setText(sDir);
    // Done after a cancelled choice too, as the picker belongs to the main window and not to this
    // dialog.
    reactivate();
}

void QDlgOptions::onBtnIndexPath()
{
    // Only the line edit changes here; the setting follows when accept() reads the controls.
    pickFolderInto(m_pEdtIndexPath, QStringLiteral("Dlg.BrowseFolder.CustomIdxDir"),
                   QStringLiteral("Choose a directory to keep index data files"));
}

void QDlgOptions::onBtnBackupPath()
{
    pickFolderInto(m_pEdtBackupPath, QStringLiteral("Dlg.BrowseFolder.CustomBakDir"),
                   QStringLiteral("Choose a directory to keep backup files"));
}
