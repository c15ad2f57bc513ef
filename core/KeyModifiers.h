// The one source of the keyboard modifiers that code queries at a call (as opposed to the
// modifiers an event carries), so that tests can hold Ctrl or Shift without a keyboard.
#pragma once

#include <Qt>

class _CKeyModifiers
{
public:
    // QGuiApplication::keyboardModifiers(), or the modifiers a test has set.
    static Qt::KeyboardModifiers current();
    // QGuiApplication::queryKeyboardModifiers() (asked of the system now), or the
    // modifiers a test has set.
    static Qt::KeyboardModifiers query();

    // Tests: the modifiers to report until clearOverride().
    static void setOverride(Qt::KeyboardModifiers nMods);
    static void clearOverride();

    // Tests: holds the modifiers for the life of the guard.
    class _CHeld
    {
    public:
        explicit _CHeld(Qt::KeyboardModifiers nMods) { setOverride(nMods); }
        ~_CHeld() { clearOverride(); }
        _CHeld(const _CHeld&) = delete;
        _CHeld& operator=(const _CHeld&) = delete;
    };
};
