// The style-sheet manager. It keeps no copy of the styles: every command re-reads the
// settings object's list, and each row finds its entry by the id in its user data.
#include "editors/QDlgStylesheetManage.h"

#include "core/IniValues.h"
#include "editors/NamedTextStyleIcon.h"
#include "editors/OptionsDlgHook.h"
#include "editors/QDlgTextCharFormat.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "settings/NamedTextStyles.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTextSampleWidget.h"
#include "widgets/QTreeWidgetEx.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const char* const s_lpszCmdPrefix = "Menu.StyleSheet.Item";
// Shown in the columns of properties that a style leaves unset.
const QString s_sNone = QStringLiteral("--");

// Ids from 300 up are the styles a user may rename; 299 is not one of them. An id of -1, which the
// commands below treat as no entry, passes too, so a caller that needs a real row has to check for
// one separately.
bool isUserStyle(const _CNamedTextStyle& x)
{
    return x.m_nID == -1 || x.m_nID >= 300;
}

// A label with a 60 x 12 swatch of the colour, framed in black.
QLabel* swatchLabel(const QColor& clr)
{
    QPixmap xPixmap(60, 12);
    xPixmap.fill(Qt::transparent);
    QPainter xPainter(&xPixmap);
    // A fully transparent colour is drawn as white, so the cell shows an empty framed box.
    xPainter.setBrush(QBrush(clr.alpha() == 0 ? QColor(Qt::white) : clr, Qt::SolidPattern));
    xPainter.setPen(QPen(Qt::black, 1));
    // A pen of width 1 adds one pixel to the given size, so the frame covers 59 x 11 pixels and
    // fits within the 60 x 12 pixmap.
    xPainter.drawRect(0, 0, 58, 10);
    // Painting has to be finished before the label takes the pixmap.
    xPainter.end();
    // Created without a parent, because setItemWidget in appendStyle hands the label over to the
    // list.
    auto* pLabel = new QLabel;
    pLabel->setPixmap(xPixmap);
    return pLabel;
}

// The table holds the portable form of the keys under the style's command id. It is converted for
// display to the form the platform uses, as on macOS with its key symbols.
QString shortcutTextOf(const _CNamedTextStyle& x)
{
    QString sPortable;
    iniGet(g_xOpt.m_xShortcutEntries, x.makeLocaleID(), sPortable, QString());
    if (sPortable.isEmpty())
        return s_sNone;
    return QKeySequence(sPortable, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

// The placeholder has two causes: the style does not set these attributes at all, or it sets them
// with all four switched off. Otherwise the words are joined without a blank, as in "Bold,Italic".
QString styleWordsOf(const _CNamedTextStyle& x)
{
    if (!x.m_bStyleSet)
        return s_sNone;
    QStringList v;
    if (x.m_bBold)
        v << g_xOpt.msgOf(QStringLiteral("Dlg.ManageTextStyle.Bold"), QStringLiteral("Bold"));
    if (x.m_bItalic)
        v << g_xOpt.msgOf(QStringLiteral("Dlg.ManageTextStyle.Italic"), QStringLiteral("Italic"));
    if (x.m_bUnderline)
        v << g_xOpt.msgOf(QStringLiteral("Dlg.ManageTextStyle.Underline"), QStringLiteral("Underline"));
    if (x.m_bStrikeout)
        v << g_xOpt.msgOf(QStringLiteral("Dlg.ManageTextStyle.StrikeOut"), QStringLiteral("Strike Out"));
    return v.isEmpty() ? s_sNone : v.join(QLatin1Char(','));
}

// The shortcut table without the entry of the key.
void dropShortcut(const QString& sKey)
{
    // The loop reads the old table while the kept entries go into a new one, which takes its place
    // after the loop has ended. Keys are compared whole, so an id that merely begins with sKey
    // survives.
    _CKeyValEntries xKept;
    const QMap<QString, QString>& m = g_xOpt.m_xShortcutEntries.entries();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        if (it.key() != sKey)
            iniPut(xKept, it.key(), it.value());
    g_xOpt.m_xShortcutEntries = xKept;
}

} // namespace

// Fills the list before the signals are connected, so no slot runs while the sample and the
// buttons do not exist yet. The closing call of onUpdateButtons then sets the first state of the
// buttons.
QDlgStylesheetManage::QDlgStylesheetManage(QWidget* pParent) : QDialogEx(pParent)
{
    setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.ManageTextStyle.Caption"), QStringLiteral("Manage stylesheet")));

    m_pList = new QTreeWidgetEx(this);
    m_pList->setObjectName(QStringLiteral("StyleList"));
    m_pList->setAnimated(false);
    m_pList->setRootIsDecorated(false);
    m_pList->setAlternatingRowColors(false);
    m_pList->setAllColumnsShowFocus(true);
    // The view starts no editing by itself. A name is edited when onRename or
    // onStylesheetItemClicked calls editItem.
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected for deletion; the other commands on a style are enabled for a
    // single selected row.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setFrameShape(QFrame::StyledPanel);
    m_pList->setContextMenuPolicy(Qt::NoContextMenu);
    // The zoom is a percentage and the result is cut to whole pixels: 16 at 150 gives 24, 15 at
    // 125 gives 18.
    const int nIcon = int(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
    m_pList->setIconSize(QSize(nIcon, nIcon));
    const QStringList vHeader =
        g_xOpt
            .msgOf(QStringLiteral("List.Header.Stylesheet"),
                   QStringLiteral("Name|Shortcut|Font Family|Size|Style|Foreground|Background"))
            .split(QLatin1Char('|'));
    // The translated header decides the number of columns. appendStyle fills columns 0 to 6, so a
    // translation has to keep seven parts.
    m_pList->setColumnCount(vHeader.size());
    m_pList->setHeaderLabels(vHeader);
    const QStringList vWidths = QStringLiteral("190,100,160,50,150,90,90").split(QLatin1Char(','));
    // Bounded by both lists, so a header with more or fewer parts than there are widths reads past
    // neither.
    for (int i = 0; i < vHeader.size() && i < vWidths.size(); ++i)
        m_pList->setColumnWidth(i, vWidths.at(i).toInt());
    for (const _CNamedTextStyle& x : g_xOpt.m_xTextStyle.m_vStyles)
        appendStyle(x);

    m_pSample = new QTextSampleWidget(
        this, g_xOpt.msgOf(QStringLiteral("Dlg.ManageTextStyle.Sample"),
                           QStringLiteral("Sample text: font, size, style, color, etc.")));
    m_pSample->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto button = [this](const char* pszKey, const char* pszDef, const char* pszName) {
        auto* p = new QPushButtonEx(QLatin1String(pszKey), QLatin1String(pszDef), this);
        p->setObjectName(QLatin1String(pszName));
        return p;
    };
    m_pBtnDelete = button("Dlg.ManageTextStyle.Delete", "Delete|Delete selected item(s)", "Delete");
    m_pBtnMoveUp = button("Dlg.ManageTextStyle.MoveUp", "Move up|Move current item up", "MoveUp");
    m_pBtnMoveDown = button("Dlg.ManageTextStyle.MoveDown", "Move down|Move current item down", "MoveDown");
    m_pBtnRename = button("Dlg.ManageTextStyle.Rename", "Rename|Rename the current item", "Rename");
    m_pBtnEdit = button("Dlg.ManageTextStyle.Edit", "Edit ...|Edit the current item", "Edit");
    m_pBtnShortcut = button("Dlg.ManageTextStyle.Shortcut",
                            "Shortcut ...|Define a shortcut key for the current item", "Shortcut");
    m_pBtnLoadDefaults = button("Dlg.ManageTextStyle.LoadDefaults",
                                "Load defaults|Load pre-defined stylesheet items", "LoadDefaults");
    QPushButtonEx* pBtnClose = QPushButtonEx::closeBtn(this);
    pBtnClose->setDefault(true);

    connect(m_pList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* pItem, QTreeWidgetItem*) { onCurStylesheetItemChanged(pItem); });
    // The delegate sends closeEditor after a cancelled edit as well as after a finished one, so
    // onCompleteRename has to compare the texts to see whether there is a new name.
    connect(m_pList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &QDlgStylesheetManage::onCompleteRename);
    connect(m_pList, &QTreeWidget::itemClicked, this, &QDlgStylesheetManage::onStylesheetItemClicked);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this,
            &QDlgStylesheetManage::onStylesheetsSelectionChanged);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &QDlgStylesheetManage::onUpdateButtons);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &QDlgStylesheetManage::onDelete);
    connect(m_pBtnMoveUp, &QPushButton::clicked, this, &QDlgStylesheetManage::onMoveUp);
    connect(m_pBtnMoveDown, &QPushButton::clicked, this, &QDlgStylesheetManage::onMoveDown);
    connect(m_pBtnRename, &QPushButton::clicked, this, &QDlgStylesheetManage::onRename);
    connect(m_pBtnEdit, &QPushButton::clicked, this, &QDlgStylesheetManage::onEditStylesheet);
    connect(m_pBtnShortcut, &QPushButton::clicked, this, &QDlgStylesheetManage::onCustomShortcut);
    connect(m_pBtnLoadDefaults, &QPushButton::clicked, this, &QDlgStylesheetManage::onRestoreDefTextStyles);
    // The commands write to the settings as they run, so leaving through reject discards nothing.
    connect(pBtnClose, &QPushButton::clicked, this, &QDlgStylesheetManage::reject);

    auto* pButtons = new QHBoxLayout;
    for (QPushButtonEx* p :
         {m_pBtnDelete, m_pBtnMoveUp, m_pBtnMoveDown, m_pBtnRename, m_pBtnEdit, m_pBtnShortcut})
        pButtons->addWidget(p);
    pButtons->addStretch();
    pButtons->addWidget(m_pBtnLoadDefaults);
    pButtons->addStretch();
    pButtons->addWidget(pBtnClose);
    auto* pMain = new QVBoxLayout(this);
    // The stretch factors 6 and 2 give the list three quarters of the height shared with the
    // sample.
    pMain->addWidget(_CGuiUtils::blankOverlaid(m_pList, this), 6);
    pMain->addWidget(m_pSample, 2);
    pMain->addLayout(pButtons);

    onUpdateButtons();
    resize(_CGuiUtils::sizeOfWidget(this, 2.0 / 3, 2.0 / 3, false));
}

QDlgStylesheetManage::~QDlgStylesheetManage()
{
    // The list empties itself while its siblings are already gone.
    m_pList->disconnect(this);
    // The delegate is a sender of its own, so cutting off the list does not cover its closeEditor.
    m_pList->itemDelegate()->disconnect(this);
}

// Builds one row at the end of the list. Rows have to be appended in the order of the settings
// list, because itemOfId uses the index there as the row number.
void QDlgStylesheetManage::appendStyle(const _CNamedTextStyle& x)
{
    auto* pItem = new QTreeWidgetItem(m_pList);
    // Every row can be edited as far as the view is concerned. Predefined styles are kept from it
    // by the isUserStyle checks in onUpdateButtons and onStylesheetItemClicked.
    pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
    // The id is the row's link to its style; sytleOfItem and onDelete read it back with
    // toLongLong.
    pItem->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(x.m_nID));
    pItem->setIcon(0, makeIcon(x, QSize()));
    pItem->setText(0, x.shownName());
    pItem->setText(1, shortcutTextOf(x));
    pItem->setText(2, x.m_bFamilySet ? x.m_sFontFamily : s_sNone);
    // A size below 1 counts as unset even when its flag is on. The format drops needless zeros:
    // 12.0 shows as "12", 10.5 as "10.5".
    pItem->setText(3, x.m_bSizeSet && x.m_dFontSize >= 1 ? QString::number(x.m_dFontSize, 'g', 6) : s_sNone);
    pItem->setText(4, styleWordsOf(x));
    for (int nCol : {5, 6}) {
        const bool bSet = nCol == 5 ? x.m_bForegroundSet : x.m_bBackgroundSet;
        // Works here because the item was created with the list as its parent and so already
        // belongs to it.
        if (bSet)
            m_pList->setItemWidget(pItem, nCol,
                                   swatchLabel(nCol == 5 ? x.m_clrForeground : x.m_clrBackground));
        else
            pItem->setText(nCol, s_sNone);
    }
}

void QDlgStylesheetManage::reloadStylesheet()
{
    m_pList->clear();
    for (const _CNamedTextStyle& x : g_xOpt.m_xTextStyle.m_vStyles)
        appendStyle(x);
    // clear has deleted the remembered item. A new row could be created at the same address, and
    // its first click would then count as the second.
    m_pLastClicked = nullptr;
}

// Row and settings index agree just as long as the list shows the current order, so this is for
// use after a reload, as in reloadAndSelect. An unknown id gives nullptr.
QTreeWidgetItem* QDlgStylesheetManage::itemOfId(qint64 nID) const
{
    const int i = g_xOpt.m_xTextStyle.indexOf(nID);
    return i >= 0 ? m_pList->topLevelItem(i) : nullptr;
}

void QDlgStylesheetManage::reloadAndSelect(qint64 nID)
{
    reloadStylesheet();
    if (QTreeWidgetItem* pItem = itemOfId(nID)) {
        // Making the row current also selects it, which through the connected slots refreshes the
        // sample and the buttons. When the id has no row, the list stays without a selection from
        // here.
        m_pList->setCurrentItem(pItem);
        m_pList->setFocus();
    }
}

// Hands out a copy; a change to it takes effect after it is written back with setStyleSheetItem,
// as onEditStylesheet does. Without an item the result is a default-constructed style.
_CNamedTextStyle QDlgStylesheetManage::sytleOfItem(QTreeWidgetItem* pItem) const
{
    _CNamedTextStyle x;
    if (pItem)
        g_xOpt.m_xTextStyle.getStyleSheetItem(pItem->data(0, Qt::UserRole).toLongLong(), x);
    return x;
}

_CNamedTextStyle QDlgStylesheetManage::curSytleItem() const
{
    return sytleOfItem(m_pList->currentItem());
}

// Combines the selection, the current row and the style's place in the settings list. The commands
// for one style act on the current row, hence the test for both in bOne.
void QDlgStylesheetManage::onUpdateButtons()
{
    const bool bOne = m_pList->selectedItems().size() == 1 && m_pList->currentItem();
    const _CNamedTextStyle x = curSytleItem();
    const int i = g_xOpt.m_xTextStyle.indexOf(x.m_nID);
    m_pBtnEdit->setEnabled(bOne);
    m_pBtnRename->setEnabled(bOne && isUserStyle(x));
    m_pBtnMoveUp->setEnabled(bOne && i > 0);
    // With five styles, the last has index 4, and 4 + 1 < 5 fails, so it cannot move down. An
    // index of -1, for a style not in the list, disables both moves.
    m_pBtnMoveDown->setEnabled(bOne && i >= 0 && i + 1 < g_xOpt.m_xTextStyle.m_vStyles.size());
    m_pBtnDelete->setEnabled(!m_pList->selectedItems().isEmpty());
    m_pBtnShortcut->setEnabled(bOne);
}

// Shows the style of the new current row in the sample. With no current row, pItem is null and the
// sample takes the values of a default-constructed style.
void QDlgStylesheetManage::onCurStylesheetItemChanged(QTreeWidgetItem* pItem)
{
    const _CNamedTextStyle x = sytleOfItem(pItem);
    _CWidgetDispAttr xAttr;
    xAttr.m_sFontFamily = x.m_sFontFamily;
    xAttr.m_bBold = x.m_bBold;
    xAttr.m_bItalic = x.m_bItalic;
    xAttr.m_bUnderline = x.m_bUnderline;
    xAttr.m_bStrikeout = x.m_bStrikeout;
    xAttr.m_clrForeground = x.m_clrForeground;
    xAttr.m_clrBackground = x.m_clrBackground;
    // The size alone has a fallback here: when it is unset or below 1, the sample uses the default
    // size of the rich-text editor.
    xAttr.m_dFontSize =
        x.m_bSizeSet && x.m_dFontSize >= 1 ? x.m_dFontSize : g_xOpt.m_xRichEditDefTxtFmt.m_dFontSize;
    m_pSample->setDisplayAttr(xAttr);
}

// The first click on a row is remembered, and the next click on the same row opens the name for
// editing, however much time lies between. Clicking another row starts again with that one.
void QDlgStylesheetManage::onStylesheetItemClicked(QTreeWidgetItem* pItem, int)
{
    if (pItem != m_pLastClicked) {
        m_pLastClicked = pItem;
        return;
    }
    if (isUserStyle(sytleOfItem(pItem)))
        m_pList->editItem(pItem, 0);
    // Forgotten in either case, so a third click counts as a first one again.
    m_pLastClicked = nullptr;
}

void QDlgStylesheetManage::onStylesheetsSelectionChanged()
{
    // With nothing selected the earlier click no longer counts, and the next click on that row
    // does not open the editor.
    if (m_pList->selectedItems().isEmpty())
        m_pLastClicked = nullptr;
}

// Just opens the editor and returns; the new name is handled by onCompleteRename once the editor
// closes.
void QDlgStylesheetManage::onRename()
{
    if (QTreeWidgetItem* pItem = m_pList->currentItem())
        m_pList->editItem(pItem, 0);
}

// Takes the text the editor left in the row and tries to make it the style's name. The settings
// decide: unless the rename succeeds there, the row gets its stored name back.
void QDlgStylesheetManage::onCompleteRename()
{
    QTreeWidgetItem* pItem = m_pList->currentItem();
    if (!pItem)
        return;
    const _CNamedTextStyle x = sytleOfItem(pItem);
    const QString sText = pItem->text(0);
    if (!sText.isEmpty() && sText != x.m_sName) {
        // Checked before the rename so that a name already taken gets its own message and not the
        // general one for failure.
        if (g_xOpt.m_xTextStyle.exists(sText)) {
            QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.StyleItemExists"),
                                 QStringLiteral("The style item already exists.")) +
                        QStringLiteral("\n\n") + sText,
                    QString(), false, 0, this)
                .warning();
        } else if (g_xOpt.m_xTextStyle.rename(x.m_nID, sText)) {
            emit stylesheetChanged();
            reloadAndSelect(x.m_nID);
            // The reload has deleted pItem, so the line at the end of the method must not be
            // reached from here.
            return;
        } else {
            QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.RenameStyleItem"),
                                 QStringLiteral("Failed to rename the style item.")),
                    QString(), false, 0, this)
                .warning();
        }
    }
    // Reached with an empty, unchanged, taken or refused name; the stored name replaces what was
    // typed.
    pItem->setText(0, x.m_sName);
}

// Works on a copy, so cancelling the dialog leaves the settings as they were. The list is rebuilt
// and the change announced after setStyleSheetItem has accepted the new values.
void QDlgStylesheetManage::onEditStylesheet()
{
    _CNamedTextStyle x = curSytleItem();
    if (x.m_nID == -1)
        return;
    QDlgTextCharFormat xDlg(
        this, QDlgTextCharFormat::EditStylesheet, false,
        g_xOpt.msgOf(QStringLiteral("Dlg.EditStylesheet.Caption"), QStringLiteral("Edit stylesheet")));
    xDlg.initWith(x.m_sName, x);
    if (xDlg.exec() != QDialog::Accepted)
        return;
    static_cast<_CTextStyle&>(x) = xDlg.m_xStyle; // id and name stay
    if (g_xOpt.m_xTextStyle.setStyleSheetItem(x.m_nID, x)) {
        emit stylesheetChanged();
        reloadAndSelect(x.m_nID);
    }
}

// The move happens in the settings list, and the row follows because the whole list is rebuilt
// from it. Selecting the style again by its id lets the button be pressed repeatedly for the same
// style.
void QDlgStylesheetManage::onMoveUp()
{
    const _CNamedTextStyle x = curSytleItem();
    if (x.m_nID != -1 && g_xOpt.m_xTextStyle.moveUp(x.m_nID)) {
        emit stylesheetChanged();
        reloadAndSelect(x.m_nID);
    }
}

void QDlgStylesheetManage::onMoveDown()
{
    const _CNamedTextStyle x = curSytleItem();
    if (x.m_nID != -1 && g_xOpt.m_xTextStyle.moveDown(x.m_nID)) {
        emit stylesheetChanged();
        reloadAndSelect(x.m_nID);
    }
}

void QDlgStylesheetManage::onDelete()
{
    // These pointers stay valid through the loop because the rows are rebuilt after it, not after
    // each removal.
    const QList<QTreeWidgetItem*> vSelected = m_pList->selectedItems();
    if (vSelected.isEmpty())
        return;
    if (g_xOpt.m_bAppPromptOnStylesheetDeletion) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.DeleteStyleItems"),
                                  QStringLiteral("Deleting the selected stylesheet items; Proceed?")),
                     QString(), false, 0, this);
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    int nCount = 0;
    for (QTreeWidgetItem* pItem : vSelected) {
        const qint64 nID = pItem->data(0, Qt::UserRole).toLongLong();
        _CNamedTextStyle x;
        // The command id is made from a style that carries nothing but the id, so it needs no
        // lookup in the settings.
        x.m_nID = nID;
        const QString sCmdId = x.makeLocaleID();
        // The action and the shortcut go along with a style that was really removed; for an id the
        // settings did not remove, both stay.
        if (g_xOpt.m_xTextStyle.remove(nID) > 0) {
            // Exactly this style's command: the id of style 30 begins those of 300 to 309.
            appActions().dropAction(sCmdId);
            dropShortcut(sCmdId);
            ++nCount;
        }
    }
    // One signal and one reload serve the whole batch, and neither happens when nothing was
    // removed.
    if (nCount > 0) {
        emit stylesheetChanged();
        reloadStylesheet();
    }
}

void QDlgStylesheetManage::onCustomShortcut()
{
    QTreeWidgetItem* pItem = m_pList->currentItem();
    if (!pItem)
        return;
    const _CNamedTextStyle x = sytleOfItem(pItem);
    // The shortcut column is filled from the settings when a row is built, so a true result calls
    // for a rebuild. The styles themselves are unchanged, and stylesheetChanged is not sent.
    if (_COptionsDlgHook::open(this, QLatin1String(s_lpszCmdPrefix), x.makeLocaleID()))
        reloadAndSelect(x.m_nID);
}

void QDlgStylesheetManage::onRestoreDefTextStyles()
{
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.ReloadDefaultStyles"),
                              QStringLiteral("Reload pre-defined stylesheet items; Proceed?")),
                 QString(), false, 0, this);
    // This question is asked each time, while the one in onDelete depends on a setting. Any answer
    // but yes leaves the styles untouched.
    if (!QMsgBox::isYes(xBox.confirm()))
        return;
    g_xOpt.createDefTextStyles();
    // The rows are built anew from the styles now in the settings, and none of them is selected
    // afterwards.
    reloadStylesheet();
}
