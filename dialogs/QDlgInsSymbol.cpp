// The insert-symbol dialog.
#include "dialogs/QDlgInsSymbol.h"

#include "core/FindOrAppendPair.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QPushButtonEx.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <iterator>

namespace {
// The HTML 4.01 symbol entities in their standard order, without sigmaf, weierp, image
// and real, with copy and reg (Latin-1) before trade.
const QDlgInsSymbol::_CSymbolDef s_vSymbols[] = {
    {"fnof", 0x0192, "Latin small f with hook", 1},
    {"Alpha", 0x0391, "Greek capital letter alpha", 2},
    {"Beta", 0x0392, "Greek capital letter beta", 2},
    {"Gamma", 0x0393, "Greek capital letter gamma", 2},
    {"Delta", 0x0394, "Greek capital letter delta", 2},
    {"Epsilon", 0x0395, "Greek capital letter epsilon", 2},
    {"Zeta", 0x0396, "Greek capital letter zeta", 2},
    {"Eta", 0x0397, "Greek capital letter eta", 2},
    {"Theta", 0x0398, "Greek capital letter theta", 2},
    {"Iota", 0x0399, "Greek capital letter iota", 2},
    {"Kappa", 0x039A, "Greek capital letter kappa", 2},
    {"Lambda", 0x039B, "Greek capital letter lambda", 2},
    {"Mu", 0x039C, "Greek capital letter mu", 2},
    {"Nu", 0x039D, "Greek capital letter nu", 2},
    {"Xi", 0x039E, "Greek capital letter xi", 2},
    {"Omicron", 0x039F, "Greek capital letter omicron", 2},
    {"Pi", 0x03A0, "Greek capital letter pi", 2},
    {"Rho", 0x03A1, "Greek capital letter rho", 2},
    {"Sigma", 0x03A3, "Greek capital letter sigma", 2},
    {"Tau", 0x03A4, "Greek capital letter tau", 2},
    {"Upsilon", 0x03A5, "Greek capital letter upsilon", 2},
    {"Phi", 0x03A6, "Greek capital letter phi", 2},
    {"Chi", 0x03A7, "Greek capital letter chi", 2},
    {"Psi", 0x03A8, "Greek capital letter psi", 2},
    {"Omega", 0x03A9, "Greek capital letter omega", 2},
    {"alpha", 0x03B1, "Greek small letter alpha", 2},
    {"beta", 0x03B2, "Greek small letter beta", 2},
    {"gamma", 0x03B3, "Greek small letter gamma", 2},
    {"delta", 0x03B4, "Greek small letter delta", 2},
    {"epsilon", 0x03B5, "Greek small letter epsilon", 2},
    {"zeta", 0x03B6, "Greek small letter zeta", 2},
    {"eta", 0x03B7, "Greek small letter eta", 2},
    {"theta", 0x03B8, "Greek small letter theta", 2},
    {"iota", 0x03B9, "Greek small letter iota", 2},
    {"kappa", 0x03BA, "Greek small letter kappa", 2},
    {"lambda", 0x03BB, "Greek small letter lambda", 2},
    {"mu", 0x03BC, "Greek small letter mu", 2},
    {"nu", 0x03BD, "Greek small letter nu", 2},
    {"xi", 0x03BE, "Greek small letter xi", 2},
    {"omicron", 0x03BF, "Greek small letter omicron", 2},
    {"pi", 0x03C0, "Greek small letter pi", 2},
    {"rho", 0x03C1, "Greek small letter rho", 2},
    {"sigma", 0x03C3, "Greek small letter sigma", 2},
    {"tau", 0x03C4, "Greek small letter tau", 2},
    {"upsilon", 0x03C5, "Greek small letter upsilon", 2},
    {"phi", 0x03C6, "Greek small letter phi", 2},
    {"chi", 0x03C7, "Greek small letter chi", 2},
    {"psi", 0x03C8, "Greek small letter psi", 2},
    {"omega", 0x03C9, "Greek small letter omega", 2},
    {"thetasym", 0x03D1, "Greek small letter theta symbol", 2},
    {"upsih", 0x03D2, "Greek upsilon with hook symbol", 2},
    {"piv", 0x03D6, "Greek pi symbol", 2},
    {"bull", 0x2022, "bullet, black small circle", 3},
    {"hellip", 0x2026, "horizontal ellipsis, three dot leader", 3},
    {"prime", 0x2032, "prime, minutes, feet", 3},
    {"Prime", 0x2033, "double prime, seconds, inches", 3},
    {"oline", 0x203E, "overline, spacing overscore", 3},
    {"frasl", 0x2044, "fraction slash", 3},
    {"copy", 0x00A9, "copyright", 4},
    {"reg", 0x00AE, "Registered", 4},
    {"trade", 0x2122, "trade mark sign", 4},
    {"alefsym", 0x2135, "alef symbol, first transfinite cardinal", 4},
    {"larr", 0x2190, "leftward arrow", 5},
    {"uarr", 0x2191, "upward arrow", 5},
    {"rarr", 0x2192, "rightward arrow", 5},
    {"darr", 0x2193, "downward arrow", 5},
    {"harr", 0x2194, "left right arrow", 5},
    {"crarr", 0x21B5, "downward arrow with corner leftward, carriage return", 5},
    {"lArr", 0x21D0, "leftward double arrow", 5},
    {"uArr", 0x21D1, "upward double arrow", 5},
    {"rArr", 0x21D2, "rightward double arrow", 5},
    {"dArr", 0x21D3, "downward double arrow", 5},
    {"hArr", 0x21D4, "left right double arrow", 5},
    {"forall", 0x2200, "for all", 7},
    {"part", 0x2202, "partial differential", 7},
    {"exist", 0x2203, "there exists", 7},
    {"empty", 0x2205, "empty set, null set, diameter", 7},
    {"nabla", 0x2207, "nabla, backward difference", 7},
    {"isin", 0x2208, "element of", 7},
    {"notin", 0x2209, "not an element of", 7},
    {"ni", 0x220B, "contains as member", 7},
    {"prod", 0x220F, "n-ary product, product sign", 7},
    {"sum", 0x2211, "n-ary sumation", 7},
    {"minus", 0x2212, "minus sign", 7},
    {"lowast", 0x2217, "asterisk operator", 7},
    {"radic", 0x221A, "square root, radical sign", 7},
    {"prop", 0x221D, "proportional to", 7},
    {"infin", 0x221E, "infinity", 7},
    {"ang", 0x2220, "angle", 7},
    {"and", 0x2227, "logical and, wedge", 7},
    {"or", 0x2228, "logical or, vee", 7},
    {"cap", 0x2229, "intersection, cap", 7},
    {"cup", 0x222A, "union, cup", 7},
    {"int", 0x222B, "integral", 7},
    {"there4", 0x2234, "therefore", 7},
    {"sim", 0x223C, "tilde operator, varies with, similar to", 7},
    {"cong", 0x2245, "approximately equal to", 7},
    {"asymp", 0x2248, "almost equal to, asymptotic to", 7},
    {"ne", 0x2260, "not equal to", 7},
    {"equiv", 0x2261, "identical to", 7},
    {"le", 0x2264, "less-than or equal to", 7},
    {"ge", 0x2265, "greater-than or equal to", 7},
    {"sub", 0x2282, "subset of", 7},
    {"sup", 0x2283, "superset of", 7},
    {"nsub", 0x2284, "not a subset of", 7},
    {"sube", 0x2286, "subset of or equal to", 7},
    {"supe", 0x2287, "superset of or equal to", 7},
    {"oplus", 0x2295, "circled plus, direct sum", 7},
    {"otimes", 0x2297, "circled times, vector product", 7},
    {"perp", 0x22A5, "up tack, orthogonal to, perpendicular", 7},
    {"sdot", 0x22C5, "dot operator", 7},
    {"lceil", 0x2308, "left ceiling, apl upstile", 8},
    {"rceil", 0x2309, "right ceiling", 8},
    {"lfloor", 0x230A, "left floor, apl downstile", 8},
    {"rfloor", 0x230B, "right floor", 8},
    {"lang", 0x2329, "left-pointing angle bracket, bra", 8},
    {"rang", 0x232A, "right-pointing angle bracket, ket", 8},
    {"loz", 0x25CA, "lozenge", 6},
    {"spades", 0x2660, "black spade suit", 9},
    {"clubs", 0x2663, "black club suit, shamrock", 9},
    {"hearts", 0x2665, "black heart suit, valentine", 9},
    {"diams", 0x2666, "black diamond suit", 9},
};
// The build stops if a row is added or dropped without changing this number.
static_assert(std::size(s_vSymbols) == 122, "122 symbols");

// Draws one character centred in a square of nSide pixels. The code is a single UTF-16 unit, which
// covers the whole table. The font size is in points, so the glyph's share of the square depends
// on the screen: at 96 dots per inch 24 points are 32 pixels and 72 points are 96 pixels, the two
// sides _CSymbol asks for.
QPixmap paintSymbol(unsigned short nCode, int nSide, int nPointSize, bool bIcon)
{
    QPixmap xPix(nSide, nSide);
    // A new pixmap has undefined content, so it is filled before painting. Icons stay transparent
    // to show the list's background; the preview gets its own white ground.
    xPix.fill(bIcon ? QColor(Qt::transparent) : QColor(Qt::white));
    QPainter xPainter(&xPix);
    QFont xFont = xPainter.font();
    // font() gives a copy, so the size takes effect only through setFont below.
    xFont.setPointSize(nPointSize);
    xPainter.setFont(xFont);
    // Only the icon lies on the themed background and needs a white pen in dark mode. On the white
    // ground of the preview a white glyph would vanish. The mode is read once, when the picture is
    // painted.
    if (bIcon && g_xOpt.isDarkMode())
        xPainter.setPen(Qt::white);
    xPainter.drawText(QRect(0, 0, nSide, nSide), Qt::AlignCenter, QString(QChar(nCode)));
    return xPix;
}
} // namespace

// Prepares everything the dialog shows for one symbol, so that moving through the list paints
// nothing anew. The status tip is looked up under a key ending in the entity name, such as
// "Dlg.InsSymbol.StatusTip.larr", with the table's English text as the default. Both pictures are
// painted here, the 32-pixel icon for the list and the 96-pixel preview.
QDlgInsSymbol::_CSymbol::_CSymbol(unsigned short nCode, const QString& sEntity, const QString& sName,
                                  const QString& sDescr, SymbolFilter nGroup)
    : m_nCode(nCode), m_sEntity(sEntity),
      m_sStatusTip(g_xOpt.msgOf(QStringLiteral("Dlg.InsSymbol.StatusTip.") + sName, sDescr)),
      m_nGroup(nGroup), m_xIcon(paintSymbol(nCode, 32, 24, true)),
      m_xPreview(paintSymbol(nCode, 96, 72, false))
{
}

// Hands out the static table itself: the pointer stays valid while the program runs and must not
// be freed. The table has no end mark, so a caller that walks it needs the count; pnCount may be
// null if it does not.
const QDlgInsSymbol::_CSymbolDef* QDlgInsSymbol::symbolTable(int* pnCount)
{
    if (pnCount)
        *pnCount = static_cast<int>(std::size(s_vSymbols));
    return s_vSymbols;
}

// Fills the list, then the filter, then creates the preview and the description, and selects a
// symbol last. That order matters: the slots write to widgets created late in this constructor, so
// nothing may change the current item before they exist.
QDlgInsSymbol::QDlgInsSymbol(QWidget* pParent) : QDialogEx(pParent)
{
    setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.InsSymbol.Caption"), QStringLiteral("Insert a specified symbol")));

    m_pSymbols = new QListWidget(this);
    m_pSymbols->setObjectName(QStringLiteral("Symbols"));
    m_pSymbols->setFrameShape(QFrame::StyledPanel);
    // Movement and flow first: the icon mode keeps them and wraps its rows.
    m_pSymbols->setMovement(QListView::Static);
    m_pSymbols->setFlow(QListView::LeftToRight);
    m_pSymbols->setViewMode(QListView::IconMode);
    m_pSymbols->setSpacing(4);
    m_pSymbols->setWordWrap(true);
    m_pSymbols->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pSymbols->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_pSymbols->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every cell is one 32-pixel icon: the layout need not measure each item.
    m_pSymbols->setUniformItemSizes(true);

    m_vAllItems.reserve(static_cast<int>(std::size(s_vSymbols)));
    // Each table row becomes one list item, in table order, so the first item is "fnof" and each
    // group's list keeps the order of the table.
    for (const _CSymbolDef& x : s_vSymbols) {
        const QString sName = QString::fromLatin1(x.pszName);
        // The result text is built here: "larr" becomes "&larr;". Entity names differ by case,
        // "Alpha" and "alpha" being two symbols, so the name must be used exactly as written.
        const _CSymbol xSymbol(x.nCode, QLatin1Char('&') + sName + QLatin1Char(';'), sName,
                               QString::fromLatin1(x.pszDescr), static_cast<SymbolFilter>(x.nGroup));
        // Creating the item with the list as parent appends it and makes the list its owner. The
        // pointers kept in m_mItemsByGroup and m_vAllItems are borrowed.
        auto* pItem = new QListWidgetItem(m_pSymbols);
        pItem->setIcon(QIcon(xSymbol.m_xIcon));
        // The item carries its whole symbol, so the slots need no lookup in the table.
        pItem->setData(Qt::UserRole, QVariant::fromValue(xSymbol));
        // The group number is the key the filter looks up later; the first item of a group creates
        // its list.
        m_mItemsByGroup[x.nGroup].append(pItem);
        m_vAllItems.append(pItem);
    }
    connect(m_pSymbols, &QListWidget::currentItemChanged, this, &QDlgInsSymbol::onCurSymbolChanged);
    // A double click makes the item current before this signal arrives, so accept finds the right
    // symbol through currentItem.
    connect(m_pSymbols, &QListWidget::itemDoubleClicked, this, &QDlgInsSymbol::accept);

    m_pFilter = new QComboBoxEx(this);
    m_pFilter->setObjectName(QStringLiteral("Filter"));
    // The position in this array is the group number, so the order must match the last column of
    // the symbol table: "Any" is 0, "Greek" 2, "Geometric Shapes" 6 and "Miscellaneous Symbols" 9.
    // A new entry in the middle would shift the groups behind it.
    struct
    {
        const char* pszKey;
        const char* pszDef;
    } const vFilters[] = {
        {"Dlg.InsSymbol.Filter.Any", "Any"},
        {"Dlg.InsSymbol.Filter.Latin", "Latin Extended"},
        {"Dlg.InsSymbol.Filter.Greek", "Greek"},
        {"Dlg.InsSymbol.Filter.Punctuation", "General Punctuation"},
        {"Dlg.InsSymbol.Filter.Symbols", "Letterlike Symbols"},
        {"Dlg.InsSymbol.Filter.Arrows", "Arrows"},
        {"Dlg.InsSymbol.Filter.Shapes", "Geometric Shapes"},
        {"Dlg.InsSymbol.Filter.MathOperators", "Mathematical Operators"},
        {"Dlg.InsSymbol.Filter.MiscTechnical", "Miscellaneous Technical"},
        {"Dlg.InsSymbol.Filter.MiscSymbols", "Miscellaneous Symbols"},
    };
    QVector<QPair<QString, int>> vChoices;
    int nGroup = 0;
    // nGroup counts along with the array, giving each caption its own position as the group.
    for (const auto& x : vFilters)
        findOrAppendPair(
            vChoices, g_xOpt.msgOf(QString::fromLatin1(x.pszKey), QString::fromLatin1(x.pszDef))) = nGroup++;
    // The group travels as item data, stored as an unsigned int, which is how
    // onSymbolsFilterChanged reads it back.
    for (const auto& x : vChoices)
        m_pFilter->insertItem(m_pFilter->count(), QIcon(), x.first,
                              QVariant::fromValue(static_cast<unsigned int>(x.second)));
    // Connected after the entries are in: a combo box selects its first entry by itself when it is
    // filled, and the filter must not run on that while the preview and description are still
    // missing.
    connect(m_pFilter, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QDlgInsSymbol::onSymbolsFilterChanged);

    auto* pFilterLabel =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.InsSymbol.Filter"), QStringLiteral("Filter:")), this);
    pFilterLabel->setBuddy(m_pFilter);
    m_pPreview = new QLabel(this);
    m_pPreview->setObjectName(QStringLiteral("Preview"));
    // The same side as the preview pictures _CSymbol paints; change the two together.
    m_pPreview->setFixedSize(96, 96);
    m_pPreview->setFrameShape(QFrame::Panel);
    m_pPreview->setFrameShadow(QFrame::Sunken);
    m_pDescription = new QLineEdit(this);
    m_pDescription->setObjectName(QStringLiteral("Description"));
    m_pDescription->setReadOnly(true);
    // With this policy the field emits a signal instead of opening its standard context menu.
    m_pDescription->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* pDescrLabel = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.InsSymbol.Description"), QStringLiteral("Description:")), this);
    pDescrLabel->setBuddy(m_pDescription);

    QPushButtonEx* pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    connect(pOk, &QPushButton::clicked, this, &QDlgInsSymbol::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pFilterRow = new QHBoxLayout;
    pFilterRow->addWidget(pFilterLabel);
    pFilterRow->addWidget(m_pFilter);
    pFilterRow->addStretch();
    auto* pDescrRow = new QHBoxLayout;
    pDescrRow->addWidget(pDescrLabel);
    pDescrRow->addWidget(m_pDescription);
    auto* pLeft = new QVBoxLayout;
    pLeft->addLayout(pFilterRow);
    pLeft->addWidget(_CGuiUtils::blankOverlaid(m_pSymbols, this));
    pLeft->addLayout(pDescrRow);
    auto* pBtns = new QVBoxLayout;
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);
    auto* pRight = new QVBoxLayout;
    pRight->addLayout(pBtns);
    pRight->addStretch();
    pRight->addWidget(m_pPreview);
    auto* pMain = new QHBoxLayout(this);
    pMain->addLayout(pLeft);
    pMain->addLayout(pRight);

    // Setting an index that is already current emits no signal, so this line alone may not run the
    // filter. That is why the first symbol is selected explicitly below, which also fills the
    // description and the preview through onCurSymbolChanged.
    m_pFilter->setCurrentIndex(0);
    if (!m_vAllItems.isEmpty())
        m_pSymbols->setCurrentItem(m_vAllItems.first());

    resize(_CGuiUtils::sizeOfWidget(this, 0.5, 0.5, true));
}

QDlgInsSymbol::~QDlgInsSymbol()
{
    // Drops the pointers, not the items. The list widget deletes those when it is destroyed as a
    // child of the dialog, after this body has run.
    m_mItemsByGroup.clear();
    m_vAllItems.clear();
}

// Hides and shows rows instead of rebuilding the list, so the item pointers stay valid, then moves
// the current item to the first visible symbol. Without that move accept could return a symbol the
// user no longer sees, since it takes the current item whether hidden or not.
void QDlgInsSymbol::onSymbolsFilterChanged(int iIndex)
{
    // A combo box reports -1 when it has no current entry; the list then stays as it is.
    if (iIndex < 0)
        return;
    const unsigned int nGroup = m_pFilter->itemData(iIndex, Qt::UserRole).toUInt();
    auto setHidden = [](QListWidgetItem* pItem, bool bHidden) {
        // Rows are hidden through the list, so an item that belongs to none is passed over.
        if (QListWidget* pList = pItem->listWidget())
            pList->setRowHidden(pList->row(pItem), bHidden);
    };
    // No symbol in the table has this group, so a lookup would find nothing; the whole list is
    // shown instead.
    if (nGroup == Any) {
        if (m_vAllItems.isEmpty())
            return;
        for (QListWidgetItem* p : qAsConst(m_vAllItems))
            setHidden(p, false);
        m_pSymbols->setCurrentItem(m_vAllItems.first());
        return;
    }
    // Hides the whole list first, which clears the previous filter, and then shows the rows of the
    // chosen group.
    for (QListWidgetItem* p : qAsConst(m_vAllItems))
        setHidden(p, true);
    // constFind leaves the map unchanged for an unknown group, where operator[] on a non-const map
    // would add an empty list. In that case the rows stay hidden and the current item does not
    // move.
    const auto it = m_mItemsByGroup.constFind(nGroup);
    if (it == m_mItemsByGroup.constEnd() || it->isEmpty())
        return;
    for (QListWidgetItem* p : *it)
        setHidden(p, false);
    // Choosing "Arrows" selects "larr", and "Geometric Shapes" leaves "loz" as the one visible
    // symbol.
    m_pSymbols->setCurrentItem(it->first());
}

// Takes the first argument of currentItemChanged, the new item, and ignores the previous one. The
// item is null when the list has no current item, and the last description and preview then stay.
void QDlgInsSymbol::onCurSymbolChanged(QListWidgetItem* pItem)
{
    if (!pItem)
        return;
    // Copies the symbol out of the item. Its pixmaps share their data, so the copy is cheap.
    const _CSymbol xSymbol = pItem->data(Qt::UserRole).value<_CSymbol>();
    m_pDescription->setText(xSymbol.m_sStatusTip);
    m_pPreview->setPixmap(xSymbol.m_xPreview);
}

// Stores the entity text, such as "&larr;", not the character itself, before the base class closes
// the dialog. With no current item m_sResult keeps its earlier value and the dialog is accepted
// all the same.
void QDlgInsSymbol::accept()
{
    if (QListWidgetItem* pItem = m_pSymbols->currentItem())
        m_sResult = pItem->data(Qt::UserRole).value<_CSymbol>().m_sEntity;
    QDialogEx::accept();
}
