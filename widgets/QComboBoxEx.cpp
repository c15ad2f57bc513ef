// Combo box with a plain list view as its pop-up.
#include "widgets/QComboBoxEx.h"

#include <QListView>

QComboBoxEx::QComboBoxEx(QWidget* pParent) : QComboBox(pParent)
{
    setView(new QListView(this)); // the box takes ownership
}
