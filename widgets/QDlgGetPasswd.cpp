// The password prompt.
#include "widgets/QDlgGetPasswd.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPasswdEdit.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiResources_p.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

// Asks for the password of one database and shows which one by file name and folder. The
// constructor splits and shortens the path for display, while the tooltips keep it whole. accept()
// copies the typed text into the public members, which callers read after exec(). The names here
// become object names, by which the widgets can be found.
const char* const QDlgGetPasswd::s_lpszFieldPasswd = "Passwd";
const char* const QDlgGetPasswd::s_lpszLabelFile = "DbFileName";
const char* const QDlgGetPasswd::s_lpszLabelFolder = "DbFolder";

QPasswdEdit::~QPasswdEdit() = default;

QDlgGetPasswd::QDlgGetPasswd(QWidget* pParent, const QString& sDbPath) : QDialogEx(pParent, Qt::WindowFlags())
{
    setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.GetPasswd.Caption"), QStringLiteral("Enter your password")));

    auto* pLabelImg = new QLabel(this);
    pLabelImg->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    const QPixmap xImg = widgets_p::pixmapByKey(QStringLiteral("Img.Auth.Passwd"), QSize(96, 96));
    // Without an image the label stays empty and the prompt still works.
    if (!xImg.isNull())
        pLabelImg->setPixmap(xImg);

    m_pEditPasswd = new QPasswdEdit(this);
    m_pEditPasswd->setObjectName(QString::fromLatin1(s_lpszFieldPasswd));
    m_pEditPasswd->setEchoMode(QLineEdit::Password);
    m_pEditPasswd->setFixedWidth(240);

    // With two databases in one folder only the file name tells which password is asked, so
    // it has a line of its own, and so has the folder; neither wraps, since a wrapped label
    // may be laid out one line high and show the folder alone.
    const int iSlash = sDbPath.lastIndexOf(QLatin1Char('/'));
    QString sFile = sDbPath.mid(iSlash + 1);
    // "/data/a/x.db" has its last slash at 7, giving "x.db" and "/data/a/". Without a slash the
    // index is -1, so mid(0) takes the whole text and the folder is empty.
    QString sFolder = iSlash >= 0 ? sDbPath.left(iSlash + 1) : QString();
    // A path ending in a slash has no file part; the whole text then takes the first line.
    if (sFile.isEmpty()) {
        sFile = sDbPath;
        sFolder.clear();
    }
    // The field's 240 plus 160 gives at least 400 pixels; an average character 8 pixels wide
    // raises that to 448.
    const int nMaxWidth = qMax(m_pEditPasswd->width() + 160, fontMetrics().averageCharWidth() * 56);
    auto fnLine = [&](const QString& sText, const char* pszName, bool bBold) {
        auto* p = new QLabel(this);
        p->setObjectName(QString::fromLatin1(pszName));
        // The bold font must be set before the text is shortened, as the metrics below measure
        // with the label's font.
        if (bBold) {
            QFont xFont = p->font();
            xFont.setBold(true);
            p->setFont(xFont);
        }
        p->setText(p->fontMetrics().elidedText(sText, Qt::ElideMiddle, nMaxWidth));
        p->setTextFormat(Qt::PlainText);
        // Rich text made from the plain path: a name holding markup shows as it is.
        p->setToolTip(Qt::convertFromPlainText(sDbPath, Qt::WhiteSpaceNoWrap));
        return p;
    };
    QLabel* pLabelFile = fnLine(sFile, s_lpszLabelFile, true);
    pLabelFile->setBuddy(m_pEditPasswd);
    // Null when there is no folder to show; the layout then skips the line.
    QLabel* pLabelFolder = sFolder.isEmpty() ? nullptr : fnLine(sFolder, s_lpszLabelFolder, false);

    QPushButtonEx* pBtnOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pBtnCancel = QPushButtonEx::cancelBtn(this);
    connect(pBtnOk, &QPushButton::clicked, this, &QDlgGetPasswd::accept);
    connect(pBtnCancel, &QPushButton::clicked, this, &QDlgGetPasswd::reject);

    auto* pLayoutBtns = new QHBoxLayout();
    pLayoutBtns->addWidget(pBtnOk);
    pLayoutBtns->addWidget(pBtnCancel);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pLabelImg, 0, Qt::AlignHCenter);
    pLayout->addSpacing(16);
    pLayout->addWidget(pLabelFile, 0, Qt::AlignHCenter);
    if (pLabelFolder)
        pLayout->addWidget(pLabelFolder, 0, Qt::AlignHCenter);
    pLayout->addWidget(m_pEditPasswd, 0, Qt::AlignHCenter);
    pLayout->addSpacing(32);
    pLayout->addLayout(pLayoutBtns);
    pLayout->setAlignment(pLayoutBtns, Qt::AlignHCenter);
    pLayout->addStretch();

    resize(_CGuiUtils::sizeOfWidget(this, 0.2, 0.2, true));
}

void QDlgGetPasswd::accept()
{
    // Starts as true and is cleared only here, so rejecting the dialog leaves it set.
    m_bCancelled = false;
    m_sPasswd = m_pEditPasswd->text();
    QDialog::accept();
}
