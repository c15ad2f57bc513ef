// Build-time tool: writes "namedcolors.ini", one "name=#rrggbb" line per colour name
// that Qt knows, in Qt's order. A colour that is not opaque ("transparent") keeps its
// alpha as "#aarrggbb": written without it, it would read back as opaque black.
#include <QColor>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: namedcolors_tool <namedcolors.ini>\n");
        return 2;
    }
    QFile xFile(QString::fromLocal8Bit(argv[1]));
    if (!xFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "namedcolors_tool: cannot write %s\n", argv[1]);
        return 1;
    }
    QTextStream xOut(&xFile);
    xOut.setCodec("UTF-8");
    xOut << "// colour names and their values\n";
    const QStringList vNames = QColor::colorNames();
    for (const QString& sName : vNames) {
        const QColor xColor(sName);
        xOut << sName << '=' << xColor.name(xColor.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb) << '\n';
    }
    xOut.flush();
    return xFile.error() == QFile::NoError ? 0 : 1;
}
