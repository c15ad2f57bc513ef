// The text format dialog. Its input widgets carry object names, so that tests and the
// UI responder can find them: "Name", "ChkFontFamily", "FontFamily", "ChkFontSize",
// "FontSize", "ChkFontStyle", "Bold", "Italic", "Underline", "Strikeout",
// "ChkForeground", "Foreground", "ChkBackground", "Background" and "OK".
#include "editors/QDlgTextCharFormat.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxColor.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QPushButtonEx.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The caption is looked up by pszKey, with pszDef handed over as the default text, while pszName
// stays the same in every language. All three go through QLatin1String, so they must be Latin-1
// literals.
QCheckBox* checkBox(QWidget* pParent, const char* pszKey, const char* pszDef, const char* pszName)
{
    auto* p = new QCheckBox(g_xOpt.msgOf(QLatin1String(pszKey), QLatin1String(pszDef)), pParent);
    p->setObjectName(QLatin1String(pszName));
    return p;
}

// The buttons are checkable because each one holds a flag of the style: initWith() sets the
// checked state and accept() reads it back. The object name doubles as the tooltip, so changing it
// changes what the user sees as well.
QToolButton* styleButton(QWidget* pParent, const char* pszIconKey, const char* pszName)
{
    auto* p = new QToolButton(pParent);
    p->setObjectName(QLatin1String(pszName));
    p->setCheckable(true);
    p->setToolButtonStyle(Qt::ToolButtonIconOnly);
    p->setIcon(g_xOpt.iconByKey(QLatin1String(pszIconKey), QSize()));
    p->setToolTip(QLatin1String(pszName));
    return p;
}

} // namespace

QDlgTextCharFormat::QDlgTextCharFormat(QWidget* pParent, _TMode nMode, bool bHtmlSizes,
                                       const QString& sCaption)
    : QDialogEx(pParent), m_nMode(nMode)
{
    setWindowTitle(sCaption);

    m_pEditName = new QLineEdit(this);
    m_pEditName->setObjectName(QStringLiteral("Name"));
    m_pLabelName = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.TextFormatting.Name"), QStringLiteral("Name of stylesheet")), this);
    m_pLabelName->setBuddy(m_pEditName);
    // The name field exists in every mode and is only hidden outside the define mode. initWith()
    // and accept() therefore need no mode test: a name passed in for an edit comes back unchanged
    // in m_sName.
    m_pLabelName->setVisible(nMode == DefineStylesheet);
    m_pEditName->setVisible(nMode == DefineStylesheet);
    // onTextChanged() uses m_pBtnOK, which is still null here. Nothing may change the name's text
    // until the OK button has been created further down.
    connect(m_pEditName, &QLineEdit::textChanged, this, &QDlgTextCharFormat::onTextChanged);

    const QSizePolicy xPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pChkFontFamily = checkBox(this, "Dlg.TextFormatting.Font.Family", "Font family", "ChkFontFamily");
    m_pCmbFontFamily = new QFontComboBox(this);
    m_pCmbFontFamily->setObjectName(QStringLiteral("FontFamily"));
    m_pCmbFontFamily->setEditable(false);
    m_pCmbFontFamily->setMaxVisibleItems(20);
    m_pCmbFontFamily->setSizePolicy(xPolicy);

    m_pChkFontSize = checkBox(this, "Dlg.TextFormatting.Font.Size", "Font size", "ChkFontSize");
    m_pCmbFontSize =
        new QComboBoxFontSize(this, bHtmlSizes ? QComboBoxFontSize::ModeHtml : QComboBoxFontSize::ModePreset);
    m_pCmbFontSize->setObjectName(QStringLiteral("FontSize"));
    m_pCmbFontSize->setMaxVisibleItems(32);
    m_pCmbFontSize->setSizePolicy(xPolicy);

    m_pChkFontStyle = checkBox(this, "Dlg.TextFormatting.Font.Style", "Style", "ChkFontStyle");
    m_pBtnBold = styleButton(this, "Menu.Text.Bold", "Bold");
    m_pBtnItalic = styleButton(this, "Menu.Text.Italic", "Italic");
    m_pBtnUnderline = styleButton(this, "Menu.Text.Underline", "Underline");
    m_pBtnStrikeout = styleButton(this, "Menu.Text.Strikeout", "Strikeout");
    auto* pStyleRow = new QHBoxLayout;
    pStyleRow->setSpacing(10);
    for (QToolButton* p : {m_pBtnBold, m_pBtnItalic, m_pBtnUnderline, m_pBtnStrikeout})
        pStyleRow->addWidget(p);
    // The stretch takes up the spare width, so the four buttons stay together at the left of their
    // row.
    pStyleRow->addStretch();

    // The key is spelt so in the language files.
    m_pChkForeground = checkBox(this, "Dlg.TextFormatting.Forground", "Foreground", "ChkForeground");
    m_pCmbForeground = new QComboBoxColor(this, QColor(Qt::transparent));
    m_pCmbForeground->setObjectName(QStringLiteral("Foreground"));
    m_pCmbForeground->setSizePolicy(xPolicy);
    m_pChkBackground = checkBox(this, "Dlg.TextFormatting.Background", "Background", "ChkBackground");
    m_pCmbBackground = new QComboBoxColor(this, QColor(Qt::transparent));
    m_pCmbBackground->setObjectName(QStringLiteral("Background"));
    m_pCmbBackground->setSizePolicy(xPolicy);

    m_pBtnOK = QPushButtonEx::okBtn(this);
    m_pBtnOK->setObjectName(QStringLiteral("OK"));
    QPushButtonEx* pBtnCancel = QPushButtonEx::cancelBtn(this);
    connect(m_pBtnOK, &QPushButton::clicked, this, &QDlgTextCharFormat::accept);
    connect(pBtnCancel, &QPushButton::clicked, this, &QDlgTextCharFormat::reject);

    // The check boxes stand in the label column, so each row pairs the question whether the style
    // sets a property with the input for its value.
    auto* pForm = new QFormLayout;
    pForm->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pForm->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    pForm->addRow(m_pLabelName, m_pEditName);
    pForm->addRow(m_pChkFontFamily, m_pCmbFontFamily);
    pForm->addRow(m_pChkFontSize, m_pCmbFontSize);
    pForm->addRow(m_pChkFontStyle, pStyleRow);
    pForm->addRow(m_pChkForeground, m_pCmbForeground);
    pForm->addRow(m_pChkBackground, m_pCmbBackground);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pBtnOK);
    pButtons->addWidget(pBtnCancel);
    pButtons->addStretch();
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pForm);
    pMain->addLayout(pButtons);
    resize(_CGuiUtils::sizeOfWidget(this, 0.4, 0, true));

    // stateChanged also fires when setChecked() changes a box from code, so the inputs follow the
    // boxes during initWith() as well as on a user's click.
    connect(m_pChkFontFamily, &QCheckBox::stateChanged, this,
            &QDlgTextCharFormat::onChkFontFamilyStateChanged);
    connect(m_pChkFontSize, &QCheckBox::stateChanged, this, &QDlgTextCharFormat::onChkFontSizeStateChanged);
    connect(m_pChkFontStyle, &QCheckBox::stateChanged, this, &QDlgTextCharFormat::onChkFontStyleStateChanged);
    connect(m_pChkForeground, &QCheckBox::stateChanged, this,
            &QDlgTextCharFormat::onChkForegroundStateChanged);
    connect(m_pChkBackground, &QCheckBox::stateChanged, this,
            &QDlgTextCharFormat::onChkBackgroundStateChanged);

    // The signals fire only on a change, and the boxes start unchecked. Without these direct
    // calls, an initWith() that leaves a box unchecked would emit nothing and its input would stay
    // enabled; likewise OK would be enabled in the define mode while the name is still empty.
    onTextChanged(m_pEditName->text());
    onChkFontFamilyStateChanged();
    onChkFontSizeStateChanged();
    onChkFontStyleStateChanged();
    onChkForegroundStateChanged();
    onChkBackgroundStateChanged();
}

// Only the define mode insists on a name. In the other modes the field is hidden, so an empty name
// must not block OK: the user would have no way to fill it in.
void QDlgTextCharFormat::onTextChanged(const QString& sText)
{
    m_pBtnOK->setEnabled(m_nMode != DefineStylesheet || !sText.isEmpty());
}

// Disabling the combo box keeps its selection, so clearing the box and ticking it again brings the
// earlier choice back. accept() goes by the check box, not by what the disabled input shows.
void QDlgTextCharFormat::onChkFontFamilyStateChanged()
{
    m_pCmbFontFamily->setEnabled(m_pChkFontFamily->isChecked());
}

void QDlgTextCharFormat::onChkFontSizeStateChanged()
{
    m_pCmbFontSize->setEnabled(m_pChkFontSize->isChecked());
}

// One box governs all four buttons: a style sets bold, italic, underline and strikeout together or
// none of them.
void QDlgTextCharFormat::onChkFontStyleStateChanged()
{
    const bool b = m_pChkFontStyle->isChecked();
    for (QToolButton* p : {m_pBtnBold, m_pBtnItalic, m_pBtnUnderline, m_pBtnStrikeout})
        p->setEnabled(b);
}

void QDlgTextCharFormat::onChkForegroundStateChanged()
{
    m_pCmbForeground->setEnabled(m_pChkForeground->isChecked());
}

void QDlgTextCharFormat::onChkBackgroundStateChanged()
{
    m_pCmbBackground->setEnabled(m_pChkBackground->isChecked());
}

// Call this before showing the dialog. The style is copied into m_xStyle, which accept() later
// updates in place, so whatever accept() leaves alone keeps the value given here.
void QDlgTextCharFormat::initWith(const QString& sName, const _CTextStyle& xStyle)
{
    m_sName = sName;
    m_pEditName->setText(sName);
    m_xStyle = xStyle;

    // The font is worked out from the application's default font, and both font inputs are loaded
    // from it even when their boxes are off. Ticking a box then starts from that font's value.
    const QFont xFont = m_xStyle.font(QFont());
    m_pChkFontFamily->setChecked(m_xStyle.m_bFamilySet);
    m_pCmbFontFamily->setCurrentFont(xFont);
    m_pChkFontSize->setChecked(m_xStyle.m_bSizeSet);
    m_pCmbFontSize->setCurrentSize(xFont.pointSizeF());
    m_pChkFontStyle->setChecked(m_xStyle.m_bStyleSet);
    m_pBtnBold->setChecked(m_xStyle.m_bBold);
    m_pBtnItalic->setChecked(m_xStyle.m_bItalic);
    m_pBtnUnderline->setChecked(m_xStyle.m_bUnderline);
    m_pBtnStrikeout->setChecked(m_xStyle.m_bStrikeout);
    m_pChkForeground->setChecked(m_xStyle.m_bForegroundSet);
    // Without a set and valid colour the combo box keeps the one it has, which in a new dialog is
    // the colour from the constructor.
    if (m_xStyle.m_bForegroundSet && m_xStyle.m_clrForeground.isValid())
        m_pCmbForeground->setCurrentColor(m_xStyle.m_clrForeground);
    m_pChkBackground->setChecked(m_xStyle.m_bBackgroundSet);
    if (m_xStyle.m_bBackgroundSet && m_xStyle.m_clrBackground.isValid())
        m_pCmbBackground->setCurrentColor(m_xStyle.m_clrBackground);
}

// The results are left in m_sName and m_xStyle for the caller to read. They are written only here,
// so after a cancel both still hold what initWith() stored.
void QDlgTextCharFormat::accept()
{
    m_sName = m_pEditName->text();
    if (m_pChkFontFamily->isChecked()) {
        const QString sFamily = m_pCmbFontFamily->currentFont().family();
        // An empty family name does not overwrite the one the style came with.
        if (!sFamily.isEmpty())
            m_xStyle.m_sFontFamily = sFamily;
        m_xStyle.m_bFamilySet = true;
    } else {
        // An unset family or size loses its value along with its flag, so no old value stays
        // behind in the style.
        m_xStyle.m_bFamilySet = false;
        m_xStyle.m_sFontFamily.clear();
    }
    if (m_pChkFontSize->isChecked()) {
        m_xStyle.m_dFontSize = m_pCmbFontSize->currentSize();
        m_xStyle.m_bSizeSet = true;
    } else {
        m_xStyle.m_dFontSize = 0;
        m_xStyle.m_bSizeSet = false;
    }
    m_xStyle.m_bStyleSet = m_pChkFontStyle->isChecked();
    // Unlike the other properties, the four flags are not reset when the box is off. A style that
    // came in bold leaves with m_bStyleSet false and m_bBold still true, so code reading the flags
    // must test m_bStyleSet first.
    if (m_xStyle.m_bStyleSet) {
        m_xStyle.m_bBold = m_pBtnBold->isChecked();
        m_xStyle.m_bItalic = m_pBtnItalic->isChecked();
        m_xStyle.m_bUnderline = m_pBtnUnderline->isChecked();
        m_xStyle.m_bStrikeout = m_pBtnStrikeout->isChecked();
    }
    m_xStyle.m_bForegroundSet = m_pChkForeground->isChecked();
    // A default QColor is invalid, which matches the isValid() test in initWith() when the style
    // is loaded again.
    m_xStyle.m_clrForeground = m_xStyle.m_bForegroundSet ? m_pCmbForeground->currentColor() : QColor();
    m_xStyle.m_bBackgroundSet = m_pChkBackground->isChecked();
    m_xStyle.m_clrBackground = m_xStyle.m_bBackgroundSet ? m_pCmbBackground->currentColor() : QColor();
    // This comes last because it closes the dialog as accepted, and whoever reacts to that must
    // find the name and style already filled in.
    QDialogEx::accept();
}
