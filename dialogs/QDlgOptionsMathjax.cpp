// The MathJax row of the options dialog's Content page: checking a local MathJax copy of
// version 2 (a root with "MathJax.js" and "config/") or 3 (an "es5" folder) and listing the
// configurations it offers.
#include "dialogs/OptionsPage_p.h"
#include "dialogs/QDlgOptions.h"

#include "core/LocalFile.h"
#include "settings/AppSettings.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QMainWndBase.h"
#include "widgets/UiChoices.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// These keys must equal the item data of the renderer combo box on the Content page. The list code
// compares them whole, while _mathjaxExists looks for them inside its argument.
const QString c_sMathjax2 = QStringLiteral("mathjax2");
const QString c_sMathjax3 = QStringLiteral("mathjax3");

QString joined(const QString& a, const QString& b)
{
    return _CLocalFile::concatenate(a, b, QStringLiteral("/"));
}

// The folder a MathJax 3 copy keeps its configurations in: the named folder when it is
// "es5" itself, else its "es5" sub-folder; trailing slashes do not count.
QString es5FolderOf(const QString& sDir)
{
    // "/opt/mj/es5/" loses its slash, ends in "es5" and is used as it is, while "/opt/mj" becomes
    // "/opt/mj/es5". The comparison is case-sensitive, so "ES5" counts as a parent folder.
    const QString sFolder = _CLocalFile::eliminateTrailingSlashes(sDir);
    return _CLocalFile::leafOf(sFolder) == QLatin1String("es5") ? sFolder
                                                                : joined(sFolder, QStringLiteral("es5"));
}

// Base names of the readable "*.js" files of a folder, sorted by name.
QStringList scriptNames(const QString& sFolder)
{
    QStringList vNames;
    const QFileInfoList vFiles =
        QDir(sFolder).entryInfoList({QStringLiteral("*.js")}, QDir::Files | QDir::Readable, QDir::Name);
    // Only the last suffix is cut, so "a.b.js" is listed as "a.b". A missing folder yields an
    // empty list, not an error.
    for (const QFileInfo& xFile : vFiles)
        vNames << xFile.completeBaseName();
    return vNames;
}

} // namespace

// The fallback for when no usable folder is given. A renderer other than the two MathJax keys,
// such as "katex" or an empty string, gets an empty list.
QStringList QDlgOptions::builtinMathjaxConfigs(const QString& sRenderer)
{
    if (sRenderer == c_sMathjax2)
        return {QStringLiteral("TeX-MML-AM_SVG"),
                QStringLiteral("TeX-MML-AM_HTMLorMML"),
                QStringLiteral("TeX-MML-AM_CHTML"),
                QStringLiteral("TeX-AMS-MML_SVG"),
                QStringLiteral("TeX-AMS-MML_HTMLorMML"),
                QStringLiteral("TeX-AMS_SVG"),
                QStringLiteral("TeX-AMS_HTML"),
                QStringLiteral("TeX-AMS_CHTML"),
                QStringLiteral("AM_SVG"),
                QStringLiteral("AM_CHTML"),
                QStringLiteral("AM_HTMLorMML"),
                QStringLiteral("MML_SVG"),
                QStringLiteral("MML_CHTML"),
                QStringLiteral("MML_HTMLorMML")};
    if (sRenderer == c_sMathjax3)
        return {QStringLiteral("tex-mml-svg"), QStringLiteral("tex-mml-chtml"), QStringLiteral("tex-svg"),
                QStringLiteral("tex-chtml"),   QStringLiteral("mml-svg"),       QStringLiteral("mml-chtml")};
    return {};
}

QString QDlgOptions::currentMathRenderer() const
{
    // The result is empty before the combo box exists, when nothing is selected, and for the "No
    // mathematics" item.
    return m_pCmbMathRender ? m_pCmbMathRender->currentData().toString() : QString();
}

void QDlgOptions::_loadMathjaxConfigList(const QString& sDir)
{
    const QString sRenderer = currentMathRenderer();
    QStringList vNames;
    QString sDefault;
    if (sRenderer == c_sMathjax2) {
        sDefault = QStringLiteral("TeX-MML-AM_SVG");
        const QString sConfig = joined(sDir, QStringLiteral("config"));
        if (QFileInfo(sConfig).isDir()) {
            for (const QString& sName : scriptNames(sConfig)) {
                // The underscore must stand after at least one character: "TeX-AMS_SVG" has it at
                // index 7 and stays, "default" gives -1 and is dropped. Names containing "-full"
                // are left out too.
                if (sName.indexOf(QLatin1Char('_')) > 0 && !sName.contains(QLatin1String("-full")))
                    vNames << sName;
            }
        }
    } else if (sRenderer == c_sMathjax3) {
        sDefault = QStringLiteral("tex-mml-chtml");
        static const QRegularExpression s_reOutput(QStringLiteral("[-](svg|chtml)$"));
        const QString sEs5 = es5FolderOf(sDir);
        if (QFileInfo(sEs5).isDir()) {
            for (const QString& sName : scriptNames(sEs5)) {
                const QRegularExpressionMatch m = s_reOutput.match(sName);
                // The match starts at the hyphen, so "tex-mml-svg" matches at 7 and stays. A bare
                // "-svg" matches at 0 and is dropped, and "tex-svg-full" does not end in an output
                // name.
                if (m.hasMatch() && m.capturedStart() > 0)
                    vNames << sName;
            }
        }
    }
    // Covers both a missing folder and one where no name passed the filter, so a MathJax renderer
    // has choices even without a local copy.
    if (vNames.isEmpty())
        vNames = builtinMathjaxConfigs(sRenderer);

    m_pCmbMathjaxConfig->clear();
    m_pCmbMathjaxConfig->addItems(vNames);
    // Case matters because the configuration name becomes a file name in _mathjaxExists. A stored
    // name that is not listed gives way to the renderer's default in the edit field.
    const int i = m_pCmbMathjaxConfig->findText(g_xOpt.m_sContentMathjaxConfig,
                                                Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        m_pCmbMathjaxConfig->setCurrentIndex(i);
    else
        m_pCmbMathjaxConfig->setEditText(sDefault);
}

bool QDlgOptions::_mathjaxExists(const QString& sDir, const QString& sConfig, const QString& sRenderer)
{
    if (sDir.isEmpty() || !QFileInfo(sDir).isDir())
        return false;
    // An empty sConfig limits the check to the folder layout. With "AM_SVG", the file
    // "config/AM_SVG.js" must exist as well. A renderer text holding both keys is judged as
    // version 2.
    if (sRenderer.contains(c_sMathjax2)) {
        return QFileInfo(joined(sDir, QStringLiteral("config"))).isDir() &&
               QFileInfo(joined(sDir, QStringLiteral("MathJax.js"))).isFile() &&
               (sConfig.isEmpty() ||
                QFileInfo(joined(sDir, QStringLiteral("config/") + sConfig + QStringLiteral(".js")))
                    .isFile());
    }
    if (sRenderer.contains(c_sMathjax3)) {
        const QString sEs5 = es5FolderOf(sDir);
        if (!QFileInfo(sEs5).isDir())
            return false;
        return sConfig.isEmpty() || QFileInfo(joined(sEs5, sConfig + QStringLiteral(".js"))).isFile();
    }
    return false;
}

void QDlgOptions::onMathjaxDirChanged(const QString& sDir)
{
    // An empty path means no local copy is wanted, so it is not marked as an error. Otherwise just
    // the layout is checked, since no configuration is passed.
    if (sDir.isEmpty())
        m_pEdtMathjaxPath->setStyleSheet(QString());
    else
        m_pEdtMathjaxPath->setStyleSheet(_mathjaxExists(sDir, QString(), currentMathRenderer())
                                             ? QString()
                                             : options_p::errorStyleSheet());
    _loadMathjaxConfigList(sDir);
}

void QDlgOptions::onBtnMathjaxPath()
{
    QString sStart = m_pEdtMathjaxPath->text();
    if (sStart.isEmpty())
        sStart = QDir::homePath();
    const QString sDir = _CUiChoices::getExistingDirectory(
        QMainWndBase::s_pMainWnd,
        g_xOpt.msgOf(QStringLiteral("Dlg.BrowseFolder.MathjaxDir"),
                     QStringLiteral("Specify the path to local copy of MathJax library")),
        sStart, QFileDialog::ShowDirsOnly);
    // A cancelled chooser keeps the field and the list as they were.
    if (!sDir.isEmpty()) {
        m_pEdtMathjaxPath->setText(sDir);
        // Setting the text fires textChanged only if it differs, so this call also reloads the
        // list when the same folder is picked again.
        _loadMathjaxConfigList(sDir);
    }
    reactivate();
}
