// The floor for the game's start-up: a plain Qt Widgets program whose window
// has the game's size and draws one line in each of the three faces the
// design's text needs (URW Gothic 13 px bold, C059 16 px bold, Nimbus Sans
// 11 px). Any window that shows text pays for fontconfig and its faces, so
// this is the fair floor.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(577, 413);
    auto label = [&](const char* family, int px, bool bold, const char* text, int y) {
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(px);
        font.setBold(bold);
        auto* line = new QLabel(QString::fromLatin1(text), &window);
        line->setFont(font);
        line->move(4, y);
    };
    label("URW Gothic", 13, true, "Score: 0", 0);
    label("C059", 16, true, "Click Generate To Start A Game!", 40);
    label("Nimbus Sans", 11, false, "5:00 Minutes Remaining", 80);
    window.show();
    return app.exec();
}
