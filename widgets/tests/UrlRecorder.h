// A URL handler for tests: registered for schemes, it records every URL the program asks
// QDesktopServices to open instead of starting an outside application.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(const QStringList& vSchemes) : m_vSchemes(vSchemes)
    {
        for (const QString& s : m_vSchemes)
            QDesktopServices::setUrlHandler(s, this, "openUrl");
    }
    ~UrlRecorder() override
    {
        for (const QString& s : m_vSchemes)
            QDesktopServices::unsetUrlHandler(s);
    }

    QList<QUrl> m_vUrls;

public slots:
    void openUrl(const QUrl& xUrl) { m_vUrls << xUrl; }

private:
    QStringList m_vSchemes;
};
