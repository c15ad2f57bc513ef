/*
 * Fills a sortable list with one row per plug-in and opens the source of the chosen one in a
 * read-only text box. The constructor builds the widgets, loads the rows, and only then connects
 * the list's selection signal, because the handler needs the buttons. Each row carries two hidden
 * values: its number, which the row item's comparison uses for column 0, and its full path, which
 * the source view reads back. Column positions are the shared contract: header texts, widths, cell
 * order and the two index lists in the class must agree.
 */
#include "plugins/QDlgPluginManager.h"

#include "core/LocalFile.h"
#include "core/TextFile.h"
#include "plugins/PluginItems.h"
#include "plugins/QDlgTextBox.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QCheckBoxEx.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTreeWidgetEx.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

// Works for a row outside a tree as well: without a tree the sort column counts as 0. Comparing
// bytes puts capitals before small letters, so "Zip" comes before "abc".
bool QDlgPluginsManage::_CTreeWidgetItem::operator<(const QTreeWidgetItem& xOther) const
{
    const QTreeWidget* pTree = treeWidget();
    const int nCol = pTree ? pTree->sortColumn() : 0;
    if (nCol != 0)
        return qstrcmp(text(nCol).toLocal8Bit(), xOther.text(nCol).toLocal8Bit()) < 0;
    // The number is compared as an integer from the user data; as cell text, "10" would sort
    // before "2".
    return data(0, Qt::UserRole).toInt() < xOther.data(0, Qt::UserRole).toInt();
}

QDlgPluginsManage::QDlgPluginsManage(QWidget* pParent) : QDialogEx(pParent)
{
    setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.ManagePlugins.Caption"), QStringLiteral("Manage plugins")));
    m_pDescr = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.ManagePlugins.Descr"), QStringLiteral("List of installed plugins")),
        this);

    m_pList = new QTreeWidgetEx(this);
    m_pList->setObjectName(QStringLiteral("PluginList"));
    m_pList->setAnimated(false);
    m_pList->setRootIsDecorated(false);
    m_pList->setAlternatingRowColors(false);
    m_pList->setSortingEnabled(true);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setFrameShape(QFrame::StyledPanel);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pList->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The zoom level is a percentage, and the cast cuts off the fraction: size 15 at zoom 125
    // gives 18.75, so 18 pixels.
    const int nIcon =
        static_cast<int>(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
    m_pList->setIconSize(QSize(nIcon, nIcon));

    // The translated text also sets the number of columns, so a translation must keep the same
    // number of "|" parts in the same order as the cells built in loadPluginsItems.
    const QStringList vHeaders =
        g_xOpt
            .msgOf(
                QStringLiteral("List.Header.Plugins"),
                QStringLiteral("No.|Filename|Shortcut Key|Caption|Description|Revision|App Version|Directory|"
                               "Plugin ID|Categories|Positioning Tag|Conditions|OS Platform|Author"))
            .split(QLatin1Char('|'));
    m_pList->setColumnCount(vHeaders.size());
    m_pList->setHeaderLabels(vHeaders);
    const int vWidths[] = {30, 150, 100, 200, 250, 80, 80, 250, 200, 300, 100, 300, 80, 100};
    // Stops at the shorter of the two lists, so a header text with fewer parts doesn't run past
    // the last column.
    for (int i = 0; i < int(sizeof(vWidths) / sizeof(vWidths[0])) && i < vHeaders.size(); ++i)
        m_pList->setColumnWidth(i, vWidths[i]);

    // Runs after the widths are set, because it then fits some of the columns to their contents
    // and that result has to win.
    loadPluginsItems();
    m_pList->sortByColumn(0, Qt::AscendingOrder);

    m_pBtnViewSource = new QPushButtonEx(
        QStringLiteral("Dlg.ManagePlugins.ViewSource"),
        QStringLiteral("View source code|View source code of the currently selected plugin"), this);
    m_pBtnMorePlugins =
        new QPushButtonEx(QStringLiteral("Dlg.ManagePlugins.MorePlugins"),
                          QStringLiteral("Find more plugins|Find more plugins in the GIT repository"), this);
    // Hidden, yet still created and connected, so code that gets it from morePluginsButton() can
    // show it.
    m_pBtnMorePlugins->hide();
    m_pBtnPluginAPIs =
        new QPushButtonEx(QStringLiteral("Dlg.ManagePlugins.PluginAPIs"),
                          QStringLiteral("Plugin development|View more info on plugin developement"), this);
    QPushButtonEx* pClose = QPushButtonEx::closeBtn(this);
    pClose->setDefault(true);
    for (QPushButtonEx* p : {m_pBtnViewSource, m_pBtnMorePlugins, m_pBtnPluginAPIs})
        p->setMinimumWidth(160);
    pClose->setMinimumWidth(100);
    connect(m_pBtnViewSource, &QPushButton::clicked, this, &QDlgPluginsManage::onViewSourceCode);
    connect(m_pBtnMorePlugins, &QPushButton::clicked, this, &QDlgPluginsManage::onFindMorePlugins);
    connect(m_pBtnPluginAPIs, &QPushButton::clicked, this, &QDlgPluginsManage::onFindPluginAPIs);
    connect(pClose, &QPushButton::clicked, this, &QDlgPluginsManage::reject);

    m_pChkDetails = new QCheckBoxEx(this);
    m_pChkDetails->setObjectName(QStringLiteral("Details"));
    g_xOpt.setButtonDispInfo(QStringLiteral("Dlg.ManagePlugins.Details"),
                             QStringLiteral("Detailed info|List out all attributes of plugins"),
                             m_pChkDetails);
    // Connected before the stored choice is applied. If that choice is "checked", the change of
    // state already runs onToggleDetailedView, which needs nothing but the list and this check
    // box.
    connect(m_pChkDetails, &QCheckBox::stateChanged, this, &QDlgPluginsManage::onToggleDetailedView);
    m_pChkDetails->setChecked(g_xOpt.m_bDlgPluginListShowDetails);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &QDlgPluginsManage::onUpdateButtons);

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(m_pDescr);
    pTop->addStretch();
    pTop->addWidget(m_pChkDetails);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pBtnViewSource);
    pButtons->addWidget(m_pBtnMorePlugins);
    pButtons->addWidget(m_pBtnPluginAPIs);
    pButtons->addStretch();
    pButtons->addWidget(pClose);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    pLayout->addWidget(_CGuiUtils::blankOverlaid(m_pList, this));
    pLayout->addLayout(pButtons);

    resize(_CGuiUtils::sizeOfWidget(this, 0.8, 2.0 / 3.0, true));
    // Needed when the stored choice is "unchecked": the check box then never changed state, no
    // signal came, and the detail columns would still be showing.
    onToggleDetailedView();
    onUpdateButtons();
}

QDlgPluginsManage::~QDlgPluginsManage()
{
    // The list clears its selection while it is destroyed; the buttons may be gone by then.
    disconnect(m_pList, nullptr, this, nullptr);
}

// Turns the plug-in catalogue into rows. An entry that can't be read or has no action is skipped
// before the number goes up, so the numbers have no gaps: if the second of three entries is
// skipped, the rows are 1 and 2.
void QDlgPluginsManage::loadPluginsItems()
{
    static const QRegularExpression s_rePlugin(QStringLiteral("\\s*\\(Plugin\\)$"));
    int nRow = 0;
    for (int i = 0; i < int(_CPluginItems::s_vItems.size()); ++i) {
        _CPluginItem x;
        if (!_CPluginItems::getPluginItem(i, x) || !x.m_pAction)
            continue;
        ++nRow;
        QString sDescr = x.m_pAction->statusTip();
        // Drops the marker at the end of the status tip: "Sort lines (Plugin)" becomes "Sort
        // lines". The same words in the middle of the text stay.
        sDescr.remove(s_rePlugin);
        // The order must follow the header texts, and the indexes in m_vDetailColumns and
        // m_vFittedColumns refer to it: 5 is the revision, 8 the ID, 12 the platforms. A cell
        // inserted in the middle shifts them all.
        const QStringList vCells = {QString::number(nRow),
                                    QFileInfo(x.m_sFilePath).fileName(),
                                    x.m_pAction->shortcut().toString(QKeySequence::NativeText),
                                    x.m_pAction->text(),
                                    sDescr.trimmed(),
                                    x.m_sRevision,
                                    QStringLiteral("Ver [%1 - %2]").arg(x.m_sAppVerMin, x.m_sAppVerMax),
                                    _CLocalFile::dirOf(x.m_sFilePath, true),
                                    x.m_sID,
                                    x.m_vCategories.join(QStringLiteral("; ")),
                                    x.m_sPosition,
                                    x.m_vConditions.join(QStringLiteral("; ")),
                                    x.m_vPlatforms.join(QStringLiteral("; ")),
                                    x.m_sAuthor};
        auto* pItem = new _CTreeWidgetItem;
        for (int c = 0; c < vCells.size() && c < m_pList->columnCount(); ++c)
            pItem->setText(c, vCells[c]);
        // Both hidden values are set before the row enters the list, which has sorting switched on
        // and may compare the row from then on.
        pItem->setData(0, Qt::UserRole, nRow);
        pItem->setData(1, Qt::UserRole, x.m_sFilePath);
        m_pList->addTopLevelItem(pItem);
    }
    // Overrides the fixed widths for short columns such as the number and the shortcut.
    for (int c : m_vFittedColumns) {
        if (c < m_pList->columnCount())
            m_pList->resizeColumnToContents(c);
    }
}

void QDlgPluginsManage::onToggleDetailedView()
{
    const bool bShow = m_pChkDetails && m_pChkDetails->isChecked();
    for (int c : m_vDetailColumns)
        m_pList->setColumnHidden(c, !bShow);
}

void QDlgPluginsManage::onUpdateButtons()
{
    m_pBtnViewSource->setEnabled(!m_pList->selectedItems().isEmpty());
}

void QDlgPluginsManage::onViewSourceCode()
{
    // Uses the current row, while the button's state follows the selection; the null test covers a
    // call with no current row.
    QTreeWidgetItem* pItem = m_pList->currentItem();
    if (!pItem)
        return;
    // Column 1 displays the bare file name; the full path is in its user data.
    const QString sPath = pItem->data(1, Qt::UserRole).toString();
    if (!QFileInfo(sPath).isFile())
        return;
    QWidget* pParent = QMainWndBase::s_pMainWnd;
    // Plain and read-only with an empty OK caption, which leaves the box with a close button
    // alone. It lives on the stack and never enters the text box's tag cache, so finishing it
    // doesn't schedule a deletion.
    QDlgTextBox xBox(pParent, false, true, QString(), QString());
    xBox.resize(_CGuiUtils::sizeOfWidget(&xBox, 0.8, 0.9, false));
    xBox.setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.ManagePlugins.ViewSource.Title"),
                                     QStringLiteral("View source code")));
    xBox.setDescrText(g_xOpt.msgOf(QStringLiteral("Dlg.ManagePlugins.ViewSource.Descr"),
                                   QStringLiteral("Source code of the plugin:")) +
                      QLatin1Char(' ') + sPath);
    xBox.setPlainText(_CTextFile::load(sPath, QString()));
    xBox.setSyntaxExt(QStringLiteral("kvxjs"));
    xBox.setWordwrap(false);
    xBox.exec();
}

void QDlgPluginsManage::onFindMorePlugins()
{
    emit findMorePlugins();
}

void QDlgPluginsManage::onFindPluginAPIs()
{
    emit findPluginAPIs();
}

void QDlgPluginsManage::reject()
{
    // Saved before the base class closes the dialog; the next manager starts with this choice.
    g_xOpt.m_bDlgPluginListShowDetails = m_pChkDetails->isChecked();
    QDialogEx::reject();
}
