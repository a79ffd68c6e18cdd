/*
 * Checks that windows are put where the screen can show them. The placement test writes a position
 * to the settings, opens the real main window and measures its frame against one of three
 * offscreen screens. The placed and fitted tests instead hand plain rectangles to
 * windowfit::Placed and FormStorage::Fitted and compare the results, so they need no window. The
 * settings are pointed at a temporary directory before the first test runs.
 */
#include "formstorage.h"
#include "testsupport.h"
#include "windowfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

// The main window on screens of several sizes (set up by CMake): 640 x 480 at the
// left, 1280 x 1024 beside it, 320 x 240 at the right.
class TestPlacement : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir;

    // Finds a screen by its name and returns its available area in desktop coordinates. An unknown
    // name gives an empty rectangle, which placement checks for before it measures anything.
    static QRect Area(const char* name)
    {
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->name() == QLatin1String(name))
                return screen->availableGeometry();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        SetUpWindowTests();
        UseSettingsIn(settingsDir.path());
        QVERIFY2(QGuiApplication::screens().size() == 3, "the screens of offscreen-screens.json are expected");
    }

    void placement_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("screen");
        // QPoint(0, 0) is null as well, so a row can't ask for that position to be kept.
        QTest::addColumn<QPoint>("kept");  // null: moved just enough to fit
        QTest::newRow("design position on a screen too small for it") << QVariantMap{} << "small" << QPoint();
        QTest::newRow("saved position that fits kept exactly")
            << QVariantMap{{"Window.Left", 700}, {"Window.Top", 100}} << "large" << QPoint(700, 100);
        QTest::newRow("saved position against the corner kept exactly")
            << QVariantMap{{"Window.Left", 1300}, {"Window.Top", 500}} << "large" << QPoint(1300, 500);
        // With a window of 577 x 413 on a screen that ends at 1920 and 1024, both edges run off:
        // 1700 + 577 is 2277 and 900 + 413 is 1313.
        QTest::newRow("saved position running off the right and the bottom")
            << QVariantMap{{"Window.Left", 1700}, {"Window.Top", 900}} << "large" << QPoint();
        // Here 700 + 577 is 1277, inside the width, so x must stay 700 while y moves.
        QTest::newRow("saved position running off the bottom only")
            << QVariantMap{{"Window.Left", 700}, {"Window.Top", 900}} << "large" << QPoint();
        QTest::newRow("screen smaller than the window")
            << QVariantMap{{"Window.Left", 1950}, {"Window.Top", 30}} << "tiny" << QPoint();
    }

    // Fault guarded: at twice the scale the window opened at its design position with
    // Submit, the word list and Stop off the screen.
    void placement()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, screen);
        QFETCH(QPoint, kept);
        {
            // Cleared first, so a row sees only its own values; with none stored, the window falls
            // back on its design position.
            QSettings settings;
            settings.clear();
            for (auto it = stored.begin(); it != stored.end(); ++it)
                settings.setValue(it.key(), it.value());
        }
        QTemporaryDir dir;
        // The window is handed the addresses of the cues and the high scores. They are declared
        // before it and so destroyed after it.
        RecordingCues cues;
        HighscoreStore highscores(dir.filePath("t.high"), QString());
        TfrmTarnwick window(TfrmTarnwick::Services{QStringLiteral(":/WORDLIST"), &cues, &highscores});
        window.show();
        // The frame is measured only once the window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = Area(qPrintable(screen));
        QVERIFY(!area.isEmpty());
        const QRect frame = window.frameGeometry();
        const QString where = QStringLiteral("frame %1,%2 %3 x %4 on %5,%6 %7 x %8")
                                  .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                  .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        if (!kept.isNull()) {
            QCOMPARE(window.pos(), kept);
            QVERIFY2(area.contains(frame), qPrintable(where));
            return;
        }
        const QPoint asked = stored.isEmpty() ? FormStorage::kDesignPosition
                                              : QPoint(stored["Window.Left"].toInt(), stored["Window.Top"].toInt());
        // A frame that fits must end up wholly inside the area; a larger one can't, and is judged
        // by its top left corner alone.
        if (frame.width() <= area.width() && frame.height() <= area.height()) {
            QVERIFY2(area.contains(frame), qPrintable(where));
            // Just enough: an edge that ran off now lies on the screen's edge, the other coordinate is kept.
            const QPoint shift = window.pos() - asked;
            QVERIFY2(shift.x() == 0 || frame.right() == area.right(), qPrintable(where));
            QVERIFY2(shift.y() == 0 || frame.bottom() == area.bottom(), qPrintable(where));
            // The rows that get here run off the right or the bottom only, so a move to the right
            // or down would be wrong.
            QVERIFY2(shift.x() <= 0 && shift.y() <= 0, qPrintable(where));
        } else {
            QCOMPARE(frame.topLeft(), area.topLeft());
        }
    }

    void placed_data()
    {
        // The client rectangle leaves out the window's frame, whose widths come separately in the
        // next column; the expected rectangle is a client one too.
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QMargins>("frame");  // left, top, right, bottom
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<QRect>("placed");
        const QMargins none;
        const QMargins openbox(1, 20, 1, 1);     // openbox's title bar and borders at 1x
        const QMargins openbox2x(1, 10, 1, 1);  // the same 1280 x 1024 screen at twice the scale
        const QRect main(283, 123, 577, 413);    // the main window at its design position
        const QRect screen2x(0, 0, 640, 512);
        QTest::newRow("main, 1280 x 1024 at 1x, no frame: kept")
            << main << none << QRect(0, 0, 1280, 1024) << false << main;
        QTest::newRow("main, 1280 x 1024 at 1x, framed: kept")
            << main << openbox << QRect(0, 0, 1280, 1024) << false << main;
        // The right edge decides x: 800 - 1 - 577 is 222. The bottom, 123 + 413 + 1 = 537, is
        // within 600, so y stays.
        QTest::newRow("main, 800 x 600 at 1x, framed: moved left only")
            << main << openbox << QRect(0, 0, 800, 600) << false << QRect(222, 123, 577, 413);
        QTest::newRow("main, 640 x 512 at 2x, no frame")
            << main << none << screen2x << false << QRect(63, 99, 577, 413);
        // Fault guarded: the fit left out the frame, and the bottom of the window (half of its buttons) was off the screen.
        QTest::newRow("main, 640 x 512 at 2x, framed: the frame's bottom on the screen's")
            << main << openbox2x << screen2x << false << QRect(62, 98, 577, 413);
        // The lower limit is now 480: 480 - 1 - 413 gives y 66.
        QTest::newRow("main, 640 x 512 at 2x, framed, a panel below")
            << main << openbox2x << QRect(0, 0, 640, 480) << false << QRect(62, 66, 577, 413);
        // The frame takes 1 + 1 from the width and 10 + 1 from the height, which leaves 638 x 501
        // for the client.
        QTest::newRow("statistics at 2x, framed: shrunk to the area the frame leaves")
            << QRect(100, 50, 900, 680) << openbox2x << screen2x << true << QRect(1, 10, 638, 501);
        // Same input as the row before, but the size may not change, so the window overflows to
        // the right and the bottom.
        QTest::newRow("fixed window larger than the screen: frame's top left on it")
            << QRect(100, 50, 900, 680) << openbox2x << screen2x << false << QRect(1, 10, 900, 680);
        QTest::newRow("review beside the main window on a wide screen: kept")
            << QRect(1200, 100, 420, 460) << openbox << QRect(0, 0, 1920, 1080) << true << QRect(1200, 100, 420, 460);
        // The area starts at x 1280 and ends at 2304: 2304 - 1 - 420 is 1883, and 768 - 1 - 460 is
        // 307.
        QTest::newRow("second screen to the right, off its corner")
            << QRect(2000, 500, 420, 460) << openbox << QRect(1280, 0, 1024, 768) << true
            << QRect(1883, 307, 420, 460);
        QTest::newRow("above the top, framed: the title bar comes down onto the screen")
            << QRect(50, 5, 300, 200) << openbox << QRect(0, 0, 640, 512) << true << QRect(50, 20, 300, 200);
    }

    void placed()
    {
        QFETCH(QRect, client);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(bool, resizable);
        QFETCH(QRect, placed);
        const QRect result = windowfit::Placed(client, frame, available, resizable);
        QCOMPARE(result, placed);
        // True when the framed result is no larger than the area in either direction. The fixed
        // window larger than the screen is the one row that skips the check.
        if (result.marginsAdded(frame).size().boundedTo(available.size()) == result.marginsAdded(frame).size())
            QVERIFY(available.contains(result.marginsAdded(frame)));
    }

    void fitted_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("fitted");
        const QRect area(0, 0, 640, 512);  // 1280 x 1024 at twice the scale
        QTest::newRow("inside") << QRect(10, 20, 300, 200) << QPoint(10, 20);
        // 340 + 300 is 640 and 312 + 200 is 512: an edge exactly on the limit still counts as
        // inside.
        QTest::newRow("touching the corner") << QRect(340, 312, 300, 200) << QPoint(340, 312);
        QTest::newRow("off the right") << QRect(400, 20, 300, 200) << QPoint(340, 20);
        QTest::newRow("off the bottom") << QRect(10, 400, 300, 200) << QPoint(10, 312);
        QTest::newRow("off the left and the top") << QRect(-50, -10, 300, 200) << QPoint(0, 0);
        // 640 - 581 is 59 and 512 - 417 is 95.
        QTest::newRow("design position at twice the scale") << QRect(283, 123, 581, 417) << QPoint(59, 95);
        // Aligning the right edge would give x -60, so the left and top edges win and the corner
        // stays at 0.
        QTest::newRow("wider and taller than the screen") << QRect(100, 100, 700, 600) << QPoint(0, 0);
    }

    void fitted()
    {
        QFETCH(QRect, frame);
        QFETCH(QPoint, fitted);
        // Fitted takes the whole frame and answers with its top left corner only; the size is
        // never changed.
        QCOMPARE(FormStorage::Fitted(frame, QRect(0, 0, 640, 512)), fitted);
    }
};

QTEST_MAIN(TestPlacement)
#include "test_placement.moc"
