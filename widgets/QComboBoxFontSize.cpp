// Font-size box.
#include "widgets/QComboBoxFontSize.h"

#include <QIntValidator>

// Offers font sizes as text with the number as user data, and reports changes of the selected
// entry as a number. The mode picks the list. The first fill runs before the signal is connected,
// so construction emits no size, whereas a later refill can emit.
QComboBoxFontSize::QComboBoxFontSize(QWidget* pParent, int nMode) : QComboBoxEx(pParent), m_nMode(nMode)
{
    initSizeList(nMode);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QComboBoxFontSize::onCurrentIndexChanged);
}

QStringList QComboBoxFontSize::htmlFontSizes()
{
    return QStringLiteral("7,10,12,13.5,18,24,36").split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList QComboBoxFontSize::presetFontSizes()
{
    return QStringLiteral(
               "6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,22,24,26,28,30,32,36,48,56,64,72,80,96,128,144,288")
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

int QComboBoxFontSize::initSizeList(int nMode)
{
    clear();
    if (isEditable())
        clearEditText(); // clear() keeps a typed size, which currentSize would still read
    QStringList vSizes;
    if (nMode == ModeHtml) {
        vSizes = htmlFontSizes();
        setEditable(false);
    } else if (nMode == ModePreset) {
        vSizes = presetFontSizes();
        auto* pValidator = new QIntValidator(this);
        pValidator->setBottom(0);
        setValidator(pValidator);
    }
    // The number is stored as a double so that setCurrentSize can find it by value, 13.5 included.
    for (const QString& s : vSizes)
        addItem(s, s.toDouble());
    m_nMode = nMode;
    return count();
}

double QComboBoxFontSize::currentSize() const
{
    bool bOk = false;
    // Reading the text, not the entry's data, lets a typed size count too.
    const double d = currentText().toDouble(&bOk);
    return bOk ? d : 0;
}

void QComboBoxFontSize::setCurrentSize(double dSize)
{
    const int i = findData(dSize, Qt::UserRole, Qt::MatchExactly);
    // An absent size gives -1, which deselects; 11 is absent from the HTML list.
    setCurrentIndex(i);
    if (i < 0 && m_nMode == ModePreset)
        setEditText(QString::number(dSize, 'g', 6));
}

void QComboBoxFontSize::onCurrentIndexChanged(int nIndex)
{
    // Index -1 has no data, so deselecting reports 0.
    const QVariant v = itemData(nIndex);
    emit currentSizeChanged(v.isValid() ? v.toDouble() : 0);
}
