// The least label browser: check boxes over the label paths of a database.
#include "dialogs/QDlgBrowseLabel.h"

#include "model/DbItem.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

QDlgBrowseLabel::QDlgBrowseLabel(QWidget* pParent, _CDbItem* pDb, const QString& sKey, bool, bool,
                                 const QString& sCaption, const QString& sDescr, const QString& sLabel,
                                 const QStringList& vChecked, bool, bool)
    : QDialogEx(pParent)
{
    setObjectName(sKey);
    setWindowTitle(sCaption);
    auto* pDescr = new QLabel(sDescr, this);
    pDescr->setObjectName(QStringLiteral("Descr"));
    pDescr->setWordWrap(true);

    QStringList vPaths;
    if (pDb)
        pDb->listLabels(vPaths, -1);
    auto* pList = new QWidget;
    auto* pListLayout = new QVBoxLayout(pList);
    QCheckBox* pFocus = nullptr;
    for (const QString& sPath : qAsConst(vPaths)) {
        auto* p = new QCheckBox(sPath.section(QLatin1Char('/'), -1), pList);
        p->setObjectName(sPath);
        p->setToolTip(sPath);
        p->setChecked(vChecked.contains(sPath));
        p->setContentsMargins(16 * sPath.count(QLatin1Char('/')), 0, 0, 0);
        pListLayout->addWidget(p);
        m_vBoxes << p;
        if (sPath == sLabel)
            pFocus = p;
    }
    pListLayout->addStretch();
    auto* pScroll = new QScrollArea(this);
    pScroll->setObjectName(QStringLiteral("Labels"));
    pScroll->setWidgetResizable(true);
    pScroll->setWidget(pList);

    QPushButtonEx* pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    connect(pOk, &QPushButton::clicked, this, &QDlgBrowseLabel::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);
    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(pDescr);
    pMain->addWidget(pScroll, 1);
    pMain->addLayout(pBtns);

    if (pFocus)
        pFocus->setFocus();
    resize(_CGuiUtils::sizeOfWidget(this, 0.25, 0.4, true));
}

void QDlgBrowseLabel::accept()
{
    m_vChecked.clear();
    for (const QCheckBox* p : qAsConst(m_vBoxes)) {
        if (p->isChecked())
            m_vChecked << p->objectName();
    }
    QDialogEx::accept();
}
