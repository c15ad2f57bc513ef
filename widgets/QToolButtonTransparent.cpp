// Transparent tool buttons.
#include "widgets/QToolButtonTransparent.h"

#include "settings/AppSettings.h"

#include <QAction>
#include <QActionEvent>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPointer>

namespace {
void dropBlankIcon(QToolButton* pButton)
{
    if (!pButton->icon().isNull() && QToolButtonTransparent::isBlankIcon(pButton->icon()))
        pButton->setIcon(QIcon()); // with no icon the button draws its text
}

// Watches the buttons: a button takes the icon of its command only after the event that
// announces the command (added or changed), so the check follows that event.
class _CBlankIconWatch : public QObject
{
public:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::ActionAdded || pEvent->type() == QEvent::ActionChanged) {
            auto* pButton = static_cast<QToolButton*>(pObj);
            if (static_cast<QActionEvent*>(pEvent)->action() == pButton->defaultAction()) {
                QPointer<QToolButton> pGuard(pButton);
                QMetaObject::invokeMethod(
                    pButton,
                    [pGuard] {
                        if (pGuard)
                            dropBlankIcon(pGuard);
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};
} // namespace

int QToolButtonTransparent::iconSide()
{
    return int(g_xOpt.m_nAppUIIconSizeButton * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
}

QToolButtonTransparent::QToolButtonTransparent(QWidget* pParent) : QToolButton(pParent)
{
    setAutoRaise(true);
    const int n = iconSide();
    setIconSize(QSize(n, n));
    showTextForBlankIcon(this);
}

void QToolButtonTransparent::showTextForBlankIcon(QToolButton* pButton)
{
    if (!pButton)
        return;
    static _CBlankIconWatch s_xWatch;
    pButton->removeEventFilter(&s_xWatch);
    pButton->installEventFilter(&s_xWatch);
    dropBlankIcon(pButton);
}

bool QToolButtonTransparent::isBlankIcon(const QIcon& xIcon)
{
    if (xIcon.isNull())
        return true;
    // Icons are shared values: one look per icon, whichever buttons show it.
    // Cache: docs/caches.md, blank icons.
    static QHash<qint64, bool> s_mBlank;
    const auto it = s_mBlank.constFind(xIcon.cacheKey());
    if (it != s_mBlank.constEnd())
        return it.value();
    const QImage x = xIcon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    bool bBlank = true;
    for (int y = 0; y < x.height() && bBlank; ++y)
        for (int i = 0; i < x.width() && bBlank; ++i)
            bBlank = qAlpha(x.pixel(i, y)) == 0;
    if (s_mBlank.size() > 4096)
        s_mBlank.clear();
    s_mBlank.insert(xIcon.cacheKey(), bBlank);
    return bBlank;
}
