// Draws the program icon, a wooden letter tile with a T, at the sizes the
// game and the desktop need: tools/make-icon runs it into resources/icons/.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

static QImage drawTile(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const qreal margin = size * 0.06;
    const QRectF tile(margin, margin, size - 2 * margin, size - 2 * margin);
    const qreal radius = size * 0.16;

    QPainterPath shadow;
    shadow.addRoundedRect(tile.translated(size * 0.03, size * 0.04), radius, radius);
    p.fillPath(shadow, QColor(0, 0, 0, 70));

    QLinearGradient wood(tile.topLeft(), tile.bottomRight());
    wood.setColorAt(0, QColor(250, 226, 170));
    wood.setColorAt(1, QColor(214, 168, 96));
    QPainterPath face;
    face.addRoundedRect(tile, radius, radius);
    p.fillPath(face, wood);
    p.setPen(QPen(QColor(140, 96, 40), qMax(1.0, size / 32.0)));
    p.drawPath(face);

    QFont font(QStringLiteral("C059"));
    font.setBold(true);
    font.setPixelSize(qRound(size * 0.62));
    p.setFont(font);
    p.setPen(QColor(60, 36, 12));
    p.drawText(tile.adjusted(0, -size * 0.04, 0, 0), Qt::AlignCenter, QStringLiteral("T"));

    // A small red dot, the grid's mark of the last pick.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 0, 0));
    const qreal dot = size * 0.11;
    p.drawEllipse(QRectF(tile.right() - dot * 1.9, tile.bottom() - dot * 1.9, dot, dot));
    return image;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path = out.filePath(QStringLiteral("tarnwick-%1.png").arg(size));
        if (!drawTile(size).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    // Windows wants one .ico holding several sizes; Qt's ico writer takes the first frame only,
    // so the 48 x 48 tile the About box shows is the one it keeps.
    QImageWriter ico(out.filePath(QStringLiteral("tarnwick.ico")), "ico");
    if (!ico.write(drawTile(48))) {
        std::fprintf(stderr, "cannot write tarnwick.ico: %s\n", qPrintable(ico.errorString()));
        return 1;
    }
    return 0;
}
