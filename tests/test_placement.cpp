#include "formstorage.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

// The main window on screens of several sizes (set up by CMake): 640 x 480 at the
// left, 1280 x 1024 beside it, 320 x 240 at the right.
class TestPlacement : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir;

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
        QTest::addColumn<QPoint>("kept");  // null: moved just enough to fit
        QTest::newRow("design position on a screen too small for it") << QVariantMap{} << "small" << QPoint();
        QTest::newRow("saved position that fits kept exactly")
            << QVariantMap{{"Window.Left", 700}, {"Window.Top", 100}} << "large" << QPoint(700, 100);
        QTest::newRow("saved position against the corner kept exactly")
            << QVariantMap{{"Window.Left", 1300}, {"Window.Top", 500}} << "large" << QPoint(1300, 500);
        QTest::newRow("saved position running off the right and the bottom")
            << QVariantMap{{"Window.Left", 1700}, {"Window.Top", 900}} << "large" << QPoint();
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
            QSettings settings;
            settings.clear();
            for (auto it = stored.begin(); it != stored.end(); ++it)
                settings.setValue(it.key(), it.value());
        }
        QTemporaryDir dir;
        RecordingCues cues;
        HighscoreStore highscores(dir.filePath("t.high"), QString());
        TfrmTarnwick window(TfrmTarnwick::Services{QStringLiteral(":/WORDLIST"), &cues, &highscores});
        window.show();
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
        if (frame.width() <= area.width() && frame.height() <= area.height()) {
            QVERIFY2(area.contains(frame), qPrintable(where));
            // Just enough: an edge that ran off now lies on the screen's edge, the other coordinate is kept.
            const QPoint shift = window.pos() - asked;
            QVERIFY2(shift.x() == 0 || frame.right() == area.right(), qPrintable(where));
            QVERIFY2(shift.y() == 0 || frame.bottom() == area.bottom(), qPrintable(where));
            QVERIFY2(shift.x() <= 0 && shift.y() <= 0, qPrintable(where));
        } else {
            QCOMPARE(frame.topLeft(), area.topLeft());
        }
    }

    void fitted_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("fitted");
        const QRect area(0, 0, 640, 512);  // 1280 x 1024 at twice the scale
        QTest::newRow("inside") << QRect(10, 20, 300, 200) << QPoint(10, 20);
        QTest::newRow("touching the corner") << QRect(340, 312, 300, 200) << QPoint(340, 312);
        QTest::newRow("off the right") << QRect(400, 20, 300, 200) << QPoint(340, 20);
        QTest::newRow("off the bottom") << QRect(10, 400, 300, 200) << QPoint(10, 312);
        QTest::newRow("off the left and the top") << QRect(-50, -10, 300, 200) << QPoint(0, 0);
        QTest::newRow("design position at twice the scale") << QRect(283, 123, 581, 417) << QPoint(59, 95);
        QTest::newRow("wider and taller than the screen") << QRect(100, 100, 700, 600) << QPoint(0, 0);
    }

    void fitted()
    {
        QFETCH(QRect, frame);
        QFETCH(QPoint, fitted);
        QCOMPARE(FormStorage::Fitted(frame, QRect(0, 0, 640, 512)), fitted);
    }
};

QTEST_MAIN(TestPlacement)
#include "test_placement.moc"
