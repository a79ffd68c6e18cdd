/*
 * Measures whether coloured text and a check box edge stand out from what is really behind them.
 * ContrastRatio and ReadableOn are first tested alone on pairs of colours. Then readable() opens a
 * window under a light and a dark palette, takes the background from a picture of the widget,
 * finds the ink by a way that suits the widget, and compares the two. The application palette is
 * shared by all of this, so it is saved once at the start and put back after each test.
 */
#include "designcolours.h"
#include "testsupport.h"
#include "uAbout.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace {

// As a dark desktop theme gives it: #242424 behind the text, light text, the link colour left as Qt's blue.
QPalette DarkPalette()
{
    // The two-colour constructor takes the button colour, then the window colour, and derives the
    // other roles. The roles set below replace derived ones, so they must come after it.
    QPalette dark(QColor(0x30, 0x30, 0x30), QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    // Blue this dark is hard to read on #242424, so the link rows pass only if the windows choose
    // another colour for themselves.
    dark.setColor(QPalette::Link, QColor(0, 0, 255));
    return dark;
}

// The colour most of the area is painted in.
QColor BackgroundIn(const QImage& image)
{
    // Counts pixels by colour and takes the commonest, which is the background as long as text and
    // lines cover less than it does. Forcing the alpha bits to full makes pixels that differ only
    // in alpha count as one colour. An empty image gives black.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor::fromRgb(most);
}

// What a widget shows where it stands in its window, background and all.
QImage Shot(QWidget* widget)
{
    // The whole window is grabbed and cut to the widget's rectangle, because a label that paints
    // no background of its own shows its parent's, and that is the colour the text must be read
    // against.
    QWidget* window = widget->window();
    return window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
}

// The colours a rich label draws the given part of its text in: the heading, or each link.
QList<QColor> InkOf(const QLabel* label, const QString& part)
{
    // Parses the label's markup again and walks its fragments, which are runs of text in one
    // format. A heading is found only if the wanted words lie within a single run. Text with no
    // colour of its own is taken to have the label's link colour. An empty result means that the
    // part was not found.
    QTextDocument document;
    document.setHtml(label->text());
    QList<QColor> colours;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const bool wanted = part == u"link" ? format.isAnchor() : fragment.text().contains(part);
            if (!wanted)
                continue;
            colours << (format.foreground().style() != Qt::NoBrush ? format.foreground().color()
                                                                   : label->palette().color(QPalette::Link));
        }
    }
    return colours;
}

// The clock in its last half minute.
void RunClockRed(WindowFixture& f)
{
    f.click("btnGenerate");
    auto* clock = f.child<QTimer>("tmrCountDown");
    // The timer is stopped so that no real tick mixes with those made by hand. From 5:00, 280
    // ticks leave 20 seconds, well inside the red range. The Timed box has to be ticked before
    // this is called.
    clock->stop();
    for (int tick = 0; tick < 280; ++tick)
        f.tick();
}

}  // namespace

// Every text the game colours by hand, against what is behind it, under a dark desktop theme and a light one.
class TestColours : public QObject {
    Q_OBJECT

    QPalette light;

private slots:
    void initTestCase()
    {
        SetUpWindowTests();
        // Kept as the light theme for the whole run, so it must be read before any test sets a
        // dark palette.
        light = QApplication::palette();
    }

    // Runs after every row, even a failed one. A failed check leaves readable() at once, before
    // its own reset, and without this the next row would start with the dark palette.
    void cleanup() { QApplication::setPalette(light); }

    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The expected values agree with the WCAG formula, (lighter + 0.05) / (darker + 0.05) on
        // relative luminance: black on white is 1.05 / 0.05 = 21, and red on white is 1.05 /
        // 0.2626, or about 4.0.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("alike") << QColor(0x24, 0x24, 0x24) << QColor(0x24, 0x24, 0x24) << 1.0;
        QTest::newRow("navy on a dark theme's window") << QColor(0, 0, 128) << QColor(0x24, 0x24, 0x24) << 1.03;
        QTest::newRow("red on white") << QColor(255, 0, 0) << QColor(Qt::white) << 4.0;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0, 0, 128) << 16.0;
    }

    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The margin allows for the rounding in the table, such as 3.998 against 4.0.
        QVERIFY2(qAbs(ContrastRatio(a, b) - ratio) < 0.05, qPrintable(QString::number(ContrastRatio(a, b))));
    }

    void readableOn_data()
    {
        QTest::addColumn<QColor>("design");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("kept");
        QTest::newRow("navy on white") << QColor(0, 0, 128) << QColor(Qt::white) << true;
        // Red on #efefef is only about 3.5:1, yet it has to come back unchanged. Rows marked as
        // kept skip the contrast check in the test, so they fix the choice of colour and not its
        // contrast.
        QTest::newRow("red on a light window, as designed") << QColor(255, 0, 0) << QColor(0xef, 0xef, 0xef) << true;
        // Fault guarded: colours that passed in sixteen bits a channel fell short as written (navy
        // on Adwaita dark's #242424 became #7a7aff, 4.48:1).
        QTest::newRow("navy on Adwaita dark's #242424") << QColor(0, 0, 128) << QColor(0x24, 0x24, 0x24) << false;
        QTest::newRow("navy on #1e1e1e") << QColor(0, 0, 128) << QColor(0x1e, 0x1e, 0x1e) << false;
        QTest::newRow("red on #242424") << QColor(255, 0, 0) << QColor(0x24, 0x24, 0x24) << false;
        QTest::newRow("blue link on a dark tab") << QColor(0, 0, 255) << QColor(0x3e, 0x3e, 0x3e) << false;
        // Lighter cannot work here: even white on #999999 reaches only about 2.85:1, while black
        // reaches about 7.4:1. ReadableOn therefore has to go darker, although the design colour
        // is the lighter of the two.
        QTest::newRow("light grey on a middle grey, made darker") << QColor(0xcc, 0xcc, 0xcc) << QColor(0x99, 0x99, 0x99)
                                                                  << false;
        QTest::newRow("white already reads on black") << QColor(Qt::white) << QColor(Qt::black) << true;
    }

    void readableOn()
    {
        QFETCH(QColor, design);
        QFETCH(QColor, background);
        QFETCH(bool, kept);
        const QColor chosen = ReadableOn(design, background);
        // name() gives #rrggbb, eight bits a channel, so the contrast is measured on the rounded
        // colour that will be shown, not on the finer one ReadableOn may hold.
        const QColor written(chosen.name());  // as markup and palettes carry it
        QCOMPARE(chosen == design, kept);
        QVERIFY2(kept || ContrastRatio(written, background) >= kReadableContrast,
                 qPrintable(QStringLiteral("%1 on %2: %3:1").arg(written.name(), background.name())
                                .arg(ContrastRatio(written, background))));
        // Only the shade may change: navy may turn into a lighter blue but not into another
        // colour. Greys have the hue -1, so a grey must stay grey.
        QCOMPARE(written.hue(), design.hue());
    }

    void readable_data()
    {
        QTest::addColumn<QString>("window");  // "about" or "main"
        // Used only for the "about" window; the rows for "main" give 0 and it is not read.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("part");    // text of a rich label, "link", "text" or "edge"
        QTest::addColumn<QColor>("design");   // under the light theme; invalid: the theme's own
        QTest::addColumn<double>("least");
        QTest::addColumn<bool>("changedLater");  // the theme changes with the window open
        // Each case is added twice: once with the theme set before the window is built, once with
        // it changed while the window is open. The second fails if colours are worked out only at
        // construction.
        for (const bool later : {false, true}) {
            const char* when = later ? " (theme changed while open)" : "";
            QTest::addRow("rules heading%s", when) << "about" << 1 << "JvHTLabel2" << "Rules of the game"
                                                   << QColor(0, 0, 128) << kReadableContrast << later;
            QTest::addRow("publisher heading%s", when) << "about" << 2 << "JvHTLabel3" << "About Pellory"
                                                       << QColor(0, 0, 128) << kReadableContrast << later;
            QTest::addRow("publisher links%s", when) << "about" << 2 << "JvHTLabel3" << "link" << QColor()
                                                     << kReadableContrast << later;
            QTest::addRow("mail link%s", when) << "about" << 0 << "JvHTLabel1" << "link" << QColor()
                                               << kReadableContrast << later;
            QTest::addRow("clock in its last half minute%s", when) << "main" << 0 << "lblTimer" << "text"
                                                                   << QColor(255, 0, 0) << kReadableContrast << later;
            QTest::addRow("status line%s", when) << "main" << 0 << "lblStatus" << "text" << QColor()
                                                 << kReadableContrast << later;
            // An edge is a shape and not text, so it is held to kVisibleContrast instead of
            // kReadableContrast.
            QTest::addRow("unticked Timed box%s", when) << "main" << 0 << "chkTimed" << "edge" << QColor()
                                                        << kVisibleContrast << later;
        }
    }

    // Fault guarded: navy headings on a dark theme's #242424 (1.03:1), an unticked box all but invisible.
    void readable()
    {
        QFETCH(QString, window);
        QFETCH(int, tab);
        QFETCH(QString, object);
        QFETCH(QString, part);
        QFETCH(QColor, design);
        QFETCH(double, least);
        QFETCH(bool, changedLater);

        for (const bool dark : {false, true}) {
            // For the rows that change later, the dark round also starts light, and the dark
            // palette follows once the window is on screen.
            QApplication::setPalette(dark && !changedLater ? DarkPalette() : light);
            // Just one of the two is filled in each round and owns the window; shown only points
            // to it. Both end with the round, so the dark round gets a new window.
            std::unique_ptr<WindowFixture> main;
            std::unique_ptr<TfrmAbout> about;
            QWidget* shown = nullptr;
            if (window == u"about") {
                about = std::make_unique<TfrmAbout>(nullptr);
                about->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(tab);
                shown = about.get();
            } else {
                main = std::make_unique<WindowFixture>();
                // The clock needs a timed game, so the box is ticked before RunClockRed presses
                // Generate. It stays unticked only for the row that measures its empty edge.
                main->child<QCheckBox>("chkTimed")->setChecked(part != u"edge");
                if (object == u"lblTimer")
                    RunClockRed(*main);
                shown = main->window.get();
            }
            shown->show();
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            if (dark && changedLater) {
                QApplication::setPalette(DarkPalette());
                QTest::qWait(20);  // the windows hear of it through their event queues
            }
            auto* widget = shown->findChild<QWidget*>(object);
            QVERIFY(widget);
            QVERIFY(widget->isVisible());
            const QImage shot = Shot(widget);
            const QColor background = BackgroundIn(shot);

            QList<QColor> inks;
            if (part == u"text") {
                // Plain text takes its ink from the palette rather than from pixels, which
                // smoothing at the edges of letters would blend with the background.
                inks << widget->palette().color(QPalette::WindowText);
            } else if (part == u"edge") {
                // The strongest pixel of the indicator's edge, as drawn.
                QStyleOptionButton option;
                option.initFrom(widget);
                // The style reports the indicator's place in the widget's own coordinates, which
                // are also those of the shot.
                const QRect box = widget->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, widget);
                // Starting from the background means a contrast of 1:1. If no edge is drawn, that
                // value stays and the dark round fails.
                QColor strongest = background;
                for (int x = box.left(); x <= box.right(); ++x) {
                    for (const int y : {box.top(), box.bottom()}) {
                        const QColor pixel = shot.pixelColor(x, y);
                        if (ContrastRatio(pixel, background) > ContrastRatio(strongest, background))
                            strongest = pixel;
                    }
                }
                inks << strongest;
            } else {
                inks = InkOf(qobject_cast<QLabel*>(widget), part);
            }
            // Without this a missing heading or link would pass, since the loop below would have
            // nothing to check.
            QVERIFY2(!inks.isEmpty(), "nothing of that part is shown");
            for (const QColor& ink : inks) {
                const double contrast = ContrastRatio(ink, background);
                const QString what = QStringLiteral("%1 on %2: %3:1 under the %4 theme")
                                         .arg(ink.name(), background.name()).arg(contrast, 0, 'f', 2)
                                         .arg(dark ? "dark" : "light");
                qInfo("%s", qPrintable(what));
                // Under the light theme a design colour must appear exactly, whatever its
                // contrast. Under the dark theme every ink must reach the least contrast instead,
                // and so must light text that has no design colour.
                if (!dark && design.isValid())
                    QVERIFY2(ink == design, qPrintable(what));
                // The unticked box's own edge under a light theme is the style's, left as it is.
                if (dark || (!design.isValid() && part != u"edge"))
                    QVERIFY2(contrast >= least, qPrintable(what));
            }
            QApplication::setPalette(light);
        }
    }
};

// Windows are built and grabbed here, so this main creates a full QApplication, unlike the guiless
// one that serves tests without widgets.
QTEST_MAIN(TestColours)
#include "test_colours.moc"
