// The installed opener of the options dialog.
#include "editors/OptionsDlgHook.h"

#include <QDebug>

namespace {

// Holds the one opener that install replaces and open calls. Being a local static, it is created
// on first use, so install works even during the program's static initialisation.
_COptionsDlgHook::Opener& opener()
{
    static _COptionsDlgHook::Opener s_fn;
    return s_fn;
}

} // namespace

void _COptionsDlgHook::install(Opener fnOpener)
{
    opener() = std::move(fnOpener);
}

bool _COptionsDlgHook::isInstalled()
{
    return bool(opener());
}

bool _COptionsDlgHook::open(QWidget* pParent, const QString& sPrefix, const QString& sCmdId)
{
    if (!opener()) {
        qWarning().noquote() << "No options dialog installed to edit the shortcut of" << sCmdId;
        // The same result as a dialog that was not accepted; isInstalled tells the two apart.
        return false;
    }
    return opener()(pParent, sPrefix, sCmdId);
}
