// Building, running and reading the drag data of the panes.
#include "panes/ItemDragData.h"

#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DragStamp.h"
#include "settings/AppSettings.h"
#include "widgets/StandardPixmapMaker.h"
#include "widgets/UiChoices.h"

#include <QDebug>
#include <QDrag>
#include <QFile>
#include <QMimeData>

#include <sys/stat.h>

namespace {
// setList compares formats with this one: plain text goes in through setText, the other formats as
// UTF-8 bytes.
const QString kText = QStringLiteral("text/plain");

QString anchorFragment(const QString& sLink, const QString& sTitle)
{
    // Both values go into one arg call, so a "%1" or "%2" inside the link is not taken for a place
    // to fill.
    return QStringLiteral("<a href='%1'>%2</a>").arg(sLink, _CHtmlUtils::encode(sTitle));
}

QString divWrapped(const QString& s)
{
    return QStringLiteral("<div>") + s + QStringLiteral("</div>");
}

QString attachmentPath(const QString& sItemPath, const QString& sName)
{
    return _CLocalFile::concatenate(sItemPath, sName, QStringLiteral("/"));
}

// An image file refers to itself, relative to its item's folder; any other file to its
// hyperlink. Empty when neither applies.
QString attachmentFragment(const QString& sName, const QString& sLink)
{
    // The extension is lowered before the lookup, so the case of the file's own extension plays no
    // part. An image gets its fragment even when sLink is empty.
    const QString sExt = _CLocalFile::extOf(sName, false).toLower();
    if (!sExt.isEmpty() && g_xOpt.m_vExtsImages.contains(sExt))
        return _CHtmlUtils::imageLink(sName, sName, sName, false);
    if (!sLink.isEmpty())
        return _CHtmlUtils::anchorLink(sLink, sName, sName, false);
    return QString();
}

void setList(QMimeData& xData, const QString& sFormat, const QStringList& vEntries)
{
    // The test is on the joined text, so a list whose entries were all left out by joinList, or
    // one holding a single empty entry, sets no format either.
    const QString s = _CItemDragData::joinList(vEntries, sFormat);
    if (s.isEmpty())
        return; // a format is set only with entries
    if (sFormat == kText)
        xData.setText(s);
    else
        xData.setData(sFormat, s.toUtf8());
}

QMimeData* newStampedData(const _CDbItem& xDb)
{
    auto* p = new QMimeData;
    // The stamp goes on at creation, so the data of all four panes carries it whatever formats
    // follow, even when there are no rows.
    _CDragStamp::stamp(*p, xDb);
    return p;
}
} // namespace

const QString& _CItemDragData::uriListFormat()
{
    static const QString s = QStringLiteral("text/uri-list");
    return s;
}

const QString& _CItemDragData::urlsFormat()
{
    static const QString s = QStringLiteral("application/kvx-urls");
    return s;
}

const QString& _CItemDragData::mimeTypeNameFormat()
{
    static const QString s = QStringLiteral("application/x-qt-mime-type-name");
    return s;
}

QString _CItemDragData::hyperlinkOf(_CDbItem& xDb, const QString& sItemPath, const QString& sFileName,
                                    const QString& sItemText)
{
    return xDb.makeHyperlinkOfQsfEntry(xDb.dbFilePath(), sItemPath, sFileName, sItemText, false);
}

QMimeData* _CItemDragData::makeOutlineData(_CDbItem& xDb, const QList<_CItemRow>& vRows)
{
    QStringList vPaths, vTitles, vHtml, vUrls;
    // The number of rows decides, not the number of fragments: of two rows where one has no link,
    // the remaining fragment is still wrapped in a div.
    const bool bWrap = vRows.size() >= 2;
    for (const _CItemRow& x : vRows) {
        // Path and title are taken before the link is tested. A row without a link is therefore
        // still in the info items and the plain text, and missing only from the HTML and the URLs.
        vPaths << x.sPath;
        vTitles << x.sTitle;
        const QString sLink = hyperlinkOf(xDb, x.sPath, QString(), x.sTitle);
        if (sLink.isEmpty())
            continue;
        const QString s = anchorFragment(sLink, x.sTitle);
        vHtml << (bWrap ? divWrapped(s) : s);
        vUrls << sLink;
    }
    QMimeData* p = newStampedData(xDb);
    setList(*p, _CDragStamp::infoItemsFormat(), vPaths);
    setList(*p, kText, vTitles);
    if (!vHtml.isEmpty())
        p->setHtml(vHtml.join(QLatin1Char('\n')));
    setList(*p, uriListFormat(), vUrls);
    return p;
}

QMimeData* _CItemDragData::makeTagResultsData(_CDbItem& xDb, const QList<_CItemRow>& vRows)
{
    QStringList vPaths;
    QString sHtml;
    const bool bWrap = vRows.size() >= 2;
    for (const _CItemRow& x : vRows) {
        // A row without a path adds no info item but may still add a fragment. This pane sets
        // neither plain text nor a URL list, and its fragments follow each other without line
        // feeds.
        if (!x.sPath.isEmpty())
            vPaths << x.sPath;
        const QString sLink = hyperlinkOf(xDb, x.sPath, QString(), x.sTitle);
        if (sLink.isEmpty())
            continue;
        const QString s = anchorFragment(sLink, x.sTitle);
        sHtml += bWrap ? divWrapped(s) : s;
    }
    QMimeData* p = newStampedData(xDb);
    setList(*p, _CDragStamp::infoItemsFormat(), vPaths);
    if (!sHtml.isEmpty())
        p->setHtml(sHtml);
    return p;
}

QMimeData* _CItemDragData::makeAttachmentListData(_CDbItem& xDb, const QString& sItemPath,
                                                  const QList<_CFileRow>& vFiles)
{
    QStringList vPaths, vHtml;
    const bool bWrap = vFiles.size() >= 2;
    for (const _CFileRow& x : vFiles) {
        const QString sPath = attachmentPath(sItemPath, x.sName);
        // A row without a name stands for no file, so its joined path is not listed.
        if (!x.sName.isEmpty())
            vPaths << sPath;
        // The link may be empty here: an image still yields a fragment, any other file then yields
        // none and is present only by its path.
        const QString s = attachmentFragment(x.sName, hyperlinkOf(xDb, sItemPath, x.sName, QString()));
        if (!s.isEmpty())
            vHtml << (bWrap ? divWrapped(s) : s);
    }
    QMimeData* p = newStampedData(xDb);
    setList(*p, _CDragStamp::attachmentsFormat(), vPaths);
    if (!vHtml.isEmpty())
        p->setHtml(vHtml.join(QLatin1Char('\n')));
    return p;
}

QMimeData* _CItemDragData::makeRelationListData(_CDbItem& xDb, const QString& sItemPath,
                                                const QList<_CFileRow>& vFiles)
{
    QStringList vNames, vPaths, vHtml, vUrls;
    for (const _CFileRow& x : vFiles) {
        vNames << x.sName;
        vPaths << attachmentPath(sItemPath, x.sName);
        const QString sLink = hyperlinkOf(xDb, sItemPath, x.sName, QString());
        const QString s = attachmentFragment(x.sName, sLink);
        if (!s.isEmpty())
            vHtml << s;
        if (!sLink.isEmpty())
            vUrls << sLink;
    }
    QMimeData* p = newStampedData(xDb);
    setList(*p, kText, vNames);
    // Here the number of fragments decides, unlike in the other panes: three files of which one
    // has a fragment give that fragment between two spaces, without a div.
    if (vHtml.size() == 1)
        p->setHtml(QLatin1Char(' ') + vHtml.first() + QLatin1Char(' '));
    else if (vHtml.size() >= 2)
        p->setHtml(QStringLiteral("<div>") + vHtml.join(QStringLiteral("</div>\n<div>")) +
                   QStringLiteral("</div>\n"));
    setList(*p, uriListFormat(), vUrls);
    setList(*p, _CDragStamp::attachmentsFormat(), vPaths);
    return p;
}

QString _CItemDragData::infoItemsCaption(int nRows)
{
    return g_xOpt.msgOf(QStringLiteral("Info.Hint.InfoItemsToDrag"), QStringLiteral("Info items:")) +
           QString::number(nRows);
}

QString _CItemDragData::attachmentsCaption(int nRows)
{
    return g_xOpt.msgOf(QStringLiteral("Info.Hint.Attachments"), QStringLiteral("Attachment(s)")) +
           QStringLiteral(": ") + QString::number(nRows);
}

QPixmap _CItemDragData::dragImage(const QList<QPair<QString, QIcon>>& vRows, const QFont& xFont,
                                  const QString& sCaption)
{
    // The zoom level is a percentage and the result is cut, not rounded: size 15 at level 110
    // gives 16.5 and so 16 pixels.
    const int nSide = int(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
    return _CStandardPixmapMaker::makeItemsImg(vRows, xFont, sCaption, QSize(nSide, nSide), 10, 0.7);
}

void _CItemDragData::runDrag(QWidget* pSource, QMimeData* pData, const QPixmap& xImage,
                             const QString& sLogLabel)
{
    // The format names are read while the data still belongs to this function; from setMimeData on
    // the drag owns it.
    qDebug().noquote() << sLogLabel << formatNames(pData);
    auto* pDrag = new QDrag(pSource);
    pDrag->setMimeData(pData);
    pDrag->setHotSpot(QPoint(0, 0));
    pDrag->setPixmap(xImage);
    _CUiChoices::execDrag(pDrag, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    // The drag is deleted by the event loop later, not at this point, and its data goes with it.
    // The caller must not use pData after this call.
    pDrag->deleteLater();
}

QString _CItemDragData::readText(const QMimeData* pData, const QString& sFormat)
{
    return pData ? QString::fromUtf8(pData->data(sFormat)) : QString();
}

QStringList _CItemDragData::readList(const QMimeData* pData, const QString& sFormat)
{
    // Null data gives one empty entry too, because splitting an empty text never gives an empty
    // list. Readers have to pass over empty entries themselves.
    return readText(pData, sFormat).split(QLatin1Char('\n'));
}

QString _CItemDragData::formatNames(const QMimeData* pData)
{
    // Null data and data without formats both give "()".
    return QLatin1Char('(') + (pData ? pData->formats().join(QStringLiteral(", ")) : QString()) +
           QLatin1Char(')');
}

void _CItemDragData::logEntering(const QString& sLogLabel, const QMimeData* pData)
{
    if (pData && !pData->hasFormat(mimeTypeNameFormat()))
        qDebug().noquote() << sLogLabel << formatNames(pData);
}

QString _CItemDragData::joinList(const QStringList& vEntries, const QString& sFormat)
{
    QStringList v;
    for (const QString& s : vEntries) {
        // Only the entry concerned is dropped, and empty entries stay: "a", "" and "b" become "a",
        // an empty line and "b". Since each format is joined by itself, the entries of two formats
        // need not match by position.
        if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'))) {
            // simplified() turns the line breaks into spaces, which keeps the warning on one line.
            qWarning().noquote() << "Drag data: entry with a line break left out:" << sFormat
                                 << s.simplified();
            continue;
        }
        v << s;
    }
    return v.join(QLatin1Char('\n'));
}

bool _CItemDragData::isRegularFileToAttach(const QString& sPath, const QString& sLogLabel)
{
    struct stat st;
    // lstat needs the path in the file system's own encoding, which encodeName gives.
    const QByteArray x = QFile::encodeName(sPath);
    const char* pszWhy = nullptr;
    // lstat describes a link itself where stat would describe its target, and so the link test
    // below can succeed. Any failure of the call ends here, whatever its cause.
    if (::lstat(x.constData(), &st) != 0)
        pszWhy = "[Not found]";
    else if (S_ISLNK(st.st_mode))
        pszWhy = "[Symbolic link]";
    else if (S_ISDIR(st.st_mode))
        pszWhy = "[Folder]";
    else if (!S_ISREG(st.st_mode))
        pszWhy = "[Not a regular file]";
    // An empty label silences only the log; the answer is the same.
    if (pszWhy && !sLogLabel.isEmpty())
        qWarning().noquote() << sLogLabel << sPath << pszWhy;
    return !pszWhy;
}
