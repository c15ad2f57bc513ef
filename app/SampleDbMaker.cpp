#include "app/SampleDbMaker.h"

#include "core/LocalFile.h"
#include "core/QueryItem.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "model/LabelItem.h"
#include "model/LabelRoot.h"
#include "widgets/CalendarItem.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QtMath>

#include <cmath>

namespace {
// Maps the document kind written after the item key in @doc to the file name it is stored under;
// an unknown kind gives an empty name, which runLine() reports.
const QHash<QString, QString>& docNames()
{
    static const QHash<QString, QString> m{{QStringLiteral("html"), QStringLiteral("_~_~_notes.html")},
                                           {QStringLiteral("qrich"), QStringLiteral("_~_~_notes.qrich")},
                                           {QStringLiteral("txt"), QStringLiteral("_~_~_notes.txt")},
                                           {QStringLiteral("md"), QStringLiteral("_~_~_notes.md")}};
    return m;
}

// "period" shares RepeatNone with "day" here just to count as a known word; the @calendar branch
// replaces it with a daily repeat. Unknown words give -1.
int repeatOf(const QString& s)
{
    static const QHash<QString, int> m{{QStringLiteral("day"), _CCalendarItem::RepeatNone},
                                       {QStringLiteral("period"), _CCalendarItem::RepeatNone},
                                       {QStringLiteral("daily"), _CCalendarItem::RepeatDaily},
                                       {QStringLiteral("weekly"), _CCalendarItem::RepeatWeekly},
                                       {QStringLiteral("monthly"), _CCalendarItem::RepeatMonthly},
                                       {QStringLiteral("yearly"), _CCalendarItem::RepeatYearly}};
    return m.value(s, -1);
}
} // namespace

// Draws a "star" or a "leaf", and for any other word a panel with a disc and a triangle, so no
// kind is refused. Callers use 32 by 32 for icons and 128 by 64 for attachments.
QByteArray _CSampleDbMaker::drawPng(const QString& sKind, int nWidth, int nHeight)
{
    QImage xImg(nWidth, nHeight, QImage::Format_ARGB32);
    xImg.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved; the image must not be read
        // while a painter is still active on it.
        QPainter p(&xImg);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF rc(1, 1, nWidth - 2, nHeight - 2);
        if (sKind == QLatin1String("star")) {
            QPainterPath xPath;
            const QPointF c = rc.center();
            const double r1 = rc.width() / 2, r2 = r1 * 0.45;
            // Ten corners, 36 degrees apart, alternate between the outer and inner radius,
            // starting straight up. At 32 by 32 the centre is (16, 16), r1 is 15 and r2 is 6.75,
            // so the first corner is (16, 1).
            for (int i = 0; i < 10; ++i) {
                const double a = -M_PI_2 + i * M_PI / 5, r = (i % 2) ? r2 : r1;
                const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
                i ? xPath.lineTo(pt) : xPath.moveTo(pt);
            }
            xPath.closeSubpath();
            p.fillPath(xPath, QColor(0xe0, 0xa0, 0x30));
        } else if (sKind == QLatin1String("leaf")) {
            p.setBrush(QColor(0x3c, 0x9a, 0x4a));
            p.setPen(Qt::NoPen);
            p.drawEllipse(rc.adjusted(rc.width() * 0.15, 0, -rc.width() * 0.15, 0));
        } else {
            p.fillRect(rc, QColor(0xdf, 0xe9, 0xf5));
            p.setBrush(QColor(0x3a, 0x6e, 0xa5));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(rc.left() + 8, rc.top() + 8, rc.height() - 16, rc.height() - 16));
            p.setBrush(QColor(0xe0, 0xa0, 0x30));
            // The triangle is placed from the right edge: at 128 by 64 its corners are (79, 55),
            // (99, 9) and (119, 55), clear of the disc, which spans 9 to 55.
            const QPointF vTri[3] = {{rc.right() - 48, rc.bottom() - 8},
                                     {rc.right() - 28, rc.top() + 8},
                                     {rc.right() - 8, rc.bottom() - 8}};
            p.drawPolygon(vTri, 3);
        }
    }
    QByteArray xData;
    QBuffer xBuf(&xData);
    xBuf.open(QIODevice::WriteOnly);
    xImg.save(&xBuf, "PNG");
    return xData;
}

// Always returns false, so callers can write "return fail(...)". A later call overwrites the
// earlier text, so code that sees a failed itemOf() must return without calling it again.
bool _CSampleDbMaker::fail(int nLine, const QString& sWhat)
{
    m_sError = QStringLiteral("line %1: %2").arg(nLine).arg(sWhat);
    return false;
}

// Looks up the folder path of an item key. An empty result means the error is already recorded,
// and the caller just returns false.
QString _CSampleDbMaker::itemOf(int nLine, const QString& sKey)
{
    const QString s = m_mItems.value(sKey);
    if (s.isEmpty()) {
        fail(nLine, QStringLiteral("unknown item key ") + sKey);
    }
    return s;
}

// Replaces {link:key} and {link:key/name} with hyperlinks and copies the text between them
// unchanged. In "see {link:a/pic.png}", group 1 is "a" and group 2 "pic.png"; without the slash,
// group 2 is empty. The link is HTML-escaped whatever the kind of document.
QString _CSampleDbMaker::expandLinks(_CDbItem& xDb, const QString& sText)
{
    static const QRegularExpression re(QStringLiteral("\\{link:([^}/]+)(?:/([^}]+))?\\}"));
    QString sOut;
    int nLast = 0;
    auto it = re.globalMatch(sText);
    while (it.hasNext()) {
        const auto m = it.next();
        sOut += sText.mid(nLast, m.capturedStart() - nLast);
        const QString sPath = m_mItems.value(m.captured(1));
        sOut +=
            xDb.makeHyperlinkOfQsfEntry(QString(), sPath, m.captured(2), QString(), false).toHtmlEscaped();
        nLast = m.capturedEnd();
    }
    return sOut + sText.mid(nLast);
}

// Carries out one directive. vBlock holds the raw lines up to @end and is empty for directives
// without a block. nLine serves error messages only.
bool _CSampleDbMaker::runLine(_CDbItem& xDb, int nLine, const QString& sLine, const QStringList& vBlock)
{
    const QString sCmd = sLine.section(QLatin1Char(' '), 0, 0);
    const QStringList v = sLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Ends a non-empty block with a newline: the lines "a" and "b" give "a\nb\n", an empty block
    // gives an empty string.
    const QString sBody =
        vBlock.join(QLatin1Char('\n')) + (vBlock.isEmpty() ? QString() : QStringLiteral("\n"));
    // The count includes the directive itself, so need(2) asks for one argument. It guards the
    // v[...] accesses that follow.
    auto need = [&](int n) { return v.size() >= n ? true : fail(nLine, QStringLiteral("too few words")); };

    if (sCmd == QLatin1String("@seed")) {
        if (!need(2))
            return false;
        // A word that is not a number counts as 0. The line belongs before the @item lines, where
        // the child names are drawn.
        _CDbItem::seedChildNameGenerator(v[1].toUInt());
    } else if (sCmd == QLatin1String("@time")) {
        if (!need(2))
            return false;
        m_tStamp = QDateTime::fromString(v[1], Qt::ISODate);
        // Keeps the written clock time and declares it to be UTC, so the result does not depend on
        // the time zone of the machine.
        m_tStamp.setTimeSpec(Qt::UTC);
    } else if (sCmd == QLatin1String("@item")) {
        if (!need(4))
            return false;
        // "-" puts the item at the top level; any other word must be the key of an earlier item.
        const QString sParent = v[2] == QLatin1String("-") ? _CDbLayout::sDataRoot : itemOf(nLine, v[2]);
        if (sParent.isEmpty())
            return false;
        // Without a free name the path would be the parent's own, and everything meant for
        // the new item would land on the parent.
        const QString sName = xDb.getUniqueChildName(sParent);
        if (sName.isEmpty())
            return fail(nLine, _CDbItem::fullFolderText());
        const QString sPath = _CLocalFile::concatenate(sParent, sName) + QLatin1Char('/');
        // The rest of the line from the fourth word on is the title, spaces included. section()
        // counts every space, so the words before the title must be separated by single ones.
        if (!xDb.getFolder(sPath, true) || !xDb.setHint(sPath, sLine.section(QLatin1Char(' '), 3).trimmed()))
            return fail(nLine, QStringLiteral("cannot make the item"));
        // The key now stands for this folder path, with its closing slash; using the key again
        // would redirect it to the newer item.
        m_mItems.insert(v[1], sPath);
        m_vItemOrder << sPath;
    } else if (sCmd == QLatin1String("@doc")) {
        if (!need(3))
            return false;
        const QString sItem = itemOf(nLine, v[1]);
        const QString sName = docNames().value(v[2]);
        if (sItem.isEmpty() || sName.isEmpty())
            return sItem.isEmpty() ? false : fail(nLine, QStringLiteral("unknown document kind"));
        const QString sText = expandLinks(xDb, sBody);
        if (xDb.saveUtf8(_CLocalFile::concatenate(sItem, sName), sText, false, false) < 0)
            return fail(nLine, QStringLiteral("cannot store the document"));
        // The thread list is updated only for text that contains "[[", and after the document has
        // been stored.
        if (sText.contains(QLatin1String("[[")))
            _CDbTableOps::updateThreadListWith(xDb, sItem, sText);
    } else if (sCmd == QLatin1String("@attach")) {
        if (!need(3))
            return false;
        const QString sItem = itemOf(nLine, v[1]);
        if (sItem.isEmpty())
            return false;
        // With a fourth word the attachment is a drawn picture, otherwise it is the text of the
        // block. make() applies the same word count to decide whether a block follows, so the two
        // tests must stay in step.
        const QByteArray xData = v.size() > 3 ? drawPng(v[3], 128, 64) : expandLinks(xDb, sBody).toUtf8();
        if (xDb.importFileFromMem(_CLocalFile::concatenate(sItem, v[2]), xData.constData(), xData.size(),
                                  false) < 0)
            return fail(nLine, QStringLiteral("cannot store the attachment"));
    } else if (sCmd == QLatin1String("@link")) {
        if (!need(3))
            return false;
        const QString s1 = itemOf(nLine, v[1]), s2 = itemOf(nLine, v[2]);
        if (s1.isEmpty() || s2.isEmpty() || !xDb.makeItemLink(s1, s2))
            return s1.isEmpty() || s2.isEmpty() ? false
                                                : fail(nLine, QStringLiteral("cannot link the items"));
    } else if (sCmd == QLatin1String("@icon")) {
        if (!need(3))
            return false;
        // replaceCustomIcon() takes a file path, so the picture goes through a file in the scratch
        // directory. It is closed first so that buffered bytes are on disk when it is read.
        const QString sFile = QDir(m_sScratchDir).filePath(v[1] + QStringLiteral(".png"));
        QFile f(sFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(drawPng(v[2], 32, 32)) < 0)
            return fail(nLine, QStringLiteral("cannot draw the icon"));
        f.close();
        const qint64 nId = xDb.replaceCustomIcon(-1, sFile);
        if (nId < 0)
            return fail(nLine, QStringLiteral("cannot store the icon"));
        m_mIcons.insert(v[1], nId);
    } else if (sCmd == QLatin1String("@label")) {
        if (!need(2))
            return false;
        // "a/b/c" splits into the parent "a/b" and the name "c"; a word without a slash has no
        // parent and goes under "/".
        const QString sParent =
            v[1].contains(QLatin1Char('/')) ? v[1].section(QLatin1Char('/'), 0, -2) : QString();
        const QString sName = v[1].section(QLatin1Char('/'), -1);
        const QString sPath = xDb.createLabel(sParent.isEmpty() ? QStringLiteral("/") : sParent, sName, -1);
        if (sPath.isEmpty())
            return fail(nLine, QStringLiteral("cannot make the label"));
        if (v.size() > 2) {
            _CLabelItem* pLabel = _CDbTableOps::labels(xDb)->itemOf(v[1]);
            // The icon word must come from an earlier @icon line, which is where m_mIcons gets its
            // numbers.
            if (!pLabel || !m_mIcons.contains(v[2]))
                return fail(nLine, QStringLiteral("unknown label icon"));
            pLabel->m_nIconId = m_mIcons.value(v[2]);
        }
    } else if (sCmd == QLatin1String("@apply")) {
        if (!need(3))
            return false;
        // Applies one label to any number of items. An unknown item ends the loop, with the label
        // already on those before it.
        for (int i = 2; i < v.size(); ++i) {
            const QString sItem = itemOf(nLine, v[i]);
            if (sItem.isEmpty() || !xDb.labelInfoItem(v[1], sItem))
                return sItem.isEmpty() ? false : fail(nLine, QStringLiteral("cannot apply the label"));
        }
    } else if (sCmd == QLatin1String("@calendar")) {
        if (!need(4))
            return false;
        const QString sItem = itemOf(nLine, v[1]);
        const int nRepeat = repeatOf(v[2]);
        const QDate dStart = QDate::fromString(v[3], Qt::ISODate);
        const bool bPeriod = v[2] == QLatin1String("period");
        // The end date counts for a period alone. A period without one leaves dEnd invalid and is
        // refused below, also when the fifth word is "reminder".
        const QDate dEnd = bPeriod && v.size() > 4 ? QDate::fromString(v[4], Qt::ISODate) : QDate();
        const bool bReminder = v.last() == QLatin1String("reminder");
        // Checked before the other values so that the message from itemOf() is not overwritten.
        if (sItem.isEmpty())
            return false;
        if (nRepeat < 0 || !dStart.isValid() || (bPeriod && !dEnd.isValid()))
            return fail(nLine, QStringLiteral("bad calendar entry"));
        // A period is a daily entry from its first to its last day.
        if (!xDb.linkWithCalendar(sItem, dStart, dEnd, bPeriod ? int(_CCalendarItem::RepeatDaily) : nRepeat,
                                  bReminder ? 1 : 0))
            return fail(nLine, QStringLiteral("cannot link the calendar entry"));
    } else if (sCmd == QLatin1String("@bookmark")) {
        if (!need(3))
            return false;
        const QString sItem = itemOf(nLine, v.last());
        // The item key is the last word and everything between is the name: "@bookmark My first
        // page a" gives "My first page" for item a.
        const QString sName = sLine.section(QLatin1Char(' '), 1, -2).trimmed();
        if (sItem.isEmpty())
            return false;
        if (xDb.addBookmark(sName, sItem, QString(), QString()) < 0)
            return fail(nLine, QStringLiteral("cannot add the bookmark"));
    } else if (sCmd == QLatin1String("@search")) {
        if (!need(3))
            return false;
        _CQueryItem xQuery(v[2], 0);
        xQuery.m_sName = v[1];
        // Takes the fixed time instead of the clock; @time has to stand above this line, otherwise
        // 0 is stored.
        xQuery.m_tTime = m_tStamp.isValid() ? m_tStamp.toSecsSinceEpoch() : 0;
        if (_CDbTableOps::addQuery(xDb, xQuery, true).m_nID < 0)
            return fail(nLine, QStringLiteral("cannot add the saved search"));
    } else if (sCmd == QLatin1String("@trash")) {
        if (!need(2) || itemOf(nLine, v[1]).isEmpty())
            return false;
        // Just remembered: make() moves the item after the last line, so later directives can
        // still reach it under its path. A further @trash replaces this one.
        m_sTrash = m_mItems.value(v[1]);
    } else if (sCmd == QLatin1String("@index")) {
        m_bIndex = true;
    } else {
        return fail(nLine, QStringLiteral("unknown directive ") + sCmd);
    }
    return true;
}

// Does nothing without a valid @time, and the entries then keep the times of the build.
bool _CSampleDbMaker::stampTimes(_CDbItem& xDb)
{
    if (!m_tStamp.isValid())
        return true;
    // Every entry gets the fixed time, a minute apart in outline order, so the file does
    // not depend on when it was built.
    qint64 t = m_tStamp.toSecsSinceEpoch();
    QStringList vAll;
    if (!xDb.listEntriesRecursively(_CDbLayout::sDataRoot, true, true, vAll))
        return true;
    // Sorting by path fixes the order, so each entry gets the same minute on every run; with @time
    // at 12:00 the first gets 12:00, the second 12:01.
    vAll.sort();
    for (const QString& sPath : vAll) {
        if (_CDbEntry h = xDb.getEntry(sPath)) {
            (void)xDb.setCreateTime(h, t);
            (void)xDb.setModifyTime(h, t);
        }
        t += 60;
    }
    return true;
}

bool _CSampleDbMaker::make(const QString& sDescription, const QString& sDbPath)
{
    m_sDbPath = sDbPath;
    // A file already at this path is deleted, and it stays gone even if a later step fails.
    QFile::remove(sDbPath);
    _CDbItem xDb;
    int nErr = -1;
    if (!xDb.create(sDbPath, 0, QString(), true, nErr))
        return fail(0, QStringLiteral("cannot create %1 (error %2)").arg(sDbPath).arg(nErr));
    _CDbTableOps::importDefSearches(xDb);

    const QStringList vLines = sDescription.split(QLatin1Char('\n'));
    for (int i = 0; i < vLines.size(); ++i) {
        // Directives may be indented. Lines starting with "#" are skipped here but kept as text
        // inside a block.
        const QString sLine = vLines[i].trimmed();
        if (sLine.isEmpty() || sLine.startsWith(QLatin1Char('#')))
            continue;
        if (!sLine.startsWith(QLatin1Char('@')))
            return fail(i + 1, QStringLiteral("text outside a block"));
        QStringList vBlock;
        const int nStart = i;
        // Must agree with runLine() on which directives own a block. "@attach a x.txt" has three
        // words and is followed by text up to @end; with a fourth word it stands alone.
        const bool bBlock = (sLine.startsWith(QLatin1String("@doc ")) ||
                             (sLine.startsWith(QLatin1String("@attach ")) &&
                              sLine.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() == 3));
        if (bBlock) {
            // Moves i to the @end line, so the outer loop goes on behind it; nStart keeps the line
            // of the directive for error messages. Block lines are stored untrimmed.
            for (++i; i < vLines.size() && vLines[i].trimmed() != QLatin1String("@end"); ++i)
                vBlock << vLines[i];
            if (i >= vLines.size())
                return fail(nStart + 1, QStringLiteral("block without @end"));
        }
        if (!runLine(xDb, nStart + 1, sLine, vBlock))
            return false;
    }
    // Runs before stampTimes() so that the times are set on entries at their final paths.
    if (!m_sTrash.isEmpty() && !xDb.trashFolder(m_sTrash, false))
        return fail(0, QStringLiteral("cannot move the item to the recycle bin"));
    stampTimes(xDb);
    if (!xDb.commitChanges(nErr))
        return fail(0, QStringLiteral("cannot commit (error %1)").arg(nErr));
    // The index is filled after the content has been committed, and gets a commit of its own.
    if (m_bIndex) {
        if (!xDb.openIndex(false))
            return fail(0, QStringLiteral("cannot open the full-text index"));
        xDb.indexDb();
        if (!xDb.commitChanges(nErr))
            return fail(0, QStringLiteral("cannot commit after indexing (error %1)").arg(nErr));
    }
    // The commits wrote the tables with the time of the build: stamp them as well.
    stampTimes(xDb);
    if (!xDb.commitChanges(nErr))
        return fail(0, QStringLiteral("cannot commit the fixed times (error %1)").arg(nErr));
    // The name is asked for while the database is still open.
    const QString sIndex = m_bIndex ? xDb.makeIndexFileName() : QString();
    if (!xDb.close())
        return fail(0, QStringLiteral("cannot close the database"));
    // The index was saved before the last commit; it must not look older than its database.
    if (!sIndex.isEmpty()) {
        // setFileTime() needs an open file. The database's own time is read after close(), so that
        // anything written while closing is taken into account, and the index is dated one second
        // later.
        QFile f(sIndex);
        if (!f.open(QIODevice::ReadWrite) ||
            !f.setFileTime(QFileInfo(sDbPath).lastModified().addSecs(1), QFileDevice::FileModificationTime))
            return fail(0, QStringLiteral("cannot date the full-text index"));
    }
    return true;
}
