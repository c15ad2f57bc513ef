// The keyboard-modifiers seam: the application's state unless a test overrides it.
#include "core/KeyModifiers.h"

#include <QGuiApplication>

namespace {
// Answers both modifier queries from one process-wide override while its flag is set, and from
// QGuiApplication otherwise; the flag is separate so that an override of no modifiers still counts
// as one.
bool g_bOverridden = false;
Qt::KeyboardModifiers g_nOverride = Qt::NoModifier;
} // namespace

Qt::KeyboardModifiers _CKeyModifiers::current()
{
    return g_bOverridden ? g_nOverride : QGuiApplication::keyboardModifiers();
}

Qt::KeyboardModifiers _CKeyModifiers::query()
{
    return g_bOverridden ? g_nOverride : QGuiApplication::queryKeyboardModifiers();
}

void _CKeyModifiers::setOverride(Qt::KeyboardModifiers nMods)
{
    g_bOverridden = true;
    g_nOverride = nMods;
}

void _CKeyModifiers::clearOverride()
{
    g_bOverridden = false;
    g_nOverride = Qt::NoModifier;
}
