// One label as a coloured chip shows it: the label's path and the dominant hue of its
// custom icon. Lists of them travel in QVariants as "QList<_CLabelDispAttr>".
#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>

class _CLabelDispAttr
{
public:
    _CLabelDispAttr() = default;
    _CLabelDispAttr(const QString& sName, const QColor& clr) : m_sName(sName), m_clr(clr) {}

    // Registers the list type under its name (once; later calls do nothing).
    static void registerMetaType();

    QString m_sName; // the label's path as given
    QColor m_clr;    // invalid: no such label, or its icon is null
};

Q_DECLARE_METATYPE(_CLabelDispAttr)
Q_DECLARE_METATYPE(QList<_CLabelDispAttr>)
