// What a long operation of the model or the search throws when the user cancels at a
// progress step (Esc, then confirming the cancel). The operation that started the walk
// catches it by this type, logs its text as a warning and returns with what was done so
// far; it never leaves a slot, an event handler or the storage library's boundary.
#pragma once

#include <exception>

class _CUserAbort : public std::exception
{
public:
    static constexpr const char* s_pszByEsc = "User abort by Esc.";

    // pszText, the text the catching operation logs, must be a string literal.
    explicit _CUserAbort(const char* pszText = s_pszByEsc) noexcept : m_pszText(pszText) {}
    const char* what() const noexcept override { return m_pszText; }

private:
    const char* m_pszText;
};
