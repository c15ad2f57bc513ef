// Named-colour menu in list or grid form.
#include "widgets/QMenuNamedColors.h"

#include "settings/AppSettings.h"
#include "widgets/ComDlg.h"
#include "widgets/QComboBoxColor.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/StandardPixmapMaker.h"

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A plain, not checkable pop-up command with its text from the language file.
QAction* popupAction(QObject* pOwner, const QString& sKey, const QString& sDef)
{
    auto* pAction = new QAction(g_xOpt.msgOf(sKey, sDef), pOwner);
    pAction->setCheckable(false);
    return pAction;
}

// A grid menu holds its commands as buttons in a layout instead of menu entries. The default
// action gives the button its text and turns a click into the action's triggered signal, so both
// forms share the same slots.
QToolButtonTransparent* commandButton(QWidget* pParent, const QString& sName, QAction* pAction)
{
    auto* pBtn = new QToolButtonTransparent(pParent);
    pBtn->setObjectName(sName);
    pBtn->setDefaultAction(pAction);
    pBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pBtn->setAutoRaise(true);
    return pBtn;
}

} // namespace

QIcon QMenuNamedColors::swatchOf(const QColor& clr)
{
    return QIcon(_CStandardPixmapMaker::makeColorBlock(clr, QComboBoxColor::menuItemSwatchSize(),
                                                       Qt::SolidPattern, false, Qt::black, Qt::SolidLine,
                                                       true, 0));
}

void QMenuNamedColors::makeSwatches()
{
    // While m_bSwatchesMade is false, placeColor leaves out the icons, and the loop below paints
    // them for grid and list alike. Once the flag is set, placeColor paints each new command
    // itself.
    placeGridColors();
    if (m_bSwatchesMade)
        return;
    m_bSwatchesMade = true;
    for (QAction* p : qAsConst(m_vColorActions))
        p->setIcon(swatchOf(p->data().value<QColor>()));
}

// Both forms start from the same two commands and the same colour table. A list gets its colour
// entries here, while a grid only keeps a copy of the table and leaves the buttons to
// placeGridColors. A choice in either form ends in colorPicked.
QMenuNamedColors::QMenuNamedColors(bool bGrid, bool bTransparent, QWidget* pParent)
    : QMenu(pParent), m_bGrid(bGrid)
{
    // The window builds several of these menus and most are never opened: the colour
    // buttons of a grid are made and the swatches painted when the menu is about to show
    // for the first time.
    connect(this, &QMenu::aboutToShow, this, &QMenuNamedColors::makeSwatches); // places the grid first
    // A column count below 1 would leave the grid without a column; one column then.
    m_nColumns = std::max(1, g_xOpt.m_nAppUIColNumOfColorList);

    QAction* pFirst = bTransparent ? popupAction(this, QStringLiteral("Info.Misc.Transparent"),
                                                 QStringLiteral("Transparent"))
                                   : popupAction(this, QStringLiteral("Info.Misc.SystemDefaults"),
                                                 QStringLiteral("System defaults"));
    if (bTransparent)
        connect(pFirst, &QAction::triggered, this, &QMenuNamedColors::onTransparentColor);
    else
        connect(pFirst, &QAction::triggered, this, &QMenuNamedColors::onSysDefaultColor);
    QAction* pMore =
        popupAction(this, QStringLiteral("Info.Misc.MoreColor"), QStringLiteral("More colors ..."));
    connect(pMore, &QAction::triggered, this, &QMenuNamedColors::onMoreColor);

    if (!m_bGrid) {
        // These three entries must be in place before the first addColor: placeColor takes a count
        // of exactly three to mean that the list has no colour yet.
        addAction(pFirst);
        addSeparator();
        addAction(pMore);
        int nAdded = 0;
        for (const auto& xNamed : g_xOpt.m_vNamedColors) {
            if (QComboBoxColor::isSkippedName(xNamed.first))
                continue;
            addColor(xNamed.first, xNamed.second);
            ++nAdded;
        }
        // Without colours the count has to stay at three, or placeColor would no longer recognise
        // the empty list when a colour is added later.
        if (nAdded > 0)
            addSeparator();
        return;
    }

    auto* pVBox = new QVBoxLayout;
    pVBox->setAlignment(Qt::AlignCenter);
    pVBox->setContentsMargins(5, 5, 5, 5);
    pVBox->setSpacing(2);
    // The object name is "Transparent" also when the command is System defaults, so a style rule
    // or lookup by that name covers both.
    pVBox->addWidget(commandButton(this, QStringLiteral("Transparent"), pFirst));
    m_pGrid = new QGridLayout;
    m_pGrid->setAlignment(Qt::AlignCenter);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    m_pGrid->setSpacing(0);
    pVBox->addLayout(m_pGrid);
    // The table and the swatch size as they are now, for the buttons made later.
    m_vPendingColors = g_xOpt.m_vNamedColors;
    m_szPendingSwatch = QComboBoxColor::menuItemSwatchSize();
    m_bGridColorsPending = true;
    pVBox->addWidget(commandButton(this, QStringLiteral("MoreColors"), pMore));
    setLayout(pVBox);
}

void QMenuNamedColors::placeGridColors()
{
    if (!m_bGridColorsPending)
        return;
    m_bGridColorsPending = false;
    // Moving the copy into a local frees it on return, and clear() then gives the moved-from
    // member a defined, empty state.
    const QVector<QPair<QString, QColor>> vColors = std::move(m_vPendingColors);
    m_vPendingColors.clear();
    for (const auto& xNamed : vColors) {
        if (!QComboBoxColor::isSkippedName(xNamed.first))
            placeColor(xNamed.first, xNamed.second, m_szPendingSwatch);
    }
    // The menu's least size follows the buttons before it is placed on screen.
    if (layout())
        layout()->activate();
}

void QMenuNamedColors::addColor(const QString& sName, const QColor& clr)
{
    // The pending table colours go first, so an added colour follows them in the grid. They come
    // from the copy taken at construction; a colour that onMoreColor has just appended to the
    // shared table is therefore not placed twice.
    placeGridColors();
    placeColor(sName, clr, QComboBoxColor::menuItemSwatchSize());
}

void QMenuNamedColors::placeColor(const QString& sName, const QColor& clr, const QSize& szSwatch)
{
    const QString sText = QComboBoxColor::displayNameOf(sName);
    auto* pAction = new QAction(this);
    // A grid button shows only the swatch, so there the name appears in the tool tip alone.
    if (!m_bGrid)
        pAction->setText(sText);
    pAction->setToolTip(sText);
    // The action carries its colour as data; makeSwatches, setCurrentColor and onColorBtnClicked
    // read it back from there.
    pAction->setData(QVariant::fromValue(clr));
    connect(pAction, &QAction::triggered, this, &QMenuNamedColors::onColorBtnClicked);
    if (m_bSwatchesMade)
        pAction->setIcon(swatchOf(clr));

    if (m_bGrid) {
        auto* pBtn = new QToolButtonTransparent(this);
        pBtn->setDefaultAction(pAction);
        pBtn->setAutoRaise(false);
        pBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
        pBtn->setIconSize(szSwatch);
        // Fills the grid row by row: with 12 columns, the button with index 13 goes to row 1,
        // column 1. The counter advances only for buttons really placed, so skipped names leave no
        // gaps, and the column count of at least 1 keeps the division valid.
        m_pGrid->addWidget(pBtn, m_nBtnsPlaced / m_nColumns, m_nBtnsPlaced % m_nColumns);
        ++m_nBtnsPlaced;
        m_vColorActions.append(pAction);
        return;
    }

    const QList<QAction*> vActions = actions();
    // The first colour brings its own separator: first, separator, More becomes first, separator,
    // colour, separator, More. During construction the next ones go before the second-last entry,
    // which is that new separator, and so keep table order. Once the constructor has added its
    // closing separator, the second-last entry is More colors itself, and a later colour lands
    // directly above it.
    if (vActions.size() == 3) {
        QAction* pSep = insertSeparator(vActions.at(2));
        insertAction(pSep, pAction);
    } else if (vActions.size() >= 4) {
        insertAction(vActions.at(vActions.size() - 2), pAction);
    } else {
        qCritical().noquote() << QStringLiteral("Wrong code in QMenuNamedColors::addColor().");
        return;
    }
    pAction->setCheckable(true);
    m_vColorActions.append(pAction);
}

bool QMenuNamedColors::setCurrentColor(const QColor& clr)
{
    if (m_bGrid)
        return false;
    bool bMatched = false;
    for (QAction* pAction : qAsConst(m_vColorActions)) {
        const bool bThis = pAction->data().value<QColor>() == clr;
        // Each entry is set or cleared on its own, without an exclusive group, so two names for an
        // equal colour are both checked, and a colour not in the list leaves none checked.
        pAction->setChecked(bThis);
        bMatched = bMatched || bThis;
    }
    return bMatched;
}

void QMenuNamedColors::onColorBtnClicked()
{
    // The menu is closed before the signal goes out, so receivers run with the pop-up gone.
    close();
    // sender() is set only while a signal is being delivered; a direct call of this slot finds no
    // action and emits nothing.
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    const QColor clr = pAction->data().value<QColor>();
    // An invalid colour stands for System defaults in colorPicked, so one from a colour entry must
    // not be passed on.
    if (clr.isValid())
        emit colorPicked(clr);
}

void QMenuNamedColors::onTransparentColor()
{
    close();
    emit colorPicked(QColor(Qt::transparent));
}

void QMenuNamedColors::onSysDefaultColor()
{
    close();
    emit colorPicked(QColor());
}

void QMenuNamedColors::onMoreColor()
{
    close();
    bool bAccepted = false;
    const QColor clr = _CComDlg::getColor(
        bAccepted, QMainWndBase::s_pMainWnd,
        g_xOpt.msgOf(QStringLiteral("Dlg.MoreColor.Caption"), QStringLiteral("Pick a color")),
        QColor(Qt::black));
    if (!bAccepted || !clr.isValid())
        return;
    // A colour that the table already holds is reported without a second entry under a hex name.
    for (const auto& xNamed : qAsConst(g_xOpt.m_vNamedColors)) {
        if (xNamed.second == clr) {
            emit colorPicked(clr);
            return;
        }
    }
    // A custom colour joins the table (in memory only) under its hex name, so that every
    // colour list built later in this run offers it too.
    const QString sName = clr.name();
    // name() yields "#rrggbb" without alpha, for example "#ff8000" for 255, 128, 0. A colour that
    // differs from an earlier custom one only in alpha therefore finds the same name and replaces
    // its value instead of adding a row.
    bool bFound = false;
    for (auto& xNamed : g_xOpt.m_vNamedColors) {
        if (xNamed.first == sName) {
            xNamed.second = clr;
            bFound = true;
            break;
        }
    }
    if (!bFound)
        g_xOpt.m_vNamedColors.append(qMakePair(sName, clr));
    // Both lookup maps have to follow the table: one is keyed by the lower-case name, the other by
    // the hex form of the colour.
    g_xOpt.m_mColorsByName.insert(sName.toLower(), clr);
    g_xOpt.m_mNamesByColor.insert(clr.name(), sName);
    addColor(sName, clr);
    emit colorPicked(clr);
}
