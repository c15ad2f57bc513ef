// Calls of database-view operations that the view may not have yet: each helper calls the
// view's member of that name when it exists with fitting parameters, and otherwise gives
// the failure value it was handed (or does nothing). Used by the plugin object only.
#pragma once

#include "dbview/QDbView.h"

#include <utility>

namespace plugins_dbview {
// optional_NAME(rFail, pView, args...): pView->NAME(args...) converted to rFail's type.
#define PLUGINS_OPTIONAL_VIEW_CALL(NAME)                                                                       \
    template <class R, class V, class... A>                                                                   \
    auto optional_##NAME##_(int, R, V* p, A&&... a) -> decltype(R(p->NAME(std::forward<A>(a)...)))            \
    {                                                                                                         \
        return R(p->NAME(std::forward<A>(a)...));                                                             \
    }                                                                                                         \
    template <class R, class V, class... A>                                                                   \
    R optional_##NAME##_(long, R rFail, V*, A&&...)                                                           \
    {                                                                                                         \
        return rFail;                                                                                         \
    }                                                                                                         \
    template <class R, class... A>                                                                            \
    R optional_##NAME(R rFail, QDbView* p, A&&... a)                                                          \
    {                                                                                                         \
        return optional_##NAME##_(0, rFail, p, std::forward<A>(a)...);                                        \
    }

// optional_NAME(pView, args...) for members whose result is not used; false when the view
// has no such member.
#define PLUGINS_OPTIONAL_VOID_VIEW_CALL(NAME)                                                                  \
    template <class V, class... A>                                                                            \
    auto optional_##NAME##_(int, V* p, A&&... a) -> decltype(p->NAME(std::forward<A>(a)...), true)            \
    {                                                                                                         \
        p->NAME(std::forward<A>(a)...);                                                                       \
        return true;                                                                                          \
    }                                                                                                         \
    template <class V, class... A>                                                                            \
    bool optional_##NAME##_(long, V*, A&&...)                                                                 \
    {                                                                                                         \
        return false;                                                                                         \
    }                                                                                                         \
    template <class... A>                                                                                     \
    bool optional_##NAME(QDbView* p, A&&... a)                                                                \
    {                                                                                                         \
        return optional_##NAME##_(0, p, std::forward<A>(a)...);                                               \
    }

// Each line here generates three templates. The literal 0 fits the int overload better than the
// long one, so the view's member is called whenever that expression compiles. If the member is
// absent or the arguments do not fit, the int overload drops out and the long one returns the
// failure value. The member is looked up through the template parameter V, which delays the check
// until a call. A misspelt name or a wrong argument type therefore compiles and quietly gives the
// failure value. The pointer is not tested before the member is called, so callers must pass a
// live view.
PLUGINS_OPTIONAL_VIEW_CALL(autoBackupDb)
PLUGINS_OPTIONAL_VIEW_CALL(watchPeerFile)
PLUGINS_OPTIONAL_VOID_VIEW_CALL(reloadOverview)
PLUGINS_OPTIONAL_VOID_VIEW_CALL(getSelectedTagResults)
PLUGINS_OPTIONAL_VOID_VIEW_CALL(getSelectedAttachments)
PLUGINS_OPTIONAL_VOID_VIEW_CALL(getSelectedItemLinks)
PLUGINS_OPTIONAL_VOID_VIEW_CALL(getSelectedSymbolicLinks)
PLUGINS_OPTIONAL_VOID_VIEW_CALL(getSelectedLabels)
PLUGINS_OPTIONAL_VOID_VIEW_CALL(getSelectedLabeledItems)
PLUGINS_OPTIONAL_VOID_VIEW_CALL(getSelectedThreads)
PLUGINS_OPTIONAL_VOID_VIEW_CALL(getSelectedThreadedItems)
PLUGINS_OPTIONAL_VOID_VIEW_CALL(getSelectedOverviewItems)
PLUGINS_OPTIONAL_VIEW_CALL(print)
PLUGINS_OPTIONAL_VIEW_CALL(importKvxFile)
PLUGINS_OPTIONAL_VIEW_CALL(exportKvxFile)

#undef PLUGINS_OPTIONAL_VIEW_CALL
#undef PLUGINS_OPTIONAL_VOID_VIEW_CALL
} // namespace plugins_dbview
