// The dialog over the label tree.
#include "dialogs/QDlgBrowseLabel.h"

#include "core/LocalFile.h"
#include "editors/FindOptions.h"
#include "editors/QPanelFindReplace.h"
#include "panes/QDbLabelView.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

QString QDlgBrowseLabel::s_sLastPattern;

namespace
{
bool isAtOrBelow(const QString& sPath, const QString& sTop)
{
    return sPath == sTop || sPath.startsWith(sTop + QLatin1Char('/'));
}

// Every path at or below sOld moved to the same place under sNew.
void rewriteBranch(QStringList& vPaths, const QString& sOld, const QString& sNew)
{
    for (QString& s : vPaths) {
        if (isAtOrBelow(s, sOld))
            s = sNew + s.mid(sOld.length());
    }
    vPaths.removeDuplicates();
}

void dropBranch(QStringList& vPaths, const QString& sTop)
{
    vPaths.erase(std::remove_if(vPaths.begin(), vPaths.end(), [&](const QString& s) { return isAtOrBelow(s, sTop); }),
                 vPaths.end());
}

QString normalised(const QString& sPath)
{
    return _CLocalFile::eliminateBeginingSlashes(_CLocalFile::eliminateTrailingSlashes(sPath));
}
} // namespace

QDlgBrowseLabel::QDlgBrowseLabel(QWidget* pParent, _CDbItem* pDb, const QString& /*sName*/, bool bEditable,
                                 bool bCheckBoxes, const QString& sCaption, const QString& sDescr,
                                 const QString& sLabel, const QStringList& vChecked, bool bForbidSelf,
                                 bool bForbidDescendants)
    : QDialogEx(pParent), m_pDb(pDb), m_bForbidSelf(bForbidSelf), m_bForbidDescendants(bForbidDescendants),
      m_vInitChecked(vChecked), m_sLabel(sLabel)
{
    setWindowTitle(sCaption.isEmpty()
                       ? g_xOpt.msgOf(QStringLiteral("Dlg.BrowseLabel.Caption"), QStringLiteral("Browse label tree"))
                       : sCaption);
    auto* pDescr = new QLabel(sDescr, this);
    pDescr->setObjectName(QStringLiteral("Descr"));
    pDescr->setWordWrap(true);

    m_pTree = new QDbLabelView(this, pDb);
    m_pTree->setObjectName(QStringLiteral("Labels"));
    m_pTree->m_bEditable = bEditable;
    m_pTree->setFrameShape(QFrame::StyledPanel);
    m_pTree->showLines(true);
    m_pTree->m_bUserCheckable = bCheckBoxes;
    m_pTree->m_bAutoTristate = false;

    m_pFind = new QPanelFindReplace(this);
    m_pFind->setObjectName(QStringLiteral("PanelLabelTreeFind"));
    m_pFind->setVisible(true);
    m_pFind->showOptions(true);
    m_pFind->enableReplace(false);
    m_pFind->showCloseButton(false);
    m_pFind->setPattern(s_sLastPattern);
    connect(m_pFind, &QPanelFindReplace::findNext, this, &QDlgBrowseLabel::onFindNext);

    auto button = [this](const char* pszObj, const char* pszKey, const char* pszDef) {
        auto* p = new QPushButtonEx(QString::fromLatin1(pszKey), QString::fromUtf8(pszDef), this);
        p->setObjectName(QString::fromLatin1(pszObj));
        return p;
    };
    m_pBtnNewChild = button("NewChild", "Dlg.BrowseLabel.NewChild", "New child|Create a child label item");
    m_pBtnNewBefore = button("NewBefore", "Dlg.BrowseLabel.NewBefore", "New before|Create a sibling label item above");
    m_pBtnNewAfter = button("NewAfter", "Dlg.BrowseLabel.NewAfter", "New after|Create a sibling label item below");
    m_pBtnDelete = button("Delete", "Dlg.BrowseLabel.Delete", "Delete|Delete selected label item");
    connect(m_pBtnNewChild, &QPushButton::clicked, this, &QDlgBrowseLabel::onNewChild);
    connect(m_pBtnNewBefore, &QPushButton::clicked, this, &QDlgBrowseLabel::onNewBefore);
    connect(m_pBtnNewAfter, &QPushButton::clicked, this, &QDlgBrowseLabel::onNewAfter);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &QDlgBrowseLabel::onDeleteLabel);
    m_pBtnOk = QPushButtonEx::okBtn(this);
    m_pBtnOk->setObjectName(QStringLiteral("OK"));
    m_pBtnOk->setDefault(true);
    m_pBtnOk->setEnabled(false);
    m_pBtnCancel = QPushButtonEx::cancelBtn(this);
    m_pBtnCancel->setObjectName(QStringLiteral("Cancel"));
    connect(m_pBtnOk, &QPushButton::clicked, this, &QDlgBrowseLabel::accept);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &QDlgBrowseLabel::reject);

    auto* pLeft = new QVBoxLayout;
    pLeft->addWidget(pDescr);
    pLeft->addWidget(_CGuiUtils::blankOverlaid(m_pTree, this), 1);
    pLeft->addWidget(m_pFind);
    auto* pRight = new QVBoxLayout;
    pRight->addSpacing(26);
    for (QPushButtonEx* p : {m_pBtnNewChild, m_pBtnNewBefore, m_pBtnNewAfter, m_pBtnDelete}) {
        if (bEditable)
            pRight->addWidget(p);
        else
            p->setVisible(false);
    }
    pRight->addStretch();
    pRight->addWidget(m_pBtnOk);
    pRight->addWidget(m_pBtnCancel);
    pRight->addSpacing(40);
    auto* pMain = new QHBoxLayout(this);
    pMain->addLayout(pLeft, 1);
    pMain->addLayout(pRight);

    m_pTree->ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
    m_pTree->expandItem(nullptr, true, true);
    if (!sLabel.isEmpty()) {
        if (QTreeWidgetItem* p = m_pTree->itemOf(sLabel))
            m_pTree->setCurItem(p, true);
    } else {
        m_pTree->selectInitially(m_pTree->itemOf(QString()));
    }
    if (!m_vInitChecked.isEmpty())
        m_pTree->setCheckedItems(m_vInitChecked, Qt::Checked);

    // Only now: neither the initial selection nor the initial marks reach the dialog.
    connect(m_pTree, &QDbLabelView::itemChanged, this, &QDlgBrowseLabel::onLabelItemChanged);
    connect(m_pTree, &QDbLabelView::labelItemRenamed, this, &QDlgBrowseLabel::onLabelRenamed);
    connect(m_pTree, &QDbLabelView::labelItemRemoved, this, &QDlgBrowseLabel::onLabelRemoved);
    connect(m_pTree, QOverload<const QString&, const QString&>::of(&QDbLabelView::itemTrigger), this,
            &QDlgBrowseLabel::onLabelTrigger);

    resize(_CGuiUtils::sizeOfWidget(this, 0.4, 2.0 / 3.0, true));
}

QDlgBrowseLabel::~QDlgBrowseLabel()
{
    m_pTree->disconnect(this);
}

void QDlgBrowseLabel::applyOkRule(const QString& sLabelPath)
{
    bool bOk = true;
    if (m_bForbidSelf && _CLocalFile::isEquivalent(sLabelPath, m_sLabel))
        bOk = false;
    else if (m_bForbidDescendants)
        bOk = !_CLocalFile::isDescendantOf(sLabelPath, m_sLabel);
    m_pBtnOk->setEnabled(bOk);
}

void QDlgBrowseLabel::onLabelTrigger(const QString& sCurPath, const QString& /*sPrevPath*/)
{
    applyOkRule(sCurPath);
}

void QDlgBrowseLabel::onLabelItemChanged(const QString& sLabelPath, int /*nCol*/, Qt::CheckState nCheckState)
{
    if (sLabelPath.isEmpty())
        return;
    const QString sPath = normalised(sLabelPath);
    if (nCheckState == Qt::Unchecked) {
        if (!m_vToRemove.contains(sPath) && m_vInitChecked.contains(sPath))
            m_vToRemove << sPath;
        m_vToApply.removeAll(sPath);
    } else if (nCheckState == Qt::Checked) {
        if (!m_vToApply.contains(sPath) && !m_vInitChecked.contains(sPath))
            m_vToApply << sPath;
        m_vToRemove.removeAll(sPath);
    }
    applyOkRule(sLabelPath);
}

void QDlgBrowseLabel::onLabelRenamed(const QString& sOldPath, const QString& sNewPath)
{
    // The branch moves as a whole: every list, and the starting label, follow it.
    const QString sOld = normalised(sOldPath);
    const QString sNew = normalised(sNewPath);
    if (!sOld.isEmpty() && sOld != sNew) {
        for (QStringList* p : {&m_vInitChecked, &m_vToApply, &m_vToRemove})
            rewriteBranch(*p, sOld, sNew);
        if (isAtOrBelow(m_sLabel, sOld))
            m_sLabel = sNew + m_sLabel.mid(sOld.length());
    }
    m_bTreeModified = true;
}

void QDlgBrowseLabel::onLabelRemoved(const QString& sLabelPath)
{
    const QString sTop = normalised(sLabelPath);
    if (sTop.isEmpty())
        return;
    for (QStringList* p : {&m_vInitChecked, &m_vToApply, &m_vToRemove})
        dropBranch(*p, sTop);
}

void QDlgBrowseLabel::newItem(int nPos)
{
    m_pTree->newItem(m_pTree->currentItem(), QTreeWidgetEx::_TNewItemPos(nPos));
    m_bTreeModified = true;
}

void QDlgBrowseLabel::onNewChild()
{
    newItem(QTreeWidgetEx::NewItemAsChild);
}

void QDlgBrowseLabel::onNewBefore()
{
    newItem(QTreeWidgetEx::NewItemBefore);
}

void QDlgBrowseLabel::onNewAfter()
{
    newItem(QTreeWidgetEx::NewItemAfter);
}

void QDlgBrowseLabel::onDeleteLabel()
{
    m_pTree->removeSelectedItems();
    m_bTreeModified = true;
}

void QDlgBrowseLabel::onFindNext(const QString& sPattern, const _CFindOptions& xOptions)
{
    if (sPattern.isEmpty())
        m_pFind->setFocusOnFindInput();
    else
        m_pTree->seekToNextMatch(sPattern, xOptions);
}

bool QDlgBrowseLabel::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const Qt::KeyboardModifiers nMods = pKey->modifiers() & ~Qt::KeypadModifier;
        if (pKey->key() == Qt::Key_G && nMods == Qt::ControlModifier) {
            m_pFind->onFindNext();
            return true;
        }
        if (pKey->key() == Qt::Key_G && nMods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            m_pFind->onFindPrevious();
            return true;
        }
        if (pKey->key() == Qt::Key_F && nMods == Qt::ControlModifier) {
            m_pFind->setFocusOnFindInput();
            m_pFind->selectAll();
            return true;
        }
        if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) && nMods == Qt::NoModifier) {
            // The find input keeps its own Return (next match); elsewhere OK, when enabled.
            if (m_pBtnOk->isEnabled())
                m_pBtnOk->click();
            return true;
        }
    }
    return QDialogEx::event(pEvent);
}

void QDlgBrowseLabel::accept()
{
    QSet<QString> xChecked(m_vInitChecked.begin(), m_vInitChecked.end());
    for (const QString& s : qAsConst(m_vToApply))
        xChecked.insert(s);
    for (const QString& s : qAsConst(m_vToRemove))
        xChecked.remove(s);
    m_vChecked = QStringList(xChecked.begin(), xChecked.end());
    m_sLabel = m_pTree->curLabelPath();
    s_sLastPattern = m_pFind->pattern();
    qDebug() << "To label:" << m_vToApply << "To unlabel:" << m_vToRemove << "Checked labels:" << m_vChecked
             << "Selected Label:" << m_sLabel;
    QDialogEx::accept();
}

void QDlgBrowseLabel::reject()
{
    s_sLastPattern = m_pFind->pattern();
    QDialogEx::reject();
}
