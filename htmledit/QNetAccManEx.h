// The program's network access manager: answers its own URLs, entries of open databases,
// local files and the local MathJax copy itself, and hands the rest to the network (or an
// empty "offline" answer when online contents are off). Apart from the website manager's
// (the scripts' requests), network and data-URL replies come checked against the picture
// bounds (QNetReplyBounded).
#pragma once

#include <QNetworkAccessManager>

class QNetAccManEx : public QNetworkAccessManager
{
    Q_OBJECT

public:
    QNetAccManEx(QObject* pParent, bool bWebsite);

    // The shared instances, made on first use as children of the application object. The
    // custom and website getters apply the proxy setting at every call (a "no proxy"
    // setting leaves the manager's proxy as it is).
    static QNetAccManEx* getNetAccManDefault();
    static QNetAccManEx* getNetAccManCustom();
    static QNetAccManEx* getNetAccManWebsite();

    // Properties a page that uses this manager carries (set by the page's owner): the URL
    // the program itself is loading into the main frame, whether the main frame requests
    // that URL as its document (false when the program handed the document over itself and
    // the URL is only its base), and the folder of a local file the program opened as the page.
    static const char* const s_pszPropNavUrl;
    static const char* const s_pszPropNavRequested;
    static const char* const s_pszPropPageFolder;

    // The label of the rule that answers the URL ("appRes", "qsfFile", "localFile",
    // "dataUrl", "winFile", "localMathjax", "online", "offline/disabled"), "website" for a
    // host of the program's web site.
    QString routeOf(const QUrl& xUrl) const;

    // Hosts of the program's own web site (a regular expression, any case; the setting
    // "HtmlEdit.WebsiteHostPattern"); empty: none.
    static QString& websiteHostPattern();

protected:
    QNetworkReply* createRequest(Operation nOp, const QNetworkRequest& xReq, QIODevice* pData) override;

private:
    bool m_bWebsite = false;
};
