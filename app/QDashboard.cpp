/*
 * Fills two columns with large buttons, built anew at each refreshInterface from the actions given
 * to setActions and from the list of recent databases in the options. setActions therefore has to
 * come first: a button copies its action's text, icon and enabled state when it is made, and a
 * missing action simply gives no button. A click on a command button triggers its action, while a
 * recent database's button carries its path and sends it out through openMruDb.
 */
#include "app/QDashboard.h"

#include "core/DateTimeSmart.h"
#include "core/FileSizeScale.h"
#include "core/LocalFile.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QScrollAreaFit.h"

#include <QAction>
#include <QCommandLinkButton>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// A command-link button as high as its description's lines: Qt's own measure takes a
// description of several lines ("path", line break, "[size, time]") for one, and a button
// of that height cuts the last line off.
class _CLinkButton : public QCommandLinkButton
{
public:
    _CLinkButton(const QString& sText, const QString& sDescr, QWidget* pParent)
        : QCommandLinkButton(sText, sDescr, pParent)
    {
    }
    int heightForWidth(int nWidth) const override
    {
        // Each line break adds one line to Qt's height: with "path\n[size, time]" and a line
        // spacing of 15, the button becomes 15 pixels higher. Without a break Qt's measure is used
        // as it is.
        const int nBreaks = description().count(QLatin1Char('\n'));
        if (nBreaks == 0)
            return QCommandLinkButton::heightForWidth(nWidth);
        QFont xFont = font(); // the description's font, as the button draws it
        xFont.setPointSizeF(9.0);
        return QCommandLinkButton::heightForWidth(nWidth) + nBreaks * QFontMetrics(xFont).lineSpacing();
    }
    QSize sizeHint() const override
    {
        QSize sz = QCommandLinkButton::sizeHint();
        // The hint is raised to the corrected height as well, so a layout that goes by the hint
        // alone does not cut off the last line either.
        sz.setHeight(qMax(sz.height(), heightForWidth(sz.width())));
        return sz;
    }
};
} // namespace

QDashboard::QDashboard(QWidget* pParent) : QWidget(pParent)
{
    auto* pRow = new QHBoxLayout;
    m_pLeft = new QVBoxLayout;
    m_pRight = new QVBoxLayout;
    // The stretches 1:5:2:5:1 share the width: of 1400 pixels, before spacing, the columns get 500
    // each, the gap between them 200 and the margins 100 each.
    pRow->addStretch(1);
    pRow->addLayout(m_pLeft, 5);
    pRow->addStretch(2);
    pRow->addLayout(m_pRight, 5);
    pRow->addStretch(1);
    auto* pInner = new QWidget;
    pInner->setLayout(pRow);
    m_pScroll = new QScrollAreaFit(pInner, this);
    m_pScroll->setObjectName(QStringLiteral("DashboardArea"));
    auto* pBox = new QHBoxLayout;
    pBox->addWidget(m_pScroll);
    auto* pMain = new QVBoxLayout(this);
    pMain->setContentsMargins(0, 0, 0, 0);
    pMain->setAlignment(Qt::AlignCenter);
    pMain->addStretch(1);
    pMain->addLayout(pBox, 10);
    pMain->addStretch(1);
}

void QDashboard::setActions(QAction* pManual, QAction* pSample, QAction* pFaq, QAction* pContact,
                            QAction* pWebsite, QAction* pNewDb, QAction* pOpenDb)
{
    // Only the pointers are kept and nothing is redrawn; the page shows the new actions at the
    // next refreshInterface.
    m_pManual = pManual;
    m_pSample = pSample;
    m_pFaq = pFaq;
    m_pContact = pContact;
    m_pWebsite = pWebsite;
    m_pNewDb = pNewDb;
    m_pOpenDb = pOpenDb;
}

void QDashboard::fitHeight(QCommandLinkButton* p)
{
    // As wide as the column and as high as its title and description need at that width
    // (they wrap): no cap (a tenth of a small screen cut the descriptions); on a short
    // window the page scrolls.
    QSizePolicy xPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag the layout would not ask heightForWidth, and a wrapped description would
    // not get its extra height.
    xPolicy.setHeightForWidth(true);
    p->setSizePolicy(xPolicy);
}

QLabel* QDashboard::createCategory(const QString& sKeySuffix, const QString& sDefault)
{
    auto* p = new QLabel(g_xOpt.msgOf(QStringLiteral("Info.Dashboard.") + sKeySuffix, sDefault), this);
    p->setObjectName(QStringLiteral("DashboardCategory"));
    return p;
}

QCommandLinkButton* QDashboard::createStdButton(QAction* pAction)
{
    // No action, no button: fnAdd in refreshInterface drops the null, so the caller needs no check
    // of its own.
    if (!pAction)
        return nullptr;
    QCommandLinkButton* p = new _CLinkButton(pAction->text(), pAction->statusTip(), this);
    p->setStatusTip(pAction->statusTip());
    p->setIcon(pAction->icon());
    fitHeight(p);
    // A copy of the state at this moment. Nothing here follows the action's later changes, so they
    // show only after another refreshInterface.
    p->setEnabled(pAction->isEnabled());
    connect(p, &QCommandLinkButton::clicked, pAction, &QAction::trigger);
    return p;
}

QCommandLinkButton* QDashboard::createMruDbButton(const QString& sPath)
{
    QCommandLinkButton* p = new _CLinkButton(_CLocalFile::titleOf(sPath), QString(), this);
    const QString sNotFound =
        g_xOpt.msgOf(QStringLiteral("Info.Mru.NotFound"), QStringLiteral("[Not found]"));
    // "Not found" is the starting value; it stays for a missing file and also for one of 0 bytes,
    // and the cases below replace it.
    QString sDescr = sPath + QLatin1Char('\n') + sNotFound;
    // A network path is labelled without asking the file system, since a query to a server that
    // does not answer can hold up the user interface for a long time.
    if (sPath.startsWith(QLatin1String("//"))) {
        sDescr = sPath + QLatin1Char('\n') +
                 g_xOpt.msgOf(QStringLiteral("Info.Mru.UNC"), QStringLiteral("[Shared via UNC]"));
    } else {
        const QFileInfo xInfo(sPath);
        if (xInfo.isFile() && xInfo.size() >= 1)
            sDescr = QStringLiteral("%1\n[%2, %3]")
                         .arg(sPath, _CFileSizeScale(xInfo.size(), QString(), true)._format(),
                              _CDateTimeSmart(xInfo.lastModified()).smartString());
    }
    p->setDescription(sDescr);
    p->setIcon(g_xOpt.iconByName(QStringLiteral("List.Item.KvxDb"), QSize()));
    p->setStatusTip(g_xOpt.msgOf(QStringLiteral("Info.Hint.OpenDbMru"), QStringLiteral("Open")) +
                    QStringLiteral(": ") + sPath);
    fitHeight(p);
    // The slot is shared by the recent database buttons and reads the path back from this
    // property, so the name must match the one in onMruDbBtnClicked.
    p->setProperty("_data", sPath);
    connect(p, &QCommandLinkButton::clicked, this, &QDashboard::onMruDbBtnClicked);
    return p;
}

void QDashboard::refreshInterface()
{
    // Both columns are emptied first, because everything below is appended; otherwise a second
    // refresh would show each entry twice.
    for (QVBoxLayout* p : {m_pLeft, m_pRight}) {
        if (p->count() > 0)
            _CGuiUtils::clearLayout(p, false);
    }
    QList<QCommandLinkButton*> vMru;
    const int nMru = g_xOpt.m_vMRUDBs.size();
    // With 12 recent databases, 8 are shown and the extra button counts the other 4; with 8 or
    // fewer there is no extra button.
    const int nShown = m_bAllRecentDbs ? nMru : qMin(nMru, 8);
    for (int i = 0; i < nShown; ++i)
        vMru << createMruDbButton(g_xOpt.m_vMRUDBs[i].m_sDbFilePath);
    if (nShown < nMru) {
        // The rest of the list is one click away.
        QCommandLinkButton* pMore = new _CLinkButton(
            g_xOpt.msgOf(QStringLiteral("Info.Dashboard.MoreRecentDbs"), QStringLiteral("More ...")),
            g_xOpt
                .msgOf(QStringLiteral("Info.Dashboard.MoreRecentDbs.Count"),
                       QStringLiteral("%1 more recent databases"))
                .arg(nMru - nShown),
            this);
        pMore->setObjectName(QStringLiteral("MoreRecentDbs"));
        fitHeight(pMore);
        connect(pMore, &QCommandLinkButton::clicked, this, [this] {
            // Nothing here sets the flag back, so later refreshes of this page keep the full list.
            m_bAllRecentDbs = true;
            refreshInterface(); // the old buttons, this one too, go later
        });
        vMru << pMore;
    }

    auto fnAdd = [](QVBoxLayout* pCol, QWidget* p) {
        if (p)
            pCol->addWidget(p);
    };
    m_pRight->addStretch();
    fnAdd(m_pRight, createCategory(QStringLiteral("GetStarted"), QStringLiteral("Get Started")));
    fnAdd(m_pRight, createStdButton(m_pManual));
    fnAdd(m_pRight, createStdButton(m_pSample));
    fnAdd(m_pRight, createCategory(QStringLiteral("Contact"), QStringLiteral("Contact Us")));
    fnAdd(m_pRight, createStdButton(m_pWebsite));
    fnAdd(m_pRight, createStdButton(m_pContact));
    m_pLeft->addStretch();
    // With no recent databases the left column would be empty, so "Start Now" goes there;
    // otherwise it follows the contact buttons on the right.
    QVBoxLayout* pStart = vMru.isEmpty() ? m_pLeft : m_pRight;
    fnAdd(pStart, createCategory(QStringLiteral("StartNow"), QStringLiteral("Start Now")));
    fnAdd(pStart, createStdButton(m_pNewDb));
    fnAdd(pStart, createStdButton(m_pOpenDb));
    if (!vMru.isEmpty()) {
        fnAdd(m_pLeft, createCategory(QStringLiteral("RecentDbs"), QStringLiteral("Recent Databases")));
        for (QCommandLinkButton* p : vMru)
            m_pLeft->addWidget(p);
    }
    // Together with the stretch added first, this keeps the content of a column centred vertically
    // when there is room to spare.
    m_pLeft->addStretch();
    m_pRight->addStretch();
}

void QDashboard::onMruDbBtnClicked()
{
    // sender() is valid only while the slot runs from a signal. Called in another way, it yields
    // no button, the path stays empty and nothing is emitted.
    auto* p = qobject_cast<QCommandLinkButton*>(sender());
    const QString s = p ? p->property("_data").toString() : QString();
    if (!s.isEmpty())
        emit openMruDb(s);
}
