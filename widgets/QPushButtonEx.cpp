// Push buttons with the program's height limit, message-key texts and standard buttons.
#include "widgets/QPushButtonEx.h"

#include "settings/AppSettings.h"
#include "widgets/UiResources_p.h"

// Gives the buttons their shared set-up: each constructor runs _init for the auto-default flag and
// the height cap. The OK, Cancel and Close factories work out a caption first and pass it on as
// finished text, while the browse factory creates the button and then has a message key fill it
// in.
QPushButtonEx::QPushButtonEx(QWidget* pParent, bool bAutoDefault) : QPushButton(pParent)
{
    _init(bAutoDefault);
}

QPushButtonEx::QPushButtonEx(const QString& sText, QWidget* pParent, bool bAutoDefault)
    : QPushButton(sText, pParent)
{
    _init(bAutoDefault);
}

QPushButtonEx::QPushButtonEx(const QString& sKey, const QString& sDef, QWidget* pParent, bool bAutoDefault)
    : QPushButton(pParent)
{
    _init(bAutoDefault);
    widgets_p::setButtonDispInfo(sKey, sDef, this);
}

void QPushButtonEx::_init(bool bAutoDefault)
{
    setAutoDefault(bAutoDefault);
    setMaximumHeight(32);
}

namespace {

QPushButtonEx* standardBtn(QWidget* pParent, const QString& sText, const char* lpszKey, const char* lpszDef,
                           bool bAutoDefault)
{
    // A caller's text wins over the language text; lpszDef goes along as the default for the key.
    const QString sCaption =
        sText.isEmpty() ? g_xOpt.msgOf(QString::fromLatin1(lpszKey), QString::fromLatin1(lpszDef)) : sText;
    return new QPushButtonEx(sCaption, pParent, bAutoDefault);
}

} // namespace

QPushButtonEx* QPushButtonEx::okBtn(QWidget* pParent, const QString& sText)
{
    // The one standard button made auto-default, so in a dialog Enter can trigger it.
    return standardBtn(pParent, sText, "Dlg.Btn.OK", "OK", true);
}

QPushButtonEx* QPushButtonEx::cancelBtn(QWidget* pParent, const QString& sText)
{
    return standardBtn(pParent, sText, "Dlg.Btn.Cancel", "Cancel", false);
}

QPushButtonEx* QPushButtonEx::closeBtn(QWidget* pParent, const QString& sText)
{
    return standardBtn(pParent, sText, "Dlg.Btn.Close", "Close", false);
}

QPushButtonEx* QPushButtonEx::browseBtn(QWidget* pParent, const QString& sText)
{
    auto* pBtn = new QPushButtonEx(sText, pParent, false);
    // The default holds a caption and a tool tip split by "|", so it goes through
    // setButtonDispInfo, not standardBtn.
    if (sText.isEmpty())
        widgets_p::setButtonDispInfo(QStringLiteral("Dlg.Btn.Browse"),
                                     QStringLiteral("Browse ...|Browse local file system"), pBtn);
    return pBtn;
}
