// Collects the Qt log lines written while it lives, for the widget tests.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    LogCapture() : m_pPrev(qInstallMessageHandler(&LogCapture::handle)) { lines().clear(); }
    ~LogCapture() { qInstallMessageHandler(m_pPrev); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "<level letter> <text>": D debug, I info, W warning, C critical.
    static QStringList& lines()
    {
        static QStringList s_v;
        return s_v;
    }
    // The lines that start with the text (level letter included).
    static QStringList starting(const QString& sStart)
    {
        QStringList v;
        for (const QString& s : lines()) {
            if (s.startsWith(sStart))
                v << s;
        }
        return v;
    }

private:
    static void handle(QtMsgType nType, const QMessageLogContext&, const QString& sMsg)
    {
        const char c = nType == QtDebugMsg     ? 'D'
                       : nType == QtInfoMsg    ? 'I'
                       : nType == QtWarningMsg ? 'W'
                                               : 'C';
        lines() << QString(QLatin1Char(c)) + QLatin1Char(' ') + sMsg;
    }

    QtMessageHandler m_pPrev;
};
