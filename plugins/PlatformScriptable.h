// The script object "platform" ("backend", "sys"): the operating system and the program's
// converters as scripts see them. This file holds the object with its choosers, temporary
// files, deferred deletion, folders, locale and screen information and URL opening; the
// text conversion, PDF and clipboard families are added beside them.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

class QWebPage;
class _CProgressIndicator;

// Choosers are Qt's own (not the system's) dialogs over the main window.
class _CPlatformScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CPlatformScriptable() = default;

    // Queues the file for deletion when the program ends (reported when that fails); false
    // for an empty path.
    static bool deleteFileLater(const QString& sFn);
    // Carries out every queued deletion now and empties the queue; files still there are
    // listed in _CDeferFileDeletion::s_vFailed.
    static void cleanUp();
    // "desc|pattern|desc|pattern" becomes "desc;;desc"; other filters stay; "" means all.
    static QString chooserFilter(const QString& sFilter);

    Q_INVOKABLE bool deferDeleteFile(const QString& sFn) const;
    Q_INVOKABLE QString browseForFolder(const QString& sDescr, const QString& sInitDir) const;
    // Options sTitle, sInitDir, sFilter (and bDontConfirmOverwrite for saving).
    Q_INVOKABLE QString getOpenFileName(const QJSValue& xOpt = QJSValue()) const;
    Q_INVOKABLE QStringList getOpenFileNames(const QJSValue& xOpt = QJSValue()) const;
    Q_INVOKABLE QString getSaveFileName(const QJSValue& xOpt = QJSValue()) const;
    // A new empty file "<prefix><hex time>_<hex random>.<suffix>" (default "~kq", "tmp") in
    // the folder (default: the temporary-files folder), readable by its owner only; its
    // path, or "" when it cannot be made.
    Q_INVOKABLE QString getTempFile(const QString& sTmpDir = QString(), const QString& sPrefix = QString(),
                                    const QString& sSuffix = QString()) const;
    Q_INVOKABLE QString getTempPath() const;
    Q_INVOKABLE QString getTempFolder() const;
    Q_INVOKABLE QString getHomePath() const;
    Q_INVOKABLE QString getCurrentPath() const;
    // Always "macOS": a word of the script interface, not a description of the system.
    Q_INVOKABLE QString getOsType() const;
    Q_INVOKABLE QString getLanguageName(bool bNative = false) const;
    Q_INVOKABLE QString getCountryName(bool bNative = false) const;
    Q_INVOKABLE QString getBcp47Name() const;
    Q_INVOKABLE QString getScriptName() const;
    Q_INVOKABLE int getScreenCount() const;
    // The primary screen for a negative index; undefined past the last screen.
    Q_INVOKABLE QJSValue getScreenProperties(int iScreen = -1) const;
    // Opens the URL in the handler the system associates with it; false for "" or an
    // invalid URL.
    Q_INVOKABLE bool openUrl(const QString& sUrl) const;

    // ---- text extraction and conversion (PlatformScriptableConvert.cpp) ----
    Q_INVOKABLE QString parseFile(const QString& sFn, const QString& sExt = QString()) const;
    // The index words, each followed by the delimiter ("|" when empty).
    Q_INVOKABLE QString tokenizeText(const QString& sTxt, const QString& sDelimiter = QString()) const;
    Q_INVOKABLE QString extractTextFromHtml(const QString& sHtml) const;
    Q_INVOKABLE QString extractTextFromRtf(const QString& sRtf) const;
    Q_INVOKABLE QString extractTextFromRTF(const QString& sRtf) const;
    Q_INVOKABLE QString extractTextByIFilter(const QString& sFn) const;
    Q_INVOKABLE QString convertRtfToHtml(const QString& sRtf, const QJSValue& xOpt = QJSValue()) const;
    Q_INVOKABLE QString convertMarkdownToHtml(const QString& sMD, bool bFragment = false,
                                              const QString& sTitle = QString()) const;
    Q_INVOKABLE QString convertHtmlToMarkdown(const QString& sHtml, const QJSValue& xOpt = QJSValue()) const;
    Q_INVOKABLE QString htmlEncode(const QString& s) const;
    Q_INVOKABLE QString htmlDecode(const QString& s) const;
    Q_INVOKABLE QString fromLocalFile(const QString& sPath, bool bPercentEncoding = false,
                                      const QString& sExcl = QString(),
                                      const QString& sIncl = QString()) const;
    Q_INVOKABLE QString toLocalFile(const QString& sUrl, bool bPercentDecoding = false) const;
    Q_INVOKABLE QString formatDateTime(const QJSValue& xObj, const QString& sFmt = QString()) const;
    Q_INVOKABLE QString languagesForSyntaxHighlight(const QString& sSep = QString()) const;
    Q_INVOKABLE QString syntaxHighlight(const QString& sSrc, const QString& sLang, int nPointSize = -1) const;
    Q_INVOKABLE QStringList getFileTypesParsingAsText() const;
    // The plain text of HTML bytes (UTF-8) with script and style dropped and entities decoded.
    static QString textOfHtml(const QByteArray& sHtml);
    // The Markdown features a dialect name selects: CommonMark for "commonmark" or "common"
    // (any case), else the GitHub dialect.
    static int markdownDialectOf(const QString& sName);

    // ---- HTML to PDF (PlatformScriptablePdf.cpp) ----
    // A PDF of the HTML (or of the page at the options' URL): true when written to the
    // options' file, else the bytes as a byte array; undefined when nothing was rendered.
    Q_INVOKABLE QJSValue convertHtmlToPdf(const QString& sHtml = QString(),
                                          const QJSValue& xOpt = QJSValue()) const;

    // ---- clipboard (PlatformScriptableClipboard.cpp) ----
    Q_INVOKABLE QStringList getClipboardFormats() const;
    Q_INVOKABLE QStringList getClipboardUrls() const;
    Q_INVOKABLE QString getClipboardText(const QString& sSubType = QString()) const;
    Q_INVOKABLE QString getClipboardHtml() const;
    Q_INVOKABLE QString getClipboardRtf() const;
    Q_INVOKABLE QJSValue getClipboardImage(const QString& sFmt = QString()) const;
    Q_INVOKABLE bool setClipboardText(const QString& sTxt) const;
    Q_INVOKABLE bool setClipboardHtml(const QString& sHtml) const;
    Q_INVOKABLE QJSValue setClipboardData(const QJSValue& vData) const;
    // Image files above this size are not put on the clipboard.
    static constexpr qint64 s_nMaxClipImageFile = 52428800;

private:
    // Prints the loaded page into a PDF (the file, or a temporary one read back).
    QJSValue renderPdf(QWebPage& xPage, int nWidth, int nHeight, int nPageSize, const QString& sOutFn,
                       _CProgressIndicator& xProgress) const;
};
