// A label chip: its editor, remove button, colours and the handle/label states.
#include "panes/QLineLabelItem.h"

#include "core/ColorUtils.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "settings/AppSettings.h"
#include "settings/UiIcons.h"
#include "widgets/FontUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

// Displays one label as a chip as wide as its text, or, when empty, as a narrow transparent handle
// for typing a new one. The editor's text is the only store of the path. Its changes run through
// onLabelTextChanged(), which chooses colours, width and button visibility and switches between
// the two states, emitting a signal at each switch. The colours then take effect through
// updatePalette() and paintEvent(). The flag decides whether the chip can be edited, clicked or
// just read.
QLineLabelItem::QLineLabelItem(QWidget* pParent, _CDbItem* pDb, const QString& sLabelPath, bool bNewHandle,
                               QLineLabelItem::_TLabelItemFlag nFlag)
    : QWidget(pParent), m_pDb(pDb), m_bNewHandle(bNewHandle), m_nFlag(nFlag)
{
    setAutoFillBackground(true);
    updatePalette();

    m_pEditor = new QLineEdit(this);
    // Clicks on the text go to the editor and not to the chip, so eventFilter() has to pick them
    // up there.
    m_pEditor->installEventFilter(this);
    m_pEditor->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pEditor->setReadOnly(nFlag != Editable);
    m_pEditor->setFrame(false);
    m_pEditor->setFocusPolicy(Qt::StrongFocus);
    m_pEditor->setCursor(nFlag == Editable    ? Qt::IBeamCursor
                         : nFlag == Clickable ? Qt::PointingHandCursor
                                              : Qt::ArrowCursor);
    connect(m_pEditor, &QLineEdit::textChanged, this, &QLineLabelItem::onLabelTextChanged);

    m_pBtnRemove = new QToolButton(this);
    m_pBtnRemove->setVisible(nFlag == Editable && !bNewHandle);
    m_pBtnRemove->setCursor(Qt::ArrowCursor);
    m_pBtnRemove->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pBtnRemove->setAutoRaise(true);
    const int nCommon = g_xOpt.m_nAppUIIconSizeCommon;
    m_pBtnRemove->setIcon(
        _CUiIcons::iconByKey(g_xOpt, QStringLiteral("Btn.Remove.Label"), QSize(nCommon, nCommon)));
    m_pBtnRemove->setAutoFillBackground(true);
    m_pBtnRemove->setIconSize(QSize(6, 6));
    connect(m_pBtnRemove, &QToolButton::clicked, this, &QLineLabelItem::onBtnRemoveClicked);

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 2, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pEditor);
    pLayout->addWidget(m_pBtnRemove);

    // Setting an empty text on an empty editor sends no textChanged, hence the direct call for a
    // handle. Signals emitted during either call reach no outside listener, as nobody can have
    // connected to the chip yet.
    if (!sLabelPath.isEmpty())
        m_pEditor->setText(sLabelPath);
    else
        onLabelTextChanged(QString());
}

QString QLineLabelItem::labelPath() const
{
    return m_pEditor->text().trimmed();
}

void QLineLabelItem::setLabelPath(const QString& sLabelPath)
{
    m_pEditor->setText(sLabelPath.trimmed());
}

void QLineLabelItem::focusOnEdit()
{
    m_pEditor->setFocus(Qt::OtherFocusReason);
}

void QLineLabelItem::onLabelTextChanged(const QString& sText)
{
    // Blanks alone are no label: the chip stays (or becomes) a handle.
    const QString sPath = sText.trimmed();
    if (!sPath.isEmpty()) {
        // Without a database the colours and the style sheet stay as they are; width and state are
        // still updated.
        if (m_pDb) {
            // Start from the defaults on every change, or the colours of the previously typed
            // label would remain.
            m_xBackColor = g_xOpt.m_clrNavLabelDefBackColor;
            m_xFrameColor = QColor(150, 150, 150);
            m_xTextColor = QColor(Qt::black);
            if (g_xOpt.m_bNavLabelShowBackColor) {
                const _CLabelRoot* pRoot = _CDbTableOps::labels(*m_pDb);
                const _CLabelItem* pLabel = pRoot ? pRoot->itemOf(sPath) : nullptr;
                // With label colours switched on, red text marks a path that names no existing
                // label, or only the root.
                if (!pLabel || pLabel == pRoot) {
                    m_xTextColor = QColor(Qt::red);
                } else {
                    // A label without a custom icon keeps the default colours.
                    const QIcon xIcon = m_pDb->loadCustomIcon(pLabel->m_nIconId, QIcon());
                    if (!xIcon.isNull()) {
                        m_xBackColor = _CColorUtils::hueForIcon(xIcon);
                        m_xFrameColor = m_xBackColor.darker(150);
                        // Lightness runs from 0 to 255. A pure red background has about 127 and
                        // gets light text; from 151 upwards the text is black.
                        m_xTextColor =
                            m_xBackColor.lightness() < 151 ? QColor(240, 240, 240) : QColor(Qt::black);
                    }
                }
            }
            // The transparent background lets the chip's own colour show behind the text.
            m_pEditor->setStyleSheet(QStringLiteral("QLineEdit{background-color: transparent; color: %1;}")
                                         .arg(m_xTextColor.name()));
        }
        const QMargins m = m_pEditor->textMargins();
        const int nText = _CFontUtils(m_pEditor->font()).boundingSizeOfText(sText).width();
        // Measured from the untrimmed text, so blanks being typed have room as well. Without
        // margins, a text 40 pixels wide gives an editor of 45; the empty handle is left with 5.
        m_pEditor->setFixedWidth(m.left() + m.right() + nText + 5);
        m_pBtnRemove->setVisible(m_nFlag == Editable);
        // Emitted once per switch: typing "a" and then "ab" sends it only for "a". The flag is
        // cleared first, so a slot that changes the text again finds the chip already a label.
        if (m_bNewHandle) {
            m_bNewHandle = false;
            emit insertNewHandles();
        }
    } else {
        m_pEditor->setFixedWidth(5);
        m_pBtnRemove->setVisible(false);
        if (!m_bNewHandle) {
            m_bNewHandle = true;
            emit removeNewHandles();
        }
    }
    // Comes after both branches because it depends on the final state flag and background colour.
    updatePalette();
    // Passes the text as typed, with outer blanks, unlike labelPath().
    emit labelPathChanged(sText);
}

void QLineLabelItem::updatePalette()
{
    QPalette xPal = palette();
    for (QPalette::ColorRole nRole : {QPalette::Window, QPalette::Base}) {
        if (m_bNewHandle) {
            for (QPalette::ColorGroup nGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                xPal.setColor(nGroup, nRole, Qt::transparent);
        } else {
            xPal.setColor(QPalette::Active, nRole, m_xBackColor);
            xPal.setColor(QPalette::Inactive, nRole, m_xBackColor);
            // darker(150) divides the colour's HSV value by 1.5, so a value of 240 drops to 160
            // for a disabled chip.
            xPal.setColor(QPalette::Disabled, nRole, m_xBackColor.darker(150));
        }
    }
    setPalette(xPal);
}

void QLineLabelItem::paintEvent(QPaintEvent*)
{
    if (m_bNewHandle)
        return;
    QPainter xPainter(this);
    xPainter.setPen(QPen(m_xFrameColor, 1, Qt::SolidLine));
    xPainter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the given size. At width 60 the right edge
    // falls on x = 59, the last visible column.
    xPainter.drawRect(0, 0, width() - 1, height() - 1);
}

bool QLineLabelItem::eventFilter(QObject* pObj, QEvent* pEvent)
{
    // Fires when the button is released, and only for a clickable chip that holds a label. The
    // event is not consumed here, so the editor normally handles it as well.
    if (pObj == m_pEditor && pEvent->type() == QEvent::MouseButtonRelease && !m_bNewHandle &&
        m_nFlag == Clickable)
        emit labelPressed(labelPath());
    return QWidget::eventFilter(pObj, pEvent);
}

void QLineLabelItem::onBtnRemoveClicked()
{
    // Clearing the text does the removal: onLabelTextChanged() turns the chip into a handle, hides
    // this button and emits removeNewHandles(). The chip does not delete itself.
    m_pEditor->setText(QString());
    // Puts the cursor in the emptied editor so that another label can be typed at once.
    m_pEditor->setFocus(Qt::OtherFocusReason);
}
