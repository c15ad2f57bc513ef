// The options dialog's Format page: the sub-pages of HTML, rich-text and plain-text
// documents, the paragraph-attribute combo boxes and the outside style-sheet row.
#include "dialogs/OptionsPage_p.h"
#include "dialogs/QDlgOptions.h"
#include "dialogs/TextBoxHook.h"

#include "core/TextFile.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QTextSampleWidget.h"
#include "widgets/UiChoices.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace options_p;

namespace {

// Separates a real value from the localised default word in the combo boxes. "1.5em" and "100%"
// pass; an empty string, ".5em" and "-1em" do not and so count as the default, both when a stored
// value is shown and when the edited one is read back.
bool startsWithDigit(const QString& s)
{
    return !s.isEmpty() && s.at(0).isDigit();
}

// The localised word for the default, then the values of the literal (which begins with
// a comma); empty parts dropped.
QStringList paragraphItems(const char* pszDefKey, const char* pszValues)
{
    // The default word lands at index 0 because the literal brings its own leading comma. The word
    // itself must hold no comma, or it would be split into two items. An empty word would be
    // dropped and leave the first value at index 0, where _createParagraphAttrCmb expects the
    // default.
    return (msg(pszDefKey, "Default") + QString::fromLatin1(pszValues))
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

void QDlgOptions::_createFormatTabPage()
{
    auto* pFrame = new QFrame(this);
    // The tab widget has to exist before the three sub-page calls below, since each of them ends
    // by adding its page to m_pTabsEditors. The order of those calls is the order of the tabs.
    m_pTabsEditors = new QTabWidgetEx(pFrame);
    m_pTabsEditors->_init(false, QStringLiteral("Editors"));
    m_pTabsEditors->setTabPosition(QTabWidget::West);
    m_pTabsEditors->setTabShape(QTabWidget::Rounded);
    (new QHBoxLayout(pFrame))->addWidget(m_pTabsEditors);
    _createSubTabPageForHtmlDoc();
    _createSubTabPageForRichText();
    _createSubTabPageForPlainText();
    addPage(pFrame, msg("Dlg.Options.Format.Caption", "Format"));
}

// Builds an editable combo box whose item 0 is the default word. A stored value that starts with a
// digit is selected if the list has it, else put in the edit field: "1.5em" selects its item,
// "1.7em" is shown as typed text. Anything else, the empty string included, selects item 0.
// _valueOfParagraphAttrCmb does the reverse.
QComboBoxEx* QDlgOptions::_createParagraphAttrCmb(const QStringList& vItems, const QString& sValue)
{
    auto* pCmb = new QComboBoxEx(this);
    pCmb->setEditable(true);
    pCmb->setMaxVisibleItems(32);
    pCmb->setMinimumWidth(50);
    pCmb->addItems(vItems);
    if (startsWithDigit(sValue)) {
        const int i = pCmb->findText(sValue, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            pCmb->setCurrentIndex(i);
        else
            pCmb->setEditText(sValue); // a stored value outside the list survives OK
    } else {
        pCmb->setCurrentIndex(0);
    }
    return pCmb;
}

// Turns the shown text back into a stored value. " 2em " gives "2em"; the default word gives an
// empty string, which _createParagraphAttrCmb shows as item 0 the next time. This works only while
// the localised default word does not begin with a digit. A null combo box also gives an empty
// string.
QString QDlgOptions::_valueOfParagraphAttrCmb(QComboBox* pCmb)
{
    if (!pCmb)
        return QString();
    const QString s = pCmb->currentText().trimmed();
    return startsWithDigit(s) ? s : QString();
}

// Fills one page from top to bottom: text sample, paragraph defaults, code style, outside style
// sheet and a last row of small settings. The groups are made first with the page as parent and
// are stacked by the layout at the end, so their order on screen is set there.
void QDlgOptions::_createSubTabPageForHtmlDoc()
{
    auto* pPage = new QWidget(this);

    QTextSampleWidget* pSample =
        sample(this, "Dlg.Options.HtmlEdit.SampleText", "Default formatting for HTML contents", false,
               g_xOpt.m_xHtmlEditDefTxtFmt);
    pSample->m_bFontForHtml = true;
    QGroupBox* pGrpSample = group(pPage);
    (new QVBoxLayout(pGrpSample))->addWidget(pSample);

    // Paragraph defaults, two form columns.
    QGroupBox* pGrpPara = group(pPage);
    {
        // 100%, 150% and 200% stand in this list twice. findText returns the first match, so a
        // stored "150%" selects index 2, counting the default word as index 0.
        const QStringList vSpacing = paragraphItems("Dlg.Options.HtmlEdit.DefLinespacing",
                                                    ",100%,150%,200%,80%,85%,90%,95%,100%,110%,120%,130%,140%"
                                                    ",150%,180%,200%,250%,300%,400%,500%,1em,1.1em,"
                                                    "1.2em,1.3em,1.4em,1.5em,1.8em,2em,2.5em,3em,4em,5em");
        const QStringList vMargins =
            paragraphItems("Dlg.Options.HtmlEdit.DefMargin",
                           ",0.5em,1em,2em,3em,4em,5em,6em,7em,8em,9em,10em,11em,12em,5pt,10pt,15pt,20pt,"
                           "30pt,40pt,50pt,60pt,70pt,"
                           "80pt,90pt,5px,10px,15px,20px,30px,40px,50px,60px,70px,80px,90px");
        // The list and value members are references, so a table row copies no strings. vSpacing
        // and vMargins must therefore outlive the table, which they do as locals of the same
        // block.
        struct
        {
            const char* pszKey;
            const char* pszDef;
            const QStringList& vItems;
            const QString& sValue;
        } const vCombos[] = {
            {"Dlg.Options.HtmlEdit.ParaSpacingBefore", "Paragraph spacing before", vMargins,
             g_xOpt.m_sHtmlEditDefMarginTop},
            {"Dlg.Options.HtmlEdit.ParaSpacingAfter", "Paragraph spacing after", vMargins,
             g_xOpt.m_sHtmlEditDefMarginBottom},
            {"Dlg.Options.HtmlEdit.LineSpacing", "Line spacing", vSpacing, g_xOpt.m_sHtmlEditDefLineSpacing},
            {"Dlg.Options.HtmlEdit.StartIndent", "Start indent", vMargins, g_xOpt.m_sHtmlEditDefStartIndent},
            {"Dlg.Options.HtmlEdit.LeftIndent", "Left indent", vMargins, g_xOpt.m_sHtmlEditDefMarginLeft},
            {"Dlg.Options.HtmlEdit.RightIndent", "Right indent", vMargins, g_xOpt.m_sHtmlEditDefMarginRight}};
        auto* pRow = new QHBoxLayout(pGrpPara);
        QFormLayout* pForm = nullptr;
        // Six rows go into two forms of three. At i = 0 and i = 3 a new form is begun, and the gap
        // of 20 is put in only at i = 3, when a form already stands to the left. The limit 6 has
        // to follow the number of rows in vCombos.
        for (int i = 0; i < 6; ++i) {
            if (i % 3 == 0) {
                if (pForm)
                    pRow->addSpacing(20);
                pForm = new QFormLayout;
                pRow->addLayout(pForm);
            }
            QComboBoxEx* pCmb = _createParagraphAttrCmb(vCombos[i].vItems, vCombos[i].sValue);
            pCmb->setObjectName(QString::fromLatin1(vCombos[i].pszKey));
            pForm->addRow(msg(vCombos[i].pszKey, vCombos[i].pszDef), pCmb);
        }
    }

    // Code highlighting styles: the style sheets shipped in the styles folder.
    QGroupBox* pGrpCode = group(pPage, "Dlg.Options.HtmlEdit.CodeStyle", "Code style");
    {
        QComboBoxEx* pCmb = combo(pGrpCode, "Dlg.Options.HtmlEdit.CodeStyle");
        const QDir xDir(g_xOpt.getPathToHljsStyles());
        // Without the folder the combo box stays empty; the findText below then gives -1 and
        // nothing is selected.
        if (xDir.exists()) {
            const QFileInfoList vFiles =
                xDir.entryInfoList({QStringLiteral("*.css")}, QDir::Files | QDir::Readable, QDir::Name);
            // completeBaseName cuts only the last suffix, so "a.min.css" is listed as "a.min".
            // With baseName it would become "a" and could no longer be told from "a.css".
            for (const QFileInfo& xFile : vFiles)
                pCmb->addItem(xFile.completeBaseName());
        }
        // The stored name must match a file name exactly, case included. A name that is not in the
        // folder gives -1, which leaves the box without a selection instead of falling back to the
        // first style.
        pCmb->setCurrentIndex(pCmb->findText(g_xOpt.m_sHtmlEditSyntaxHighlightStyleName,
                                             Qt::MatchExactly | Qt::MatchCaseSensitive));
        (new QVBoxLayout(pGrpCode))->addWidget(pCmb);
    }

    // The outside style sheet: the handlers are connected before the path is set, so an
    // initial path is checked at once.
    QGroupBox* pGrpCss =
        group(pPage, "Dlg.Options.HtmlEdit.CustomCss", "Custom stylesheet for HTML/Markdown");
    {
        // The field starts empty on purpose of the order below: the stored path is set only once
        // textChanged is connected.
        m_pEdtCssPath = lineEdit(pGrpCss, "Dlg.Options.HtmlEdit.CustomCss.FilePath", QString());
        const QString sHint = g_xOpt.hintOf(QStringLiteral("Dlg.Options.HtmlEdit.CustomCss.FilePath"),
                                            QStringLiteral("Use a local .css file"));
        m_pEdtCssPath->setToolTip(sHint);
        m_pEdtCssPath->setPlaceholderText(sHint);
        QPushButtonEx* pBtnBrowse = QPushButtonEx::browseBtn(pGrpCss);
        pBtnBrowse->setObjectName(QStringLiteral("Dlg.Options.HtmlEdit.CustomCss.Browse"));
        m_pBtnCssEdit =
            new QPushButtonEx(QStringLiteral("Dlg.Options.HtmlEdit.CustomCss.Edit"),
                              QStringLiteral("Edit ...|Open and edit the .css file"), pGrpCss, false);
        m_pBtnCssEdit->setObjectName(QStringLiteral("Dlg.Options.HtmlEdit.CustomCss.Edit"));
        // The button starts disabled because setting an empty stored path on an empty field
        // changes nothing and emits no textChanged. In that case onCssPathChanged does not run,
        // and this line alone decides the state.
        m_pBtnCssEdit->setEnabled(false);
        connect(pBtnBrowse, &QPushButton::clicked, this, &QDlgOptions::onBtnCssBrowse);
        connect(m_pEdtCssPath, &QLineEdit::textChanged, this, &QDlgOptions::onCssPathChanged);
        connect(m_pBtnCssEdit, &QPushButton::clicked, this, &QDlgOptions::onBtnCssEdit);
        // For a stored path that is not empty this runs onCssPathChanged at once, which uses
        // m_pBtnCssEdit; the button must have been created by now.
        m_pEdtCssPath->setText(g_xOpt.m_sHtmlEditExternalCssFile);
        auto* pRow = new QHBoxLayout(pGrpCss);
        pRow->addWidget(new QLabel(g_xOpt.capOf(QStringLiteral("Dlg.Options.HtmlEdit.CustomCss.FilePath"),
                                                QStringLiteral("CSS file")),
                                   pGrpCss));
        pRow->addWidget(m_pEdtCssPath, 1);
        pRow->addWidget(pBtnBrowse);
        pRow->addWidget(m_pBtnCssEdit);
    }

    auto* pRowLast = new QHBoxLayout;
    {
        QComboBoxEx* pCmbTab = combo(pPage, "Dlg.Options.HtmlEdit.TabWidth");
        // Offers 2, 4, 6 and so on up to 16. The number is also kept as item data, so the lookup
        // below compares integers, not texts.
        for (int n = 2; n <= 16; n += 2)
            pCmbTab->addItem(QString::number(n), n);
        // A stored width outside the list, such as 3, is not found; findData gives -1 and no item
        // is selected.
        pCmbTab->setCurrentIndex(pCmbTab->findData(g_xOpt.m_nHtmlEditTabWidth));
        pRowLast->addWidget(label(pPage, "Dlg.Options.HtmlEdit.TabWidth", "Tab width"));
        pRowLast->addWidget(pCmbTab);
        pRowLast->addSpacing(24);
        pRowLast->addWidget(check(pPage, "Dlg.Options.HtmlEdit.ImgMaxWidth",
                                  "Constrain image size with max-width: 100%",
                                  g_xOpt.m_bHtmlEditConstrainImgMaxWidth));
        pRowLast->addStretch();
    }

    // The layout takes the groups in this order, and the closing stretch collects spare height so
    // that they stay at the top of the page.
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(pGrpSample);
    pLayout->addWidget(pGrpPara);
    pLayout->addWidget(pGrpCode);
    pLayout->addWidget(pGrpCss);
    pLayout->addLayout(pRowLast);
    pLayout->addStretch();
    m_pTabsEditors->addTab(pPage, msg("Dlg.Options.Edit.DocType.Html", "Html Content"));
}

void QDlgOptions::_createSubTabPageForRichText()
{
    _createSubTabPageForTextEditor(true);
}

void QDlgOptions::_createSubTabPageForPlainText()
{
    _createSubTabPageForTextEditor(false);
}

// The rich-text and the plain-text pages: one function over two sets of keys.
void QDlgOptions::_createSubTabPageForTextEditor(bool bRich)
{
    auto* pPage = new QWidget(this);
    // bRich picks the sample key, the text and the stored format together. The same flag chooses
    // the keys, values and tab title further down, so a setting added for one kind of document
    // needs its counterpart for the other.
    QTextSampleWidget* pSample =
        bRich ? sample(this, "Dlg.Options.RichEdit.SampleText", "Default formatting for Rich text contents",
                       false, g_xOpt.m_xRichEditDefTxtFmt)
              : sample(this, "Dlg.Options.TextEdit.SampleText", "Default formatting for Plain text contents",
                       false, g_xOpt.m_xPlainEditDefTxtFmt);
    pSample->m_bFontForHtml = false;
    QGroupBox* pGrpSample = group(pPage);
    (new QVBoxLayout(pGrpSample))->addWidget(pSample);

    QGroupBox* pGrpChecks = group(pPage);
    {
        auto* pRow = new QHBoxLayout(pGrpChecks);
        // The keys of the two pages differ (the plain page's first and last keys say
        // "TextEdit"), their texts do not.
        struct
        {
            const char* pszRichKey;
            const char* pszPlainKey;
            const char* pszText;
            bool bRich;
            bool bPlain;
        } const vChecks[] = {
            {"Dlg.Options.RichEdit.DetectUrls", "Dlg.Options.TextEdit.DetectUrls", "Detect URLs",
             g_xOpt.m_bRichEditDetectUrls, g_xOpt.m_bPlainEditDetectUrls},
            {"Dlg.Options.RichEdit.HighlightNumbers", "Dlg.Options.PlainEdit.HighlightNumbers",
             "Highlight numbers", g_xOpt.m_bRichEditHighlightNumbers, g_xOpt.m_bPlainEditHighlightNumbers},
            {"Dlg.Options.RichEdit.HighlightDatestamps", "Dlg.Options.PlainEdit.HighlightDatestamps",
             "Highlight datestamps", g_xOpt.m_bRichEditHighlightDatestamps,
             g_xOpt.m_bPlainEditHighlightDatestamps},
            {"Dlg.Options.RichEdit.HighlightTimestamps", "Dlg.Options.PlainEdit.HighlightTimestamps",
             "Highlight timestamps", g_xOpt.m_bRichEditHighlightTimestamps,
             g_xOpt.m_bPlainEditHighlightTimestamps},
        };
        // Two things named bRich meet here: the bare one is the function's parameter, x.bRich is
        // the stored value for rich text. Key and value must be taken from the same side, or a box
        // would show the setting of the other page.
        for (const auto& x : vChecks)
            pRow->addWidget(check(pGrpChecks, bRich ? x.pszRichKey : x.pszPlainKey, x.pszText,
                                  bRich ? x.bRich : x.bPlain));
    }

    QGroupBox* pGrpTab = group(pPage);
    {
        const char* pszKey = bRich ? "Dlg.Options.RichEdit.TabWidth" : "Dlg.Options.TextEdit.TabWidth";
        QComboBoxEx* pCmb = combo(pGrpTab, pszKey);
        // Editable, so that widths between the listed steps of ten can be typed as well.
        pCmb->setEditable(true);
        for (int n = 10; n <= 150; n += 10)
            pCmb->addItem(QString::number(n), n);
        const QString sWidth =
            QString::number(bRich ? g_xOpt.m_nRichEditTabStopWidth : g_xOpt.m_nPlainEditTabStopWidth);
        // A stored 40 selects its item and a stored 35 goes into the edit field as text. A
        // negative number begins with a minus sign, fails the digit test and falls back to index 3
        // of 10, 20, 30, 40.
        if (startsWithDigit(sWidth)) {
            const int i = pCmb->findText(sWidth, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (i >= 0)
                pCmb->setCurrentIndex(i);
            else
                pCmb->setEditText(sWidth);
        } else {
            pCmb->setCurrentIndex(3); // 40
        }
        auto* pRow = new QHBoxLayout(pGrpTab);
        pRow->addWidget(label(pGrpTab, pszKey, "Tabstop width (px)"));
        pRow->addWidget(pCmb);
        pRow->addStretch();
    }

    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(pGrpSample);
    pLayout->addWidget(pGrpChecks);
    pLayout->addWidget(pGrpTab);
    pLayout->addStretch();
    m_pTabsEditors->addTab(pPage, bRich ? msg("Dlg.Options.Edit.DocType.Rich", "Rich Text")
                                        : msg("Dlg.Options.Edit.DocType.Plain", "Plain Text"));
}

void QDlgOptions::onBtnCssBrowse()
{
    const QString sCaption =
        g_xOpt.capOf(QStringLiteral("Dlg.Options.HtmlEdit.CustomCss.FilePath"), QStringLiteral("CSS file"));
    const QString sFile =
        _CUiChoices::getOpenFileName(QMainWndBase::s_pMainWnd, sCaption, QString(),
                                     QStringLiteral("Cascading style sheets (*.css);;All files(*)"));
    // An empty result leaves the present path as it is. A new path is only put into the field;
    // textChanged then carries it to onCssPathChanged, which does the checking.
    if (!sFile.isEmpty())
        m_pEdtCssPath->setText(sFile);
    reactivate();
}

// Runs at each change of the field, so the mark and the Edit button follow the typing. A path
// counts as usable only if it names an existing file: a folder or a half-typed name gets the error
// style. Both properties are set either way, so correcting the path also removes the mark.
void QDlgOptions::onCssPathChanged(const QString& sPath)
{
    const bool bUsable = !sPath.isEmpty() && QFileInfo(sPath).isFile();
    m_pEdtCssPath->setStyleSheet(bUsable ? QString() : errorStyleSheet());
    m_pBtnCssEdit->setEnabled(bUsable);
}

// Loads the style sheet into a text box and writes it back when the user confirms. Each check that
// fails reports its reason and returns before the text box is opened, so nothing is written in
// those cases.
void QDlgOptions::onBtnCssEdit()
{
    const QString sPath = m_pEdtCssPath->text().trimmed();
    if (sPath.isEmpty()) {
        showMessage(this,
                    {QStringLiteral(
                        "The external .css file path is not specified. Please try first to specify one.")},
                    false);
        return;
    }
    // Tested again although the button is enabled only for an existing file, because the file may
    // have been removed or renamed since the path was last changed.
    if (!QFileInfo(sPath).isFile()) {
        showMessage(this, {QStringLiteral("The external .css file does not exist."), sPath}, false);
        return;
    }
    // A file that cannot be read is refused: opened empty, OK would save over it.
    QFile xFile(sPath);
    if (!xFile.open(QIODevice::ReadOnly)) {
        showMessage(this,
                    {QStringLiteral("The external .css file cannot be read."), sPath, xFile.errorString()},
                    true);
        return;
    }
    QString sText = _CTextFile::load(xFile, QStringLiteral("auto"));
    // The text is complete in sText by now. Closing here means the file is not held open by this
    // function while the user edits or when it is saved below.
    xFile.close();

    _CTextBoxHook::_CRequest xRequest;
    // The request is filled once and used for each round of the loop; only sText changes between
    // rounds.
    xRequest.pParent = QMainWndBase::s_pMainWnd;
    xRequest.sTitle = msg("Dlg.CssEdit.Caption", "Edit external .css file");
    xRequest.sDescr = msg("Dlg.CssEdit.Descr", "Custom stylesheet code should conform to W3C/CSS Specs") +
                      QStringLiteral(" (") + sPath + QLatin1Char(')');
    xRequest.sSyntaxExt = QStringLiteral("css");
    xRequest.bWordWrap = false;
    xRequest.xSize = _CGuiUtils::sizeOfWidget(this, 0.7, 0.8, false);
    // A failed save opens the text box again with the edited text, so nothing typed is lost.
    while (_CTextBoxHook::edit(xRequest, sText)) {
        // A negative result means the save failed; 0 counts as saved. Leaving the text box without
        // confirming ends the loop through its condition, with the file untouched.
        if (_CTextFile::saveUtf8(sPath, sText, true) >= 0)
            break;
        showMessage(this, {QStringLiteral("Failed to save changes to the file."), sPath}, true);
    }
    reactivate();
}
