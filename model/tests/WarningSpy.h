// Test helper: collects the program's log lines of one level while it lives.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Qt's message handler is a plain function without user data, so the lines and the level are
// static and shared by all spies. Creating a second spy while one lives clears the first one's
// lines, and spies must end in reverse order for the right handler to come back.
class _CWarningSpy
{
public:
    explicit _CWarningSpy(QtMsgType nLevel = QtWarningMsg)
    {
        lines().clear();
        level() = nLevel;
        m_pOld = qInstallMessageHandler(&_CWarningSpy::collect);
    }
    ~_CWarningSpy() { qInstallMessageHandler(m_pOld); }
    _CWarningSpy(const _CWarningSpy&) = delete;
    _CWarningSpy& operator=(const _CWarningSpy&) = delete;

    // The number of collected lines that contain sText.
    int count(const QString& sText) const
    {
        // Counts lines, not occurrences: a line holding sText twice adds 1.
        int n = 0;
        for (const QString& s : lines())
            n += s.contains(sText) ? 1 : 0;
        return n;
    }
    const QStringList& all() const { return lines(); }

private:
    static QStringList& lines()
    {
        static QStringList v;
        return v;
    }
    static QtMsgType& level()
    {
        static QtMsgType n = QtWarningMsg;
        return n;
    }
    static void collect(QtMsgType nType, const QMessageLogContext&, const QString& sMsg)
    {
        // Lines of other levels are dropped, not passed on to the old handler.
        if (nType == level())
            lines() << sMsg;
    }

    QtMessageHandler m_pOld = nullptr;
};
