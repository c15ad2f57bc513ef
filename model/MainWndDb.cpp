// The main window's database lookup for the lower folders.
#include "model/MainWndDb.h"

namespace {

_CMainWndDb::Lookup& lookup()
{
    static _CMainWndDb::Lookup s_fn;
    return s_fn;
}

} // namespace

void _CMainWndDb::install(Lookup fn)
{
    lookup() = std::move(fn);
}

_CDbItem* _CMainWndDb::db(int iPos)
{
    return lookup() ? lookup()(iPos) : nullptr;
}
