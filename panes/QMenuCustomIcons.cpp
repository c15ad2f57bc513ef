// The custom-icon menu: a grid of icon buttons inside a QMenu.
#include "panes/QMenuCustomIcons.h"

#include "model/DbItem.h"
#include "panes/NavPaneUtils_p.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QToolButtonTransparent.h"

#include <QAction>
#include <QGridLayout>
#include <QVBoxLayout>

// Builds the frame of the menu with an empty grid; prepareMenuItems fills the grid and has to be
// called before the menu opens.
QMenuCustomIcons::QMenuCustomIcons(const QString& sTitle, _CDbItem* pDb, QWidget* pParent)
    : QMenu(sTitle, pParent), m_pDb(pDb)
{
    // The signal's argument type, for queued connections and spies.
    qRegisterMetaType<_TIconID>("_TIconID");
    createGridLayout();
}

void QMenuCustomIcons::createGridLayout()
{
    m_pGridLayout = new QGridLayout;
    m_pGridLayout->setAlignment(Qt::AlignCenter);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pGridLayout->setSpacing(0);

    auto* pBtn = new QToolButtonTransparent(this);
    pBtn->setObjectName(QStringLiteral("DefaultIcon"));
    pBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pBtn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pBtn->setAutoRaise(true);
    QAction* pAct = appActions().createActionForPopup(
        QStringLiteral("Menu.Icon.Default"),
        QStringLiteral("Default icon|Revert to default icon for the item"), false, this);
    // Stored as long because onIconClicked reads the data back as long; -1 is the id that reaches
    // applyIcon for the default icon.
    pAct->setData(QVariant::fromValue<long>(-1));
    connect(pAct, &QAction::triggered, this, &QMenuCustomIcons::onIconClicked);
    // The button works through its action, so in onIconClicked the sender is the action carrying
    // the id, not the button.
    pBtn->setDefaultAction(pAct);
    m_pBtnDefault = pBtn;

    m_pMainLayout = new QVBoxLayout;
    m_pMainLayout->setAlignment(Qt::AlignCenter);
    m_pMainLayout->setContentsMargins(5, 5, 5, 5);
    m_pMainLayout->setSpacing(2);
    m_pMainLayout->addLayout(m_pGridLayout);
    m_pMainLayout->addWidget(m_pBtnDefault);
    setLayout(m_pMainLayout);
}

// Rebuilds the grid from the database. The default button lies in the outer layout, so clearing
// the grid leaves it in place. Without a database the menu stays as it is.
void QMenuCustomIcons::prepareMenuItems()
{
    if (!m_pDb)
        return;
    _CWaitCursor xWait;
    if (m_pGridLayout->count() > 0)
        _CGuiUtils::clearLayout(m_pGridLayout, false);
    std::vector<qint64> vIds;
    m_pDb->selectCustomIcons(vIds);
    // The zoom level is a percentage: a size of 16 at 150 gives 24.
    const int s = int(g_xOpt.m_nAppUIIconSizeMenuItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100);
    for (int i = 0; i < int(vIds.size()); ++i) {
        const qint64 n = vIds[i];
        auto* pBtn = new QToolButtonTransparent(this);
        // The button owns its action, so the two are deleted together.
        auto* pAct = new QAction(pBtn);
        pAct->setData(QVariant::fromValue<long>(long(n)));
        pAct->setToolTip(m_pDb->getCustomIconHint(n, QStringLiteral("Untitled")));
        pAct->setIcon(m_pDb->loadCustomIcon(n, QIcon()));
        connect(pAct, &QAction::triggered, this, &QMenuCustomIcons::onIconClicked);
        pBtn->setDefaultAction(pAct);
        pBtn->setAutoRaise(true);
        pBtn->setIconSize(QSize(s, s));
        // Fills row by row: with 8 columns, icon 10 lands in row 1, column 2, counted from 0.
        m_pGridLayout->addWidget(pBtn, i / m_nColumns, i % m_nColumns);
    }
}

// Serves the grid icons and the default button alike. The menu closes before applyIcon goes out,
// so receivers run with the pop-up already closed. Called without a sending action, it just
// closes.
void QMenuCustomIcons::onIconClicked()
{
    close();
    auto* pAct = qobject_cast<QAction*>(sender());
    if (!pAct)
        return;
    // Another stored type is converted; one that cannot be gives 0.
    emit applyIcon(_TIconID(pAct->data().value<long>()));
}

void QMenuCustomIcons::onCustomIcons()
{
    emit customIcons();
}
