// Font dialog for HTML text: family and HTML point size.
#include "widgets/QDlgFontForHtml.h"

#include "settings/AppSettings.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QPushButtonEx.h"

#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QDlgFontForHtml::QDlgFontForHtml(QWidget* pParent, const QFont& xInitial)
    : QDialogEx(pParent)
    , m_xFont(xInitial)
{
    setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.Font.Caption"), QStringLiteral("Font")));
    m_pFamily = new QFontComboBox(this);
    m_pFamily->setObjectName(QStringLiteral("FontFamily"));
    m_pFamily->setCurrentFont(xInitial);
    m_pSize = new QComboBoxFontSize(this, QComboBoxFontSize::ModeHtml);
    m_pSize->setObjectName(QStringLiteral("FontSize"));
    m_pSize->setCurrentSize(xInitial.pointSizeF());

    auto* pForm = new QFormLayout;
    pForm->addRow(g_xOpt.msgOf(QStringLiteral("Dlg.FontForHtml.Family"), QStringLiteral("Family:")), m_pFamily);
    pForm->addRow(g_xOpt.msgOf(QStringLiteral("Dlg.FontForHtml.Size"), QStringLiteral("Size:")), m_pSize);
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    QPushButtonEx* pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);
    connect(pOk, &QPushButton::clicked, this, &QDlgFontForHtml::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addLayout(pBtns);
}

void QDlgFontForHtml::accept()
{
    QFont f(m_xFont);
    const QString sFamily = m_pFamily->currentText().trimmed();
    if (!sFamily.isEmpty())
        f.setFamily(sFamily);
    const double dSize = m_pSize->currentSize();
    if (dSize > 0)
        f.setPointSizeF(dSize);
    m_xFont = f;
    QDialogEx::accept();
}
