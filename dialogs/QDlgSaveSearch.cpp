// The save-search dialog.
#include "dialogs/QDlgSaveSearch.h"

#include "core/QueryItem.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The limit applies to the text before the dots, so the result can be nMax + 3 long: 45 characters
// with a limit of 40 give 43, while exactly 40 come back unchanged.
QString cut(const QString& s, int nMax)
{
    return s.length() > nMax ? s.left(nMax) + QStringLiteral("...") : s;
}
} // namespace

// Proposes a name and shows a read-only summary of the query. Nothing is saved here: xQuery is
// only read, pDb is unused, and the result is the name that accept() stores.
QDlgSaveSearch::QDlgSaveSearch(QWidget* pParent, _CDbItem* /*pDb*/, const _CQueryItem& xQuery)
    : QDialogEx(pParent)
{
    setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.SaveSearch.Caption"), QStringLiteral("Save search")));

    const QString sWords =
        cut(_CQueryItem::findPhraseStripped(xQuery.findPhrase(false), xQuery.m_bMatchRegExp), 40);
    QString sName =
        g_xOpt.msgOf(QStringLiteral("Dlg.SaveSearch.DefName"), QStringLiteral("Find [%sFindPhrase%]"));
    // The placeholder is replaced after the text lookup, so a translation may put it anywhere.
    // With the default text, the words "tax 2020" give "Find [tax 2020]"; a text without the
    // placeholder is used as it is.
    sName.replace(QStringLiteral("%sFindPhrase%"), sWords, Qt::CaseSensitive);
    m_pName = new QLineEdit(sName, this);
    m_pName->setObjectName(QStringLiteral("Name"));
    auto* pDescr = new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.SaveSearch.Descr"),
                                           QStringLiteral("Enter a name to save the search")),
                              this);
    pDescr->setBuddy(m_pName);

    // Makes one summary row as caption, colon and value, for example "Calendar: --" when the query
    // has no calendar condition.
    auto line = [this](const char* pszObj, const char* pszKey, const char* pszDef, const QString& sValue) {
        auto* p = new QLabel(g_xOpt.msgOf(QString::fromLatin1(pszKey), QString::fromLatin1(pszDef)) +
                                 QStringLiteral(": ") + sValue,
                             this);
        p->setObjectName(QString::fromLatin1(pszObj));
        return p;
    };
    const QString sNone = QStringLiteral("--");
    auto bracketed = [](const QString& s) { return QStringLiteral("[%1]").arg(s); };
    // The summary has room for more of the phrase than the proposed name, hence 80 here against 40
    // above.
    QLabel* pPhrase =
        line("FindPhrase", "Dlg.SaveSearch.FindPhrase", "Find phrase", cut(xQuery.findPhrase(true), 80));
    QLabel* pMatch =
        line("Match", "Dlg.SaveSearch.Match", "Match type", bracketed(xQuery.toString(0, QString())));
    QLabel* pScope = line("Scope", "Dlg.SaveSearch.Scope", "Find scope",
                          bracketed(xQuery.toString(1, QStringLiteral(", "))));
    QLabel* pModified =
        line("LastModified", "Dlg.SaveSearch.LastModified", "Last modified",
             xQuery.m_bLastModified ? bracketed(xQuery.toString(3, QStringLiteral(" - "))) : sNone);
    QLabel* pCalendar =
        line("Calendar", "Dlg.SaveSearch.Calendar", "Calendar",
             xQuery.m_bCalendar ? bracketed(xQuery.toString(4, QStringLiteral(" - "))) : sNone);
    // Labels the search keeps without filtering by them (the form's Labels box unticked) are
    // no part of what it finds, so they are not told either.
    QLabel* pLabels =
        line("Labels", "Dlg.SaveSearch.Labels", "Labels",
             !xQuery.m_bLabels || xQuery.m_vLabels.isEmpty() ? sNone
                                                             : xQuery.m_vLabels.join(QStringLiteral("; ")));
    // The joined labels are not cut like the phrase, so a long list has to wrap instead of
    // widening the dialog.
    pLabels->setWordWrap(true);
    auto* pLabelsRow = new QHBoxLayout;
    pLabelsRow->setContentsMargins(0, 0, 0, 0);
    pLabelsRow->setSpacing(0);
    pLabelsRow->addWidget(pLabels);

    m_pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(m_pOk);
    pBtns->addWidget(pCancel);

    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(pDescr);
    pMain->addWidget(m_pName);
    for (QLabel* p : {pPhrase, pMatch, pScope, pModified, pCalendar})
        pMain->addWidget(p);
    pMain->addLayout(pLabelsRow);
    pMain->addLayout(pBtns);

    connect(m_pName, &QLineEdit::textChanged, this, &QDlgSaveSearch::onTextChanged);
    connect(m_pOk, &QPushButton::clicked, this, &QDlgSaveSearch::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(_CGuiUtils::sizeOfWidget(this, 0.4, 0, true));
    // The edit got its text before textChanged was connected, so the first state of OK has to be
    // set by hand. This must follow the creation of m_pOk, which the slot uses without a check.
    onTextChanged();
}

// Runs on each edit; an empty name is the only one refused.
void QDlgSaveSearch::onTextChanged()
{
    m_pOk->setEnabled(!m_pName->text().isEmpty());
}

void QDlgSaveSearch::accept()
{
    // Copied exactly as typed, without trimming, and before the base class closes the dialog, so
    // the name is ready when exec() returns.
    m_sName = m_pName->text();
    QDialogEx::accept();
}
