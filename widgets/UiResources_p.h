// The settings object's UI resources as the widgets use them: images by UI key and the
// texts of buttons from message keys.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QAbstractButton;

namespace widgets_p {

QPixmap pixmapByKey(const QString& sKey, const QSize& xSize);
QIcon iconByKey(const QString& sKey, const QSize& xSize);
// The language text of the key (sDef when it has none), split at the first "|" into the
// button's text and its tool tip.
void setButtonDispInfo(const QString& sKey, const QString& sDef, QAbstractButton* pBtn);

} // namespace widgets_p
