// The font dialog for HTML content.
#include "widgets/QDlgFontForHtml.h"

#include "settings/AppSettings.h"
#include "widgets/FontUtils.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTextSampleWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {
// Builds a font from separate controls and previews it in a sample. The writing-system table fills
// one box, whose choice narrows the family box. The style and size lists keep their values as user
// data, and curFont() combines the current rows with the family and the check boxes. Control slots
// refresh the sample through updateSample(), and accept() stores the same combination as the
// result.
struct _CWritingSystemDef
{
    const char* pszText;
    // Used only by the compile-time check; the box and the rows given to callers take nValue.
    QFontDatabase::WritingSystem nSystem;
    unsigned int nValue; // the number the row stands for
};

// The rows in box order; each number is checked against Qt's enum below.
constexpr _CWritingSystemDef s_vWritingSystems[] = {
    {"Any", QFontDatabase::Any, 0},
    {"Latin", QFontDatabase::Latin, 1},
    {"Greek", QFontDatabase::Greek, 2},
    {"Cyrillic", QFontDatabase::Cyrillic, 3},
    {"Armenian", QFontDatabase::Armenian, 4},
    {"Hebrew", QFontDatabase::Hebrew, 5},
    {"Arabic", QFontDatabase::Arabic, 6},
    {"Syriac", QFontDatabase::Syriac, 7},
    {"Thaana", QFontDatabase::Thaana, 8},
    {"Devanagari", QFontDatabase::Devanagari, 9},
    {"Bengali", QFontDatabase::Bengali, 10},
    {"Gurmukhi", QFontDatabase::Gurmukhi, 11},
    {"Gujarati", QFontDatabase::Gujarati, 12},
    {"Oriya", QFontDatabase::Oriya, 13},
    {"Tamil", QFontDatabase::Tamil, 14},
    {"Telugu", QFontDatabase::Telugu, 15},
    {"Kannada", QFontDatabase::Kannada, 16},
    {"Malayalam", QFontDatabase::Malayalam, 17},
    {"Sinhala", QFontDatabase::Sinhala, 18},
    {"Thai", QFontDatabase::Thai, 19},
    {"Lao", QFontDatabase::Lao, 20},
    {"Tibetan", QFontDatabase::Tibetan, 21},
    {"Myanmar", QFontDatabase::Myanmar, 22},
    {"Georgian", QFontDatabase::Georgian, 23},
    {"Khmer", QFontDatabase::Khmer, 24},
    {"Simplified Chinese", QFontDatabase::SimplifiedChinese, 25},
    {"Traditional Chinese", QFontDatabase::TraditionalChinese, 26},
    {"Japanese", QFontDatabase::Japanese, 27},
    {"Korean", QFontDatabase::Korean, 28},
    {"Vietnamese", QFontDatabase::Vietnamese, 29},
    {"Ogham", QFontDatabase::Ogham, 31},
    {"Runic", QFontDatabase::Runic, 32},
    {"Nko", QFontDatabase::Nko, 33},
};

// Runs at compile time and fails at the first row whose number differs from the enum. A row's
// index is not its number throughout: Ogham sits at index 30 but has the number 31, so look rows
// up by value.
constexpr bool writingSystemsMatchQt()
{
    for (const auto& x : s_vWritingSystems) {
        if (static_cast<unsigned int>(x.nSystem) != x.nValue)
            return false;
    }
    return true;
}
// Numbers 0 to 29 give 30 rows, and 31, 32 and 33 give three more. Adding or removing a row means
// changing this count too.
static_assert(std::size(s_vWritingSystems) == 33, "33 writing-system rows");
static_assert(writingSystemsMatchQt(), "every row's number is Qt's writing-system value");

// Copies text and number from the table into a static array on the first call; later calls return
// the same array. The caller must not free it, and may pass null when the count is not wanted.
const QDlgFontForHtml::_CWritingSystemRow* rowsForCaller(int* pnCount)
{
    static QDlgFontForHtml::_CWritingSystemRow s_vRows[std::size(s_vWritingSystems)];
    static bool s_bFilled = false;
    if (!s_bFilled) {
        for (size_t i = 0; i < std::size(s_vWritingSystems); ++i)
            s_vRows[i] = {s_vWritingSystems[i].pszText, s_vWritingSystems[i].nValue};
        s_bFilled = true;
    }
    if (pnCount)
        *pnCount = static_cast<int>(std::size(s_vRows));
    return s_vRows;
}

// Code 0 normal, 1 bold, 2 italic, 3 bold italic.
constexpr int s_nBoldThreshold = 58;

void setUpList(QListWidget* p)
{
    p->setFrameShape(QFrame::StyledPanel);
    p->setMovement(QListView::Static);
    p->setFlow(QListView::TopToBottom);
    p->setViewMode(QListView::ListMode);
    p->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Several rows can be selected at once, but the dialog reads only the current item, so the
    // selection itself does not affect the font.
    p->setSelectionMode(QAbstractItemView::ExtendedSelection);
}
} // namespace

const QDlgFontForHtml::_CWritingSystemRow* QDlgFontForHtml::writingSystemRows(int* pnCount)
{
    return rowsForCaller(pnCount);
}

// Creates the controls, lays them out, and only then applies the initial font. List slots may run
// before the sample is assigned to its member, which is why updateSample() tests that pointer.
QDlgFontForHtml::QDlgFontForHtml(QWidget* pParent, const QFont& xInitial) : QDialogEx(pParent)
{
    setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.Font.Caption"), QStringLiteral("Font")));

    m_pFamily = new QFontComboBox(this);
    m_pFamily->setObjectName(QStringLiteral("FontFamily"));
    m_pFamily->setEditable(false);
    connect(m_pFamily, &QFontComboBox::currentFontChanged, this, &QDlgFontForHtml::onCurFontFamilyChanged);
    auto* pFamilyLabel =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.Font.Family"), QStringLiteral("Font")), this);
    pFamilyLabel->setBuddy(m_pFamily);

    m_pWritingSystem = new QComboBoxEx(this);
    m_pWritingSystem->setObjectName(QStringLiteral("WritingSystem"));
    m_pWritingSystem->setEditable(false);
    for (const auto& x : s_vWritingSystems)
        m_pWritingSystem->addItem(QIcon(), QString::fromLatin1(x.pszText), QVariant::fromValue(x.nValue));
    // Connected after the rows are added, so the first row becoming current does not call the
    // slot. Selecting row 0 further down is then no change either, and the family box keeps its
    // own default writing system.
    connect(m_pWritingSystem, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QDlgFontForHtml::onWritingSystemChanged);
    auto* pWsLabel = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.Font.WritingSystem"), QStringLiteral("Writing System")), this);
    pWsLabel->setBuddy(m_pWritingSystem);

    m_pStyleLine = new QLineEdit(this);
    m_pStyleLine->setObjectName(QStringLiteral("StyleLine"));
    m_pStyleLine->setReadOnly(true);
    m_pStyleList = new QListWidget(this);
    m_pStyleList->setObjectName(QStringLiteral("StyleList"));
    setUpList(m_pStyleList);
    struct
    {
        const char* pszKey;
        const char* pszDef;
        bool bBold;
        bool bItalic;
    } const vStyles[] = {
        {"Dlg.Font.Style.Normal", "Normal", false, false},
        {"Dlg.Font.Style.Bold", "Bold", true, false},
        {"Dlg.Font.Style.Italic", "Italic", false, true},
        {"Dlg.Font.Style.BoldItalic", "Bold Italic", true, true},
    };
    unsigned int nCode = 0;
    for (const auto& x : vStyles) {
        auto* pItem = new QListWidgetItem(
            g_xOpt.msgOf(QString::fromLatin1(x.pszKey), QString::fromLatin1(x.pszDef)), m_pStyleList);
        // The code counts up with the rows: 0 normal, 1 bold, 2 italic, 3 bold italic. curFont()
        // decodes it and the constructor uses it as a row number, so the order of the styles must
        // stay as it is.
        pItem->setData(Qt::UserRole, QVariant::fromValue(nCode++));
        // Each row is displayed in the style it offers, starting from the application's font.
        QFont f = QApplication::font();
        if (x.bBold)
            f.setWeight(75);
        if (x.bItalic)
            f.setItalic(true);
        // The application's font may itself be bold or italic, so the normal row resets both.
        if (!x.bBold && !x.bItalic) {
            f.setWeight(50);
            f.setItalic(false);
        }
        pItem->setData(Qt::FontRole, f);
    }
    // Connected before a row is chosen, so that choosing the initial style also fills the
    // read-only line above the list. The size list relies on the same order.
    connect(m_pStyleList, &QListWidget::currentItemChanged, this, &QDlgFontForHtml::onCurStyleChanged);
    auto* pStyleLabel =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.Font.Style.Title"), QStringLiteral("Font Style")), this);
    pStyleLabel->setBuddy(m_pStyleLine);

    m_pSizeLine = new QLineEdit(this);
    m_pSizeLine->setObjectName(QStringLiteral("SizeLine"));
    m_pSizeLine->setReadOnly(true);
    m_pSizeList = new QListWidget(this);
    m_pSizeList->setObjectName(QStringLiteral("SizeList"));
    setUpList(m_pSizeList);
    for (const QString& sSize : QComboBoxFontSize::htmlFontSizes()) {
        auto* pItem = new QListWidgetItem(sSize, m_pSizeList);
        // The number goes with the text, so curFont() need not parse the label; "13.5" is stored
        // as 13.5.
        pItem->setData(Qt::UserRole, sSize.toDouble());
    }
    connect(m_pSizeList, &QListWidget::currentItemChanged, this, &QDlgFontForHtml::onCurSizeChanged);
    auto* pSizeLabel =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.Font.Size"), QStringLiteral("Font Size")), this);
    pSizeLabel->setBuddy(m_pSizeLine);

    m_pUnderline = new QCheckBox(
        g_xOpt.msgOf(QStringLiteral("Dlg.Font.Effects.Underline"), QStringLiteral("Underline")), this);
    m_pUnderline->setObjectName(QStringLiteral("Underline"));
    m_pStrikeout = new QCheckBox(
        g_xOpt.msgOf(QStringLiteral("Dlg.Font.Effects.Strikeout"), QStringLiteral("Strikeout")), this);
    m_pStrikeout->setObjectName(QStringLiteral("Strikeout"));
    // clicked comes from the user's action and not from setChecked(), so setting the initial state
    // of the boxes does not reach the slot.
    connect(m_pUnderline, &QCheckBox::clicked, this, &QDlgFontForHtml::onCurEffectChanged);
    connect(m_pStrikeout, &QCheckBox::clicked, this, &QDlgFontForHtml::onCurEffectChanged);

    QPushButtonEx* pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    connect(pOk, &QPushButton::clicked, this, &QDlgFontForHtml::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Three columns: family and writing system with the effects, styles, sizes.
    auto* pCol1 = new QVBoxLayout;
    pCol1->addWidget(pFamilyLabel);
    pCol1->addWidget(m_pFamily);
    pCol1->addWidget(pWsLabel);
    pCol1->addWidget(m_pWritingSystem);
    pCol1->addStretch();
    auto* pEffects = new QGroupBox(
        g_xOpt.msgOf(QStringLiteral("Dlg.Font.Effects.Title"), QStringLiteral("Effects")), this);
    auto* pEffectsLayout = new QVBoxLayout(pEffects);
    pEffectsLayout->addWidget(m_pUnderline);
    pEffectsLayout->addWidget(m_pStrikeout);
    pEffectsLayout->addStretch();
    pCol1->addWidget(pEffects);
    auto* pCol2 = new QVBoxLayout;
    pCol2->addWidget(pStyleLabel);
    pCol2->addWidget(m_pStyleLine);
    pCol2->addWidget(_CGuiUtils::blankOverlaid(m_pStyleList, this));
    auto* pCol3 = new QVBoxLayout;
    pCol3->addWidget(pSizeLabel);
    pCol3->addWidget(m_pSizeLine);
    pCol3->addWidget(_CGuiUtils::blankOverlaid(m_pSizeList, this));
    auto* pColumns = new QHBoxLayout;
    pColumns->addLayout(pCol1);
    pColumns->addLayout(pCol2);
    pColumns->addLayout(pCol3);

    auto* pSampleBox =
        new QGroupBox(g_xOpt.msgOf(QStringLiteral("Dlg.Font.Sample.Title"), QStringLiteral("Sample")), this);
    auto* pSampleLayout = new QVBoxLayout(pSampleBox);
    auto* pSample =
        new QTextSampleWidget(pSampleBox, g_xOpt.msgOf(QStringLiteral("Dlg.Font.Sample.Text"),
                                                       QStringLiteral("Sample text for font settings")));
    pSample->setObjectName(QStringLiteral("Sample"));
    pSampleLayout->addWidget(pSample);

    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);

    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pColumns);
    pMain->addStretch();
    pMain->addWidget(pSampleBox);
    pMain->addStretch();
    pMain->addLayout(pBtns);

    // The sample exists from here on; the slots below refresh it.
    m_pSample = pSample;

    m_pFamily->setCurrentFont(xInitial);
    m_pWritingSystem->setCurrentIndex(0);
    // The threshold lies between the two weights curFont() sets: 75 is read back as bold and 50 as
    // normal. A font taken from this dialog therefore reopens with the same style.
    const bool bBold = xInitial.weight() >= s_nBoldThreshold;
    // Oblique fonts count as italic too, since the list has no row of their own.
    const bool bSlanted = xInitial.style() != QFont::StyleNormal;
    // Rows equal style codes: bold and slanted gives 3, bold alone 1, slanted alone 2, neither 0.
    m_pStyleList->setCurrentRow(bBold && bSlanted ? 3 : bBold ? 1 : bSlanted ? 2 : 0);
    const int nHtmlSize = _CFontUtils::htmlFontSizeOf(xInitial.pointSizeF(), 0);
    // HTML sizes count from 1 and rows from 0, so size 4 selects row 3, which is "13.5". Outside 1
    // to 7 no row becomes current, the size line stays empty, and curFont() keeps the family box's
    // point size.
    if (nHtmlSize >= 1 && nHtmlSize <= m_pSizeList->count())
        m_pSizeList->setCurrentRow(nHtmlSize - 1);
    m_pUnderline->setChecked(xInitial.underline());
    m_pStrikeout->setChecked(xInitial.strikeOut());
    // Needed because setting the check boxes above triggers no refresh; without it the sample
    // could miss an initial underline or strikeout.
    updateSample();

    resize(_CGuiUtils::sizeOfWidget(this, 0.4, 0.4, false));
}

// Starts from the family box's font and overwrites size, weight, slant and effects. Without a
// current size row the box's size stays; without a current style row the style counts as normal.
QFont QDlgFontForHtml::curFont() const
{
    QFont f = m_pFamily->currentFont();
    if (QListWidgetItem* pSize = m_pSizeList->currentItem()) {
        const double dSize = pSize->data(Qt::UserRole).toDouble();
        // A point size must be above zero, and a row without a number would read as 0.
        if (dSize > 0.001)
            f.setPointSizeF(dSize);
    }
    const QListWidgetItem* pStyle = m_pStyleList->currentItem();
    const unsigned int nStyle = pStyle ? pStyle->data(Qt::UserRole).toUInt() : 0;
    // Codes 1 and 3 are bold, 2 and 3 italic; code 3 thus gives weight 75 with italic on.
    f.setWeight(nStyle == 1 || nStyle == 3 ? 75 : 50);
    f.setItalic(nStyle == 2 || nStyle == 3);
    f.setUnderline(m_pUnderline->isChecked());
    f.setStrikeOut(m_pStrikeout->isChecked());
    return f;
}

void QDlgFontForHtml::updateSample()
{
    if (m_pSample)
        m_pSample->setTextFont(curFont());
}

void QDlgFontForHtml::onCurFontFamilyChanged()
{
    updateSample();
}

void QDlgFontForHtml::onCurEffectChanged()
{
    updateSample();
}

void QDlgFontForHtml::onWritingSystemChanged(int iIndex)
{
    // The index is -1 when no row is current, and there is no number to read then.
    if (iIndex < 0)
        return;
    const unsigned int nSystem = m_pWritingSystem->itemData(iIndex).toUInt();
    // No refresh is needed here: if narrowing the list changes the current family,
    // currentFontChanged brings it to the sample.
    m_pFamily->setWritingSystem(static_cast<QFontDatabase::WritingSystem>(nSystem));
}

void QDlgFontForHtml::onCurStyleChanged(QListWidgetItem* pItem)
{
    // The item is null when the list loses its current row; the line then keeps its last text.
    if (!pItem)
        return;
    m_pStyleLine->setText(pItem->text());
    updateSample();
}

void QDlgFontForHtml::onCurSizeChanged(QListWidgetItem* pItem)
{
    if (!pItem)
        return;
    m_pSizeLine->setText(pItem->text());
    updateSample();
}

void QDlgFontForHtml::accept()
{
    // Stored before the base call, because that call ends exec() and notifies listeners, who may
    // read the result at once. After a cancel the stored font is left untouched.
    m_xSelectedFont = curFont();
    QDialogEx::accept();
}
