// What a long operation of the model or the search throws when the user cancels at a
// progress step (Esc, then confirming the cancel). The operation that started the walk
// catches it by this type, logs its text as a warning and returns with what was done so
// far; it never leaves a slot, an event handler or the storage library's boundary.
#pragma once

#include <exception>

class _CUserAbort : public std::exception
{
public:
    // The text a cancel is logged with: one for every walk, except that emptying the
    // recycle bin tells a cancel at a folder's step from one at a file's.
    enum class _TText {
        ByEsc,         // "User abort by Esc."
        BinFolderStep, // "abort"
        BinFileStep,   // "userabort"
    };

    explicit _CUserAbort(_TText nText = _TText::ByEsc) noexcept : m_nText(nText) {}
    const char* what() const noexcept override { return textOf(m_nText); }

    // The texts, also for the lines that tell of a cancel without throwing.
    static constexpr const char* textOf(_TText nText) noexcept
    {
        return nText == _TText::BinFolderStep ? "abort"
               : nText == _TText::BinFileStep ? "userabort"
                                              : "User abort by Esc.";
    }

private:
    _TText m_nText;
};
