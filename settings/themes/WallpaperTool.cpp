// Build tool: draws a theme's default wallpaper, a soft vertical gradient, as a JPEG file.
// Usage: theme_wallpaper_tool <out.jpg> <top colour> <bottom colour>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <out.jpg> <top colour> <bottom colour>\n", argv[0]);
        return 2;
    }
    const QColor xTop(QString::fromLocal8Bit(argv[2]));
    const QColor xBottom(QString::fromLocal8Bit(argv[3]));
    if (!xTop.isValid() || !xBottom.isValid()) {
        std::fprintf(stderr, "%s: bad colour\n", argv[0]);
        return 2;
    }
    QImage xImg(1280, 800, QImage::Format_RGB32);
    QPainter xPainter(&xImg);
    QLinearGradient xGradient(0, 0, 0, xImg.height());
    xGradient.setColorAt(0, xTop);
    xGradient.setColorAt(1, xBottom);
    xPainter.fillRect(xImg.rect(), xGradient);
    xPainter.end();
    return xImg.save(QString::fromLocal8Bit(argv[1]), "JPG", 85) ? 0 : 1;
}
