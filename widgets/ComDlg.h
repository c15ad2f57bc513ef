// The colour and font dialogs with a caller-given title.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

class _CComDlg
{
public:
    // bAccepted tells whether the user chose; an empty font when not.
    static QFont getFont(bool& bAccepted, QWidget* pParent, const QString& sTitle, const QFont& xInitial);
    // An invalid colour when cancelled.
    static QColor getColor(bool& bAccepted, QWidget* pParent, const QString& sTitle,
                           const QColor& clrInitial);
};
