// The script custom form: layout, the fifteen field kinds, validation of required fields,
// the browse buttons and the values.
#include "plugins/QDlgCustomForm.h"

#include "core/LocalFile.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxColor.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/UiChoices.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Shared by the combo boxes, the date and time fields and the colour picker, so that these take
// the spare width of the form.
const QSizePolicy kFieldPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

// "state|caption": the state word before the first "|" (TRUE, YES, T, Y, 1 in any case
// check the box); without "|" the whole item is the caption.
QPair<bool, QString> stateAndCaption(const QString& sItem)
{
    // Only the first bar splits: "yes|Send mail" gives true and "Send mail", "1|a|b" gives true
    // and "a|b". Any other state word, an empty one included, leaves the box unchecked, and blanks
    // are not trimmed, so " yes|x" is unchecked too.
    const int i = sItem.indexOf(QLatin1Char('|'));
    if (i < 0)
        return {false, sItem};
    static const QStringList s_vOn = {QStringLiteral("TRUE"), QStringLiteral("YES"), QStringLiteral("T"),
                                      QStringLiteral("Y"), QStringLiteral("1")};
    return {s_vOn.contains(sItem.left(i).toUpper()), sItem.mid(i + 1)};
}

// "value|text" of an editable combo item ("||x": "|" and x; "|x": "" and x).
QPair<QString, QString> valueAndText(const QString& sItem)
{
    // This test has to come before the search for a bar. For "||x" the search would find index 0
    // and give an empty value with the text "|x".
    if (sItem.startsWith(QLatin1String("||")))
        return {QStringLiteral("|"), sItem.mid(2)};
    // Without a bar the item serves as both value and text. "a|b|c" splits at the first bar into
    // "a" and "b|c".
    const int i = sItem.indexOf(QLatin1Char('|'));
    if (i < 0)
        return {sItem, sItem};
    return {sItem.left(i), sItem.mid(i + 1)};
}

// The object name doubles as the type tag of a field. holdsValue and retrieveData choose their
// static_cast by it, so a changed name must be changed there as well, and one name must stand for
// one widget class.
QString kindOf(const QWidget* p)
{
    return p ? p->objectName() : QString();
}

} // namespace

// Builds the empty frame; the add methods fill it afterwards. One of the two field layouts is
// created, and the later methods test m_pVLayout to learn which, so it must stay null in the form
// mode. The OK button has to exist before the first field is added, because onUpdateButton
// dereferences it.
QDlgCustomForm::QDlgCustomForm(QWidget* pParent, const QString& sTitle, bool bVertical, bool bScrollable)
    : QDialogEx(pParent), m_bVertical(bVertical)
{
    // retrieveData hands out the states of check boxes and radio buttons as a QVariant of this
    // type; the registration makes the type known to Qt by name at run time.
    qRegisterMetaType<QList<bool>>("QList<bool>");
    setObjectName(QStringLiteral("QDlgCustomForm"));
    setWindowTitle(sTitle);

    QLayout* pFields = nullptr;
    if (bVertical) {
        m_pVLayout = new QVBoxLayout;
        // A size constraint acts only on the top layout of a widget. It therefore works inside the
        // scroll area's inner widget, while without scrolling pMain is the top layout and decides.
        m_pVLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        m_pVLayout->setSpacing(5);
        pFields = m_pVLayout;
    } else {
        m_pFormLayout = new QFormLayout;
        m_pFormLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        m_pFormLayout->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_pFormLayout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        m_pFormLayout->setVerticalSpacing(5);
        pFields = m_pFormLayout;
    }

    m_pBtnOK = QPushButtonEx::okBtn(this);
    m_pBtnOK->setObjectName(QStringLiteral("OK"));
    auto* pCancel = QPushButtonEx::cancelBtn(this);
    pCancel->setObjectName(QStringLiteral("Cancel"));
    connect(m_pBtnOK, &QPushButton::clicked, this, &QDlgCustomForm::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(m_pBtnOK);
    pBtns->addWidget(pCancel);

    auto* pMain = new QVBoxLayout(this);
    if (bScrollable) {
        auto* pArea = new QScrollArea(this);
        pArea->setObjectName(QStringLiteral("ScrollArea"));
        pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        pArea->setFrameShape(QFrame::NoFrame);
        // Lets the inner widget follow the size of the viewport, so that expanding fields use the
        // full width; otherwise it would keep its own size.
        pArea->setWidgetResizable(true);
        pArea->setBackgroundRole(QPalette::Window);
        pArea->setAutoFillBackground(true);
        // The layout is set before setWidget, as QScrollArea expects. Fields are created later
        // with the dialog as parent, and adding them to this layout moves them under the inner
        // widget.
        auto* pInner = new QWidget(pArea);
        pInner->setLayout(pFields);
        pArea->setWidget(pInner);
        pMain->addWidget(pArea);
    } else {
        pMain->addLayout(pFields);
    }
    // The buttons stand outside the scroll area, so they stay visible while the fields scroll.
    pMain->addLayout(pBtns);
}

QDlgCustomForm::~QDlgCustomForm() = default;

// A negative value keeps the present spacing, which starts at 5. In vertical mode this is the gap
// between fields; the gap between a label and its own field stays 5.
void QDlgCustomForm::setSpacing(int nSpacing)
{
    if (nSpacing < 0)
        return;
    if (m_pVLayout)
        m_pVLayout->setSpacing(nSpacing);
    else
        m_pFormLayout->setVerticalSpacing(nSpacing);
}

// One negative value rejects the whole call, so margins are never changed in part. They surround
// the fields only, not the row of OK and Cancel.
void QDlgCustomForm::setMargins(int nLeft, int nTop, int nRight, int nBottom)
{
    if (nLeft < 0 || nTop < 0 || nRight < 0 || nBottom < 0)
        return;
    QLayout* p = m_pVLayout ? static_cast<QLayout*>(m_pVLayout) : m_pFormLayout;
    p->setContentsMargins(nLeft, nTop, nRight, nBottom);
}

// In vertical mode the label goes above the widget, both in a small box of their own, so
// setSpacing does not pull them apart. In form mode the label goes to the left, and a widget
// without a label spans both columns.
void QDlgCustomForm::addToLayout(const QString& sLabel, QWidget* pWidget)
{
    if (m_pVLayout) {
        auto* pBox = new QVBoxLayout;
        pBox->setSpacing(5);
        if (!sLabel.isEmpty())
            pBox->addWidget(new QLabel(sLabel, this));
        pBox->addWidget(pWidget);
        m_pVLayout->addLayout(pBox);
    } else if (sLabel.isEmpty()) {
        m_pFormLayout->addRow(pWidget);
    } else {
        m_pFormLayout->addRow(sLabel, pWidget);
    }
}

void QDlgCustomForm::addToLayout(const QString& sLabel, QLayout* pLayout)
{
    if (m_pVLayout) {
        auto* pBox = new QVBoxLayout;
        pBox->setSpacing(5);
        if (!sLabel.isEmpty())
            pBox->addWidget(new QLabel(sLabel, this));
        pBox->addLayout(pLayout);
        m_pVLayout->addLayout(pBox);
    } else {
        // A layout is always put in the field column, even with an empty label, and so lines up
        // with the labelled fields instead of spanning the row.
        m_pFormLayout->addRow(sLabel, pLayout);
    }
}

void QDlgCustomForm::appendToWidgetList(QWidget* pWidget)
{
    // The first field added gets the focus, so the test must run before the append. The order of
    // this list is also the order of the values from retrieveData.
    if (m_vFields.isEmpty())
        pWidget->setFocus();
    m_vFields.append(pWidget);
}

// ---- fields ----

void QDlgCustomForm::placeField(const QString& sLabel, QWidget* p, bool bRequired)
{
    // The field must be in the required list before onUpdateButton runs; only then does an empty
    // required field disable OK at once, before the user has changed anything.
    if (bRequired)
        m_vRequired.append(p);
    addToLayout(sLabel, p);
    onUpdateButton();
    appendToWidgetList(p);
}

// A static text joins the field list but gives no value: retrieveData skips it. Value positions
// therefore count only the other fields, so in text, line edit, text, combo the combo is value 1,
// counted from 0.
void QDlgCustomForm::addStaticText(const QString& sText, bool bWordWrap, bool bSelectable)
{
    auto* p = new QLabel(sText, this);
    p->setObjectName(QStringLiteral("statictext"));
    p->setWordWrap(bWordWrap);
    if (bSelectable)
        p->setTextInteractionFlags(p->textInteractionFlags() | Qt::TextSelectableByMouse |
                                   Qt::TextSelectableByKeyboard);
    addToLayout(QString(), p);
    appendToWidgetList(p);
}

void QDlgCustomForm::addLineEdit(const QString& sLabel, const QString& sText, bool bReadonly, bool bRequired)
{
    auto* p = new QLineEdit(sText, this);
    p->setObjectName(QStringLiteral("lineedit"));
    p->setFocusPolicy(Qt::StrongFocus);
    p->setReadOnly(bReadonly);
    // The initial text is set before this connection and raises no call; placeField makes the
    // first check itself.
    connect(p, &QLineEdit::textChanged, this, &QDlgCustomForm::onUpdateButton);
    placeField(sLabel, p, bRequired);
}

// Check boxes and radio buttons share this code. The whole group is one field, and it is never put
// in the required list, so it has no influence on the OK button.
void QDlgCustomForm::addButtonGroup(const QString& sLabel, const QStringList& vItems, bool bRadio)
{
    auto* pGrid = new QGridLayout;
    pGrid->setContentsMargins(0, 7, 0, 0);
    pGrid->setSpacing(14);
    auto* pBox = new QWidget(this);
    pBox->setObjectName(bRadio ? QStringLiteral("radiobtns") : QStringLiteral("checkbox"));
    pBox->setFocusPolicy(Qt::StrongFocus);
    // Each call has its own exclusive group, which keeps two radio fields of one form independent
    // of each other.
    auto* pGroup = bRadio ? new QButtonGroup(this) : nullptr;
    if (pGroup)
        pGroup->setExclusive(true);
    int nRow = 0;
    int nCol = 0;
    for (const QString& sItem : vItems) {
        // An empty item starts a new row and creates no button. "a", "b", "", "c" puts a and b in
        // row 0 and c in row 1, and retrieveData later returns three states, not four.
        if (sItem.isEmpty()) {
            ++nRow;
            nCol = 0;
            continue;
        }
        const auto x = stateAndCaption(sItem);
        // The box's children are its buttons, in item order.
        QAbstractButton* pBtn = bRadio ? static_cast<QAbstractButton*>(new QRadioButton(x.second, pBox))
                                       : new QCheckBox(x.second, pBox);
        pBtn->setFocusPolicy(Qt::StrongFocus);
        if (pGroup)
            pGroup->addButton(pBtn);
        // Set after the button has joined its group, so exclusivity already applies: if several
        // radio items are marked as on, the last one wins.
        pBtn->setChecked(x.first);
        // The filter lets a double click on a button accept the dialog, see eventFilter.
        pBtn->installEventFilter(this);
        pGrid->addWidget(pBtn, nRow, nCol++);
    }
    pBox->setLayout(pGrid);
    addToLayout(sLabel, pBox);
    appendToWidgetList(pBox);
}

void QDlgCustomForm::addChkBoxes(const QString& sLabel, const QStringList& vItems)
{
    addButtonGroup(sLabel, vItems, false);
}

void QDlgCustomForm::addRadioBtns(const QString& sLabel, const QStringList& vItems)
{
    addButtonGroup(sLabel, vItems, true);
}

void QDlgCustomForm::addComboList(const QString& sLabel, const QStringList& vItems, int iCurIndex,
                                  int nVisibleRows, bool bRequired)
{
    auto* p = new QComboBoxEx(this);
    p->setObjectName(QStringLiteral("combolist"));
    p->setFocusPolicy(Qt::StrongFocus);
    p->setEditable(false);
    p->addItems(vItems);
    // An index out of range is ignored. Qt selects the first item when a combo box is filled, so
    // that one stays current; with an empty list the index is -1, which holdsValue counts as no
    // value.
    if (iCurIndex >= 0 && iCurIndex < p->count())
        p->setCurrentIndex(iCurIndex);
    // Zero or less keeps the default number of rows.
    if (nVisibleRows > 0)
        p->setMaxVisibleItems(nVisibleRows);
    p->setSizePolicy(kFieldPolicy);
    connect(p, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QDlgCustomForm::onUpdateButton);
    placeField(sLabel, p, bRequired);
}

void QDlgCustomForm::addComboEdit(const QString& sLabel, const QStringList& vItems, const QString& sText,
                                  int nVisibleRows, bool bRequired)
{
    auto* p = new QComboBoxEx(this);
    p->setObjectName(QStringLiteral("comboedit"));
    p->setFocusPolicy(Qt::StrongFocus);
    for (const QString& sItem : vItems) {
        const auto x = valueAndText(sItem);
        // The text is shown and the value travels as item data: "de|German" shows German and
        // retrieveData returns "de".
        p->addItem(x.second, x.first);
    }
    p->setSizePolicy(kFieldPolicy);
    // Text typed by the user is not added to the list when Enter is pressed.
    p->setInsertPolicy(QComboBox::NoInsert);
    p->setEditable(true);
    // The initial text is matched against the values, not the shown texts: "de" selects German.
    // Without an exact match it goes into the edit line as free text.
    const int i = p->findData(sText, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        p->setCurrentIndex(i);
    else
        p->setEditText(sText);
    if (nVisibleRows > 0)
        p->setMaxVisibleItems(nVisibleRows);
    connect(p, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QDlgCustomForm::onUpdateButton);
    // Typing changes the text without having to change the index, so both signals are needed to
    // keep OK up to date.
    connect(p, &QComboBox::editTextChanged, this, &QDlgCustomForm::onUpdateButton);
    placeField(sLabel, p, bRequired);
}

void QDlgCustomForm::addDateEdit(const QString& sLabel, const QDate& dInit, bool bCalendarPopup,
                                 const QDate& dMin, const QDate& dMax, bool bRequired)
{
    auto* p = new QDateEdit(this);
    p->setObjectName(QStringLiteral("date"));
    p->setFocusPolicy(Qt::StrongFocus);
    // The limits come before the initial date, because Qt forces a date into the range in force
    // when it is set. An invalid limit keeps Qt's default limit, and an invalid initial date keeps
    // the default date of the widget.
    if (dMin.isValid())
        p->setMinimumDate(dMin);
    if (dMax.isValid())
        p->setMaximumDate(dMax);
    if (dInit.isValid())
        p->setDate(dInit);
    // The popup has to be switched on first; Qt refuses a calendar widget while it is off.
    p->setCalendarPopup(bCalendarPopup);
    if (bCalendarPopup) {
        auto* pCal = new QCalendarWidget(p);
        pCal->setGridVisible(true);
        pCal->setMinimumWidth(300);
        pCal->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
        pCal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        pCal->setFirstDayOfWeek(g_xOpt.m_bNavCalendarSundayFirst ? Qt::Sunday : Qt::Monday);
        pCal->setNavigationBarVisible(true);
        p->setCalendarWidget(pCal);
    }
    p->setSizePolicy(kFieldPolicy);
    connect(p, &QDateEdit::dateChanged, this, &QDlgCustomForm::onUpdateButton);
    placeField(sLabel, p, bRequired);
}

void QDlgCustomForm::addTimeEdit(const QString& sLabel, const QTime& tInit, const QTime& tMin,
                                 const QTime& tMax, bool bRequired)
{
    auto* p = new QTimeEdit(this);
    p->setObjectName(QStringLiteral("time"));
    p->setFocusPolicy(Qt::StrongFocus);
    // Limits first, then the time, as in addDateEdit. Invalid arguments are skipped and leave the
    // defaults of the widget.
    if (tMin.isValid())
        p->setMinimumTime(tMin);
    if (tMax.isValid())
        p->setMaximumTime(tMax);
    if (tInit.isValid())
        p->setTime(tInit);
    p->setSizePolicy(kFieldPolicy);
    connect(p, &QTimeEdit::timeChanged, this, &QDlgCustomForm::onUpdateButton);
    placeField(sLabel, p, bRequired);
}

void QDlgCustomForm::addDateTimeEdit(const QString& sLabel, const QDateTime& tInit, const QDateTime& tMin,
                                     const QDateTime& tMax, bool bRequired)
{
    auto* p = new QDateTimeEdit(this);
    p->setObjectName(QStringLiteral("datetime"));
    p->setFocusPolicy(Qt::StrongFocus);
    // Here each limit covers date and time together, so the time of day is bounded only on the
    // first and last day.
    if (tMin.isValid())
        p->setMinimumDateTime(tMin);
    if (tMax.isValid())
        p->setMaximumDateTime(tMax);
    if (tInit.isValid())
        p->setDateTime(tInit);
    p->setSizePolicy(kFieldPolicy);
    connect(p, &QDateTimeEdit::dateTimeChanged, this, &QDlgCustomForm::onUpdateButton);
    placeField(sLabel, p, bRequired);
}

void QDlgCustomForm::addColorPicker(const QString& sLabel, const QColor& clrInit, int nVisibleRows,
                                    bool bRequired)
{
    auto* p = new QComboBoxColor(this, QColor(Qt::transparent));
    p->setObjectName(QStringLiteral("colorpicker"));
    p->setCurrentColor(clrInit);
    const int n = g_xOpt.m_nAppUIIconSizeListItem;
    const int nZoom = g_xOpt.m_nAppUIIconSizeZoomLevel;
    // The icon is 4 lower than wide unless that would leave less than 4. A size of 16 gives a
    // height of 12, and 150 percent zoom makes it 24 by 18; a size of 7 stays 7 high, because 3 is
    // too small.
    const int nHeight = (n - 4 < 4) ? n : n - 4;
    p->setIconSize(QSize(int(double(n) * nZoom / 100), int(double(nHeight) * nZoom / 100)));
    if (nVisibleRows > 0)
        p->setMaxVisibleItems(nVisibleRows);
    p->setSizePolicy(kFieldPolicy);
    connect(p, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QDlgCustomForm::onUpdateButton);
    placeField(sLabel, p, bRequired);
}

void QDlgCustomForm::addTextArea(const QString& sLabel, const QString& sText, bool bReadonly, bool bWordWrap,
                                 bool bRequired)
{
    auto* p = new QPlainTextEdit(this);
    p->setObjectName(QStringLiteral("textarea"));
    p->setFocusPolicy(Qt::StrongFocus);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setReadOnly(bReadonly);
    if (bWordWrap) {
        p->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Breaks between words where possible and inside a word that is too long for a line, so no
        // horizontal scrolling is needed.
        p->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    } else {
        p->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    p->document()->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    p->setPlainText(sText);
    connect(p, &QPlainTextEdit::textChanged, this, &QDlgCustomForm::onUpdateButton);
    // Repeats the steps of placeField, because the layout receives the result of blankOverlaid
    // while both lists must hold the text edit itself. Registering comes before the check here as
    // well.
    if (bRequired)
        m_vRequired.append(p);
    addToLayout(sLabel, _CGuiUtils::blankOverlaid(p, this));
    onUpdateButton();
    appendToWidgetList(p);
}

// One builder for the four path kinds. sKind becomes the object name of the edit and selects the
// handling of the initial value, the browse slot and, in retrieveData, the form of the result.
void QDlgCustomForm::addPathField(const QString& sKind, const QString& sLabel, const QString& sInit,
                                  const QString& sFilter, const QString& sCaption, bool bEditable,
                                  bool bRequired)
{
    auto* pEdit = new QLineEdit(this);
    pEdit->setObjectName(sKind);
    pEdit->setReadOnly(!bEditable);
    auto* pBtn = new QToolButtonWhite(this);
    pBtn->setObjectName(sKind + QStringLiteral("Browse"));
    pBtn->setText(QStringLiteral("..."));
    pBtn->setMinimumWidth(30);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pEdit);
    pRow->addWidget(pBtn);

    const bool bFolder = sKind == QLatin1String("folder");
    if (bFolder) {
        // A folder is taken over as given, with no split at semicolons and no check that it
        // exists.
        pEdit->setText(sInit);
    } else {
        for (const QString& sPart : sInit.split(QLatin1Char(';'))) {
            const QString s = sPart.trimmed();
            // For a save field the first part whose folder exists becomes the placeholder only. A
            // placeholder is not text, so holdsValue still sees an empty field and a required one
            // keeps OK disabled until a name is entered or chosen.
            if (sKind == QLatin1String("savefile")) {
                const QString sDir = _CLocalFile::dirOf(s);
                if (!s.isEmpty() && !sDir.isEmpty() && QFileInfo(sDir).isDir()) {
                    pEdit->setPlaceholderText(s);
                    break;
                }
            } else if (!s.isEmpty() && QFileInfo(s).isFile()) {
                pEdit->setText(s);
                break;
            }
        }
    }
    // Ties the button to its edit, so that the slots can find the edit from the sender. The start
    // path is the whole initial string, even if the edit shows only a part of it or nothing.
    _CPicker x;
    x.pEdit = pEdit;
    x.pButton = pBtn;
    x.sStartPath = sInit;
    x.sFilter = bFolder ? QString() : qualifyFilter(sFilter);
    x.sCaption = sCaption;
    m_vPickers.append(x);

    if (sKind == QLatin1String("openfile"))
        connect(pBtn, &QToolButton::clicked, this, &QDlgCustomForm::onGetOpenFile);
    else if (sKind == QLatin1String("openfiles"))
        connect(pBtn, &QToolButton::clicked, this, &QDlgCustomForm::onGetOpenFiles);
    else if (sKind == QLatin1String("savefile"))
        connect(pBtn, &QToolButton::clicked, this, &QDlgCustomForm::onGetSaveFile);
    else
        connect(pBtn, &QToolButton::clicked, this, &QDlgCustomForm::onBrowseForFolder);
    connect(pEdit, &QLineEdit::textChanged, this, &QDlgCustomForm::onUpdateButton);
    if (bRequired)
        m_vRequired.append(pEdit);
    addToLayout(sLabel, pRow);
    onUpdateButton();
    // The line edit is the field, not the row: focus, validation and value all come from it.
    appendToWidgetList(pEdit);
}

void QDlgCustomForm::addGetOpenFile(const QString& sLabel, const QString& sInitFiles, const QString& sFilter,
                                    const QString& sCaption, bool bMultiple, bool bEditable, bool bRequired)
{
    addPathField(bMultiple ? QStringLiteral("openfiles") : QStringLiteral("openfile"), sLabel, sInitFiles,
                 sFilter, sCaption, bEditable, bRequired);
}

void QDlgCustomForm::addGetSaveFile(const QString& sLabel, const QString& sInitFile, const QString& sFilter,
                                    const QString& sCaption, bool bEditable, bool bRequired)
{
    addPathField(QStringLiteral("savefile"), sLabel, sInitFile, sFilter, sCaption, bEditable, bRequired);
}

void QDlgCustomForm::addBrowseForFolder(const QString& sLabel, const QString& sInitDir,
                                        const QString& sCaption, bool bEditable, bool bRequired)
{
    addPathField(QStringLiteral("folder"), sLabel, sInitDir, QString(), sCaption, bEditable, bRequired);
}

// Turns a list of description and pattern pairs into Qt's form. "Text (*.txt)|*.txt|All (*.*)|*.*"
// becomes "Text (*.txt);;All (*.*)". Qt reads the patterns from the parentheses, so each
// description must contain its own.
QString QDlgCustomForm::qualifyFilter(const QString& sFilter)
{
    if (sFilter.isEmpty())
        return QStringLiteral("All files (*.*)");
    // Pairs only when the first bar stands after the first character.
    if (sFilter.indexOf(QLatin1Char('|')) < 1)
        return sFilter;
    // Skipping empty parts keeps a bar at the end from adding an empty filter.
    const QStringList v = sFilter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList vDescr;
    // Even positions hold the descriptions; the patterns at the odd ones are dropped.
    for (int i = 0; i < v.size(); i += 2)
        vDescr << v.at(i);
    return vDescr.join(QStringLiteral(";;"));
}

// ---- browsing ----

QDlgCustomForm::_CPicker* QDlgCustomForm::pickerOf(QObject* pSender)
{
    // Returns null for a sender that is no tool button, for an unknown button or if the edit is
    // null; the browse slots then do nothing.
    auto* pBtn = qobject_cast<QToolButton*>(pSender);
    if (!pBtn)
        return nullptr;
    // The loop runs by reference because the slots write a new start path through the returned
    // pointer. It points into m_vPickers, so do not keep it while fields are added.
    for (_CPicker& x : m_vPickers)
        if (x.pButton == pBtn)
            return x.pEdit ? &x : nullptr;
    return nullptr;
}

void QDlgCustomForm::afterBrowse()
{
    // The file dialogs get the main window as parent, not this form, so the form has to be brought
    // back to the front. The slots do this after a cancelled choice too.
    show();
    raise();
    activateWindow();
}

void QDlgCustomForm::onGetOpenFile()
{
    _CPicker* p = pickerOf(sender());
    if (!p)
        return;
    const QString s = _CUiChoices::getOpenFileName(QMainWndBase::s_pMainWnd, p->sCaption,
                                                   _CLocalFile::dirOf(p->sStartPath, false), p->sFilter);
    // An empty result leaves the field as it was. Setting the text emits textChanged, which
    // rechecks the OK button.
    if (!s.isEmpty())
        p->pEdit->setText(s);
    afterBrowse();
}

void QDlgCustomForm::onGetOpenFiles()
{
    _CPicker* p = pickerOf(sender());
    if (!p)
        return;
    // Only the first path of the list serves as the starting point: "a.txt;b.txt" starts at a.txt.
    const QStringList v = _CUiChoices::getOpenFileNames(
        QMainWndBase::s_pMainWnd, p->sCaption, p->sStartPath.split(QLatin1Char(';')).value(0), p->sFilter);
    if (!v.isEmpty()) {
        const QString s = v.join(QLatin1Char(';'));
        p->pEdit->setText(s);
        // The joined list becomes the next start path, and the split above takes its first file
        // again.
        p->sStartPath = s;
    }
    afterBrowse();
}

void QDlgCustomForm::onGetSaveFile()
{
    _CPicker* p = pickerOf(sender());
    if (!p)
        return;
    const QString s =
        _CUiChoices::getSaveFileName(QMainWndBase::s_pMainWnd, p->sCaption, p->sStartPath, p->sFilter);
    if (!s.isEmpty()) {
        p->pEdit->setText(s);
        // The next browse starts from the name chosen last.
        p->sStartPath = s;
    }
    afterBrowse();
}

void QDlgCustomForm::onBrowseForFolder()
{
    _CPicker* p = pickerOf(sender());
    if (!p)
        return;
    const QString s =
        _CUiChoices::getExistingDirectory(QMainWndBase::s_pMainWnd, p->sCaption, p->sStartPath,
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!s.isEmpty()) {
        p->pEdit->setText(s);
        // The next browse opens in the folder chosen last; after a cancel the old start path
        // remains.
        p->sStartPath = s;
    }
    afterBrowse();
}

// ---- validation and values ----

bool QDlgCustomForm::holdsValue(const QWidget* pField)
{
    // Line edits and text areas are recognised by class, which covers the four path kinds with one
    // test. The combo boxes and date fields need the object name, since several kinds share a base
    // class.
    const QString sKind = kindOf(pField);
    if (auto* p = qobject_cast<const QLineEdit*>(pField))
        return !p->text().isEmpty();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(pField))
        return !p->toPlainText().isEmpty();
    if (sKind == QLatin1String("colorpicker"))
        return static_cast<const QComboBoxColor*>(pField)->currentColor().isValid();
    if (sKind == QLatin1String("combolist"))
        return static_cast<const QComboBox*>(pField)->currentIndex() >= 0;
    // Text counts here instead of the index, because typed text need not belong to an item.
    if (sKind == QLatin1String("comboedit"))
        return !static_cast<const QComboBox*>(pField)->currentText().isEmpty();
    if (sKind == QLatin1String("date"))
        return static_cast<const QDateEdit*>(pField)->date().isValid();
    if (sKind == QLatin1String("time"))
        return static_cast<const QTimeEdit*>(pField)->time().isValid();
    if (sKind == QLatin1String("datetime"))
        return !static_cast<const QDateTimeEdit*>(pField)->dateTime().isNull();
    // Kinds that have no empty state count as filled.
    return true;
}

void QDlgCustomForm::onUpdateButton()
{
    // One required field without a value is enough to disable OK. With no required fields the loop
    // does not run and OK is enabled.
    bool bAll = true;
    for (const QWidget* p : qAsConst(m_vRequired)) {
        if (!holdsValue(p)) {
            bAll = false;
            break;
        }
    }
    m_pBtnOK->setEnabled(bAll);
}

bool QDlgCustomForm::eventFilter(QObject* pObj, QEvent* pEvent)
{
    // The first click of the pair has already toggled the button. Consuming the second press keeps
    // it from toggling again before the form closes, so the clicked state is the one returned.
    if (pEvent->type() == QEvent::MouseButtonDblClick &&
        (qobject_cast<QCheckBox*>(pObj) || qobject_cast<QRadioButton*>(pObj))) {
        accept();
        return true;
    }
    return QDialogEx::eventFilter(pObj, pEvent);
}

void QDlgCustomForm::accept()
{
    QDialogEx::accept();
}

// Appends to vData without clearing it: one value for each field except static texts, in the order
// in which they were added.
void QDlgCustomForm::retrieveData(QList<QVariant>& vData) const
{
    for (const QWidget* p : m_vFields) {
        const QString sKind = kindOf(p);
        if (sKind == QLatin1String("statictext"))
            continue;
        // Must stand before the general line edit branch, which would match this field too and
        // return a plain string. "a;b" gives a list of two; an empty field gives a list with one
        // empty string.
        if (sKind == QLatin1String("openfiles")) {
            vData << QVariant(static_cast<const QLineEdit*>(p)->text().split(QLatin1Char(';')));
        } else if (auto* pEdit = qobject_cast<const QLineEdit*>(p)) {
            vData << QVariant(pEdit->text());
        } else if (auto* pText = qobject_cast<const QPlainTextEdit*>(p)) {
            vData << QVariant(pText->toPlainText());
        } else if (sKind == QLatin1String("checkbox") || sKind == QLatin1String("radiobtns")) {
            QList<bool> v;
            // Only direct children are taken, and they come in the order of creation, so state n
            // belongs to the nth item that was not empty.
            for (const QAbstractButton* pBtn :
                 p->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
                v << pBtn->isChecked();
            vData << QVariant::fromValue(v);
        } else if (sKind == QLatin1String("combolist")) {
            // Returns the position in the list, not the text; -1 means that nothing is selected.
            vData << QVariant(static_cast<const QComboBox*>(p)->currentIndex());
        } else if (sKind == QLatin1String("comboedit")) {
            auto* pCombo = static_cast<const QComboBox*>(p);
            // The index can still point to an item after the user has edited the text, so the
            // value is used only while both agree. With "de|German" selected the result is "de";
            // if the text is changed to "Germany", the result is "Germany".
            const int i = pCombo->currentIndex();
            const QString sText = pCombo->currentText();
            vData << QVariant((i >= 0 && pCombo->itemText(i) == sText) ? pCombo->itemData(i).toString()
                                                                       : sText);
        } else if (sKind == QLatin1String("date")) {
            vData << QVariant(static_cast<const QDateEdit*>(p)->date());
        } else if (sKind == QLatin1String("time")) {
            vData << QVariant(static_cast<const QTimeEdit*>(p)->time());
        } else if (sKind == QLatin1String("datetime")) {
            vData << QVariant(static_cast<const QDateTimeEdit*>(p)->dateTime());
        } else if (sKind == QLatin1String("colorpicker")) {
            // Full transparency gets a word of its own, because name() leaves out the alpha part:
            // opaque red gives "#ff0000".
            const QColor c = static_cast<const QComboBoxColor*>(p)->currentColor();
            vData << QVariant(c.alpha() == 0 ? QStringLiteral("transparent") : c.name());
        }
    }
}
