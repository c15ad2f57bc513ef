// A small Qt program for the clipboard tests under Xvfb. "own" puts HTML and text on the
// clipboard, prints "ready" and serves the data until its standard input closes (or a
// minute passes). "read" starts an owner, then builds the clipboard monitor and the
// paste-special dialogs from the application clipboard and prints what they offer.
#include "core/KeyValEntries.h"
#include "dialogs/QDlgClipboardMonitor.h"
#include "dialogs/QDlgPasteSpecial.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QMimeData>
#include <QProcess>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
int own()
{
    auto* pData = new QMimeData;
    pData->setHtml(QStringLiteral("<b>Owned</b> text"));
    pData->setText(QStringLiteral("Owned text"));
    QApplication::clipboard()->setMimeData(pData);
    QSocketNotifier xStdin(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&xStdin, &QSocketNotifier::activated, [&xStdin] {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) <= 0) {
            xStdin.setEnabled(false);
            QApplication::quit();
        }
    });
    QTimer::singleShot(60000, &QApplication::quit);
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}

QString offered(const QWidget& d, const char* pszBox)
{
    QStringList v;
    if (auto* pBox = d.findChild<QGroupBox*>(QLatin1String(pszBox)))
        for (auto* p : pBox->findChildren<QRadioButton*>())
            v << p->text();
    return v.join(QLatin1Char('|'));
}

int read(const QString& sSelf)
{
    QProcess xOwner;
    xOwner.start(sSelf, {QStringLiteral("own")});
    if (!xOwner.waitForStarted(30000) || !xOwner.waitForReadyRead(30000) ||
        !xOwner.readLine().startsWith("ready")) {
        std::printf("owner did not start\n");
        return 2;
    }
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    const QMimeData* pData = QApplication::clipboard()->mimeData();
    int nRet = 0;
    if (!pData) {
        std::printf("no clipboard data\n");
        nRet = 3;
    } else {
        QDlgClipboardMonitor xMonitor(nullptr, {QStringLiteral("/x/notes.kvx")}, 0, pData);
        QDlgPasteSpecial xPaste(0, nullptr);
        std::printf("monitor: %s\npaste: %s\ntitle: %s\n", qPrintable(offered(xMonitor, "ContentType")),
                    qPrintable(offered(xPaste, "Formats")), qPrintable(xMonitor.m_sItemTitle));
    }
    xOwner.closeWriteChannel();
    if (!xOwner.waitForFinished(30000))
        xOwner.kill();
    return nRet;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication xApp(argc, argv);
    const QString sMode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (sMode == QLatin1String("own"))
        return own();
    if (sMode == QLatin1String("read"))
        return read(QApplication::applicationFilePath());
    std::fprintf(stderr, "usage: %s own|read\n", argv[0]);
    return 1;
}
