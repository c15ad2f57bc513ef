// Collects the Qt log messages written while it lives (tests of core utilities only).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class MessageCapture
{
public:
    MessageCapture() : m_pPrev(qInstallMessageHandler(&MessageCapture::handle)) { messages().clear(); }
    ~MessageCapture() { qInstallMessageHandler(m_pPrev); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // "<type letter> <text>": D debug, W warning, C critical, I info.
    static QStringList& messages()
    {
        static QStringList s_v;
        return s_v;
    }
    static QStringList withType(char cType)
    {
        QStringList v;
        for (const QString& s : messages()) {
            if (s.startsWith(QLatin1Char(cType)))
                v.append(s.mid(2));
        }
        return v;
    }

private:
    static void handle(QtMsgType eType, const QMessageLogContext&, const QString& sMsg)
    {
        const char c = eType == QtDebugMsg      ? 'D'
                       : eType == QtWarningMsg  ? 'W'
                       : eType == QtCriticalMsg ? 'C'
                                                : 'I';
        messages().append(QString(QLatin1Char(c)) + QLatin1Char(' ') + sMsg);
    }

    QtMessageHandler m_pPrev;
};
