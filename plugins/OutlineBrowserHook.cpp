// The installed outline browser.
#include "plugins/OutlineBrowserHook.h"

#include <QDebug>

namespace {
// Keeps the one installed function in a function-local static, built at first use, so install()
// works even during static initialisation; browse() tests it before calling, as an empty
// std::function throws.
_COutlineBrowserHook::Browser& installed()
{
    static _COutlineBrowserHook::Browser s_fn;
    return s_fn;
}
} // namespace

void _COutlineBrowserHook::install(Browser fnBrowser)
{
    installed() = std::move(fnBrowser);
}

bool _COutlineBrowserHook::isInstalled()
{
    return static_cast<bool>(installed());
}

bool _COutlineBrowserHook::browse(const _CRequest& xRequest, QString& sPath)
{
    if (!installed()) {
        qWarning() << "No outline browser available;";
        return false;
    }
    return installed()(xRequest, sPath);
}
