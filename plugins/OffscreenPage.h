// The off-screen web page into which scripts load HTML or a web page to paint or print it:
// the page's web settings, the load and the wait for its end (canvas pictures, HTML to PDF).
#pragma once

#include <QString>

#include <memory>

class QJSValue;
class QNetworkAccessManager;
class QWebPage;
class _CProgressIndicator;

class _COffscreenPage
{
public:
    // How the wait for the load ended.
    enum class _TWait {
        Finished,  // the page reported the end of its load (a failed load included)
        TimedOut,  // the time limit passed first; the load was stopped
        Cancelled, // the user confirmed cancelling at a progress step first
    };

    // A page parented to the main window, with the web settings that the options' flags
    // ask for (read under the script functions' alias lists from an object; anything else
    // asks for none), the fixed ones, "App.Tweak.Charset" as its default text encoding and
    // pNet as its network access (not owned; it must outlive this object). bFinished is
    // set when the page reports the end of a load and must outlive this object too.
    _COffscreenPage(const QJSValue& xOpt, QNetworkAccessManager* pNet, bool& bFinished);
    ~_COffscreenPage();
    _COffscreenPage(const _COffscreenPage&) = delete;
    _COffscreenPage& operator=(const _COffscreenPage&) = delete;

    QWebPage& page() const { return *m_pPage; }

    // A URL text that is not empty and has no "://" from its second character on, with
    // "http://" in front; any other text as it is.
    static QString withScheme(const QString& sUrl);
    // The page's name in the log: the HTML shortened to 128 characters with its runs of
    // white space made one blank, else the URL, else "?".
    static QString logLabel(const QString& sHtml, const QString& sUrl);

    // Clears the finished flag and starts loading into the main frame: the HTML with sUrl
    // as its base URL, or else the URL.
    void load(const QString& sHtml, const QString& sUrl);
    // Lets the progress indicator process events (with an empty message) until the page
    // finished loading, nTimeout milliseconds passed (0 or less: no limit), when the load is
    // stopped, or the user cancelled at a step. A load that finishes during the step of a
    // cancel counts as finished.
    _TWait wait(int nTimeout, _CProgressIndicator& xProgress);

private:
    std::unique_ptr<QWebPage> m_pPage;
    bool& m_bFinished;
    QString m_sLabel;
};
