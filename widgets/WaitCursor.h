// The wait cursor for the life of the guard, where the program has a GUI (a console run of
// the model has no cursor to set).
#pragma once

#include <QCursor>
#include <QGuiApplication>

class _CWaitCursor
{
public:
    _CWaitCursor() : m_bSet(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_bSet)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~_CWaitCursor()
    {
        if (m_bSet)
            QGuiApplication::restoreOverrideCursor();
    }
    _CWaitCursor(const _CWaitCursor&) = delete;
    _CWaitCursor& operator=(const _CWaitCursor&) = delete;

private:
    bool m_bSet;
};
