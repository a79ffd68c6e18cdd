#include "formstorage.h"
#include "speakersloader.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

Q_DECLARE_METATYPE(Cue)

namespace {

template <class Function>
Function FromRecorder(const char* name)
{
    static QLibrary module(QStringLiteral(RECORDING_SPEAKERS));
    return reinterpret_cast<Function>(module.resolve(name));
}

// The recorder plays on the sound thread: read a copy.
QList<Cue> Recorded()
{
    QList<Cue> played;
    FromRecorder<void (*)(QList<Cue>*)>("recorded_cues")(&played);
    return played;
}

void StallCues(bool stall)
{
    FromRecorder<void (*)(bool)>("stall_cues")(stall);
}

bool CueWaitRanOut()
{
    return FromRecorder<bool (*)()>("cue_wait_ran_out")();
}

// The game's window with its cues going to a player from @p module, loaded as
// the game does, with Play Sound as the settings say it was left.
struct GameWithModule {
    explicit GameWithModule(const QString& module, bool soundOn = true, int idleDelayMs = SpeakerCues::kIdleDelayMs)
        : cues(QStringList{module})
        , fixture(false, &cues)
    {
        if (!soundOn && !FormStorage::Write({{QLatin1String(FormStorage::kSound), false}}).isEmpty())
            qFatal("settings not written");
        cues.loadWhenIdle(fixture.window.get(), idleDelayMs);
        fixture.window->show();
        if (!QTest::qWaitForWindowExposed(fixture.window.get()))
            qWarning("main window not exposed");
    }
    void pickFirstCell() const
    {
        fixture.click("btnGenerate");
        fixture.clickCell({0, 0});
    }
    [[nodiscard]] QString word() const { return fixture.text("txtWord"); }

    SpeakerCues cues;
    WindowFixture fixture;
};

QStringList messages;

void Collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // The offscreen platform's note on every show says nothing about sound.
    if (!message.contains(QLatin1String("propagateSizeHints")))
        messages << message;
}

}  // namespace

// The cue player is a module loaded once the window is up.
class TestSoundModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }
    void init() { FromRecorder<void (*)()>("forget_recorded_cues")(); }

    void loadsOnceTheWindowIsIdle()
    {
        GameWithModule game(QStringLiteral(RECORDING_SPEAKERS));
        QTRY_VERIFY_WITH_TIMEOUT(game.cues.ready(), 10000);
        QVERIFY(Recorded().isEmpty());
        game.pickFirstCell();
        QTRY_COMPARE(Recorded(), QList<Cue>{Cue::Click});
    }

    // Fault guarded: the sound system loaded right after the first paint,
    // competing with it and with the X server for the processor.
    void notLoadedAtTheFirstPaint()
    {
        GameWithModule game(QStringLiteral(RECORDING_SPEAKERS), true, 3600 * 1000);
        QVERIFY(game.fixture.window->isVisible());
        QTest::qWait(300);  // whatever the paint queued has run
        QVERIFY(!game.cues.loadTried());
    }

    // Fault guarded: a game started with Play Sound off still loaded the sound system.
    void notLoadedWhileSoundIsOff()
    {
        GameWithModule game(QStringLiteral(RECORDING_SPEAKERS), false, 10);
        QVERIFY(!game.fixture.child<QCheckBox>("chkSound")->isChecked());
        QTest::qWait(300);  // many times the idle delay
        QVERIFY(!game.cues.loadTried());
        game.pickFirstCell();
        QCOMPARE(game.word().size(), 1);
        QTest::qWait(100);
        QVERIFY(!game.cues.loadTried());
        QVERIFY(Recorded().isEmpty());

        // Switched on, it is loaded without waiting for a cue, and plays.
        game.fixture.click("chkSound");
        QVERIFY(game.fixture.child<QCheckBox>("chkSound")->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(game.cues.ready(), 10000);
        game.fixture.clickCell({1, 0});
        QTRY_COMPARE(Recorded(), QList<Cue>{Cue::Click});
    }

    // Sound switched off before the idle delay has passed: nothing is loaded.
    void switchedOffBeforeTheLoad()
    {
        GameWithModule game(QStringLiteral(RECORDING_SPEAKERS), true, 200);
        game.fixture.click("chkSound");
        QVERIFY(!game.fixture.child<QCheckBox>("chkSound")->isChecked());
        QTest::qWait(600);
        QVERIFY(!game.cues.loadTried());
    }

    // The first cue of a game started at once plays: it loads the player itself.
    void earlyCueLoadsThePlayer()
    {
        GameWithModule game(QStringLiteral(RECORDING_SPEAKERS), true, 3600 * 1000);
        QVERIFY(!game.cues.loadTried());
        game.pickFirstCell();
        QTRY_VERIFY_WITH_TIMEOUT(game.cues.ready(), 10000);
        QTRY_COMPARE(Recorded(), QList<Cue>{Cue::Click});
    }

    // A cue asked for while the module is not yet loaded plays once it is; as
    // one cue cuts another short, only the last of them.
    void cueAskedBeforeThePlayerIsReady()
    {
        SpeakerCues cues(QStringList{QStringLiteral(RECORDING_SPEAKERS)});
        QVERIFY(!cues.ready());
        cues.play(Cue::Click);
        cues.play(Cue::Horn);
        QVERIFY(Recorded().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(cues.ready(), 10000);
        QTRY_COMPARE(Recorded(), QList<Cue>{Cue::Horn});
        cues.play(Cue::Drip);
        QTRY_COMPARE(Recorded(), (QList<Cue>{Cue::Horn, Cue::Drip}));
    }

    void closeRightAfterCues_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("stalled");
        QTest::newRow("game's player") << QStringLiteral(GAME_SPEAKERS) << false;
        QTest::newRow("sound system answers") << QStringLiteral(RECORDING_SPEAKERS) << false;
        QTest::newRow("sound system stalls") << QStringLiteral(RECORDING_SPEAKERS) << true;
    }

    // Fault guarded: cues played on the window's thread, where Qt's PulseAudio
    // output waits for the sound server; while it was slow, a window manager's
    // close right after a cue went unanswered and the window stayed on screen.
    void closeRightAfterCues()
    {
        QFETCH(QString, module);
        QFETCH(bool, stalled);
        const auto answer = qScopeGuard([] { StallCues(false); });
        for (int round = 0; round < 20; ++round) {
            GameWithModule game(module, true, 0);
            QTRY_VERIFY_WITH_TIMEOUT(game.cues.ready(), 10000);
            StallCues(stalled);
            game.fixture.click("btnGenerate");
            for (int column = 0; column < 3; ++column)
                game.fixture.clickCell({column, 0});
            QCOMPARE(game.word().size(), 3);
            // Queued to the window as the platform queues a window manager's close.
            QCoreApplication::postEvent(game.fixture.window->windowHandle(), new QCloseEvent);
            QTRY_VERIFY(!game.fixture.window->isVisible());
            QVERIFY2(!CueWaitRanOut(), "the window waited for the sound system");
            StallCues(false);  // the player's thread ends with the game
        }
        if (module == QStringLiteral(RECORDING_SPEAKERS))
            QVERIFY(!Recorded().isEmpty());
    }

    void missingModule_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/tarnwick-speakers.so");
        QTest::newRow("not a library") << QStringLiteral(TARNWICK_SOURCE_DIR "/README.md");
        QTest::newRow("a library without a player")
            << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Test.so.6");
    }

    // Without its player the game goes on, silent, and says nothing about it.
    void missingModule()
    {
        QFETCH(QString, module);
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(Collect);
        {
            GameWithModule game(module);
            QTRY_VERIFY_WITH_TIMEOUT(game.cues.loadTried(), 10000);
            QVERIFY(!game.cues.ready());
            game.pickFirstCell();
            QCOMPARE(game.word().size(), 1);
            game.cues.play(Cue::Clap);
        }
        qInstallMessageHandler(previous);
        QCOMPARE(messages, QStringList());
    }

    // The game's own module gives a player; with no sound device it plays silently.
    void gameModule()
    {
        SpeakerCues cues(QStringList{QStringLiteral("/nonexistent/tarnwick-speakers.so"), QStringLiteral(GAME_SPEAKERS)});
        cues.play(Cue::Click);
        QTRY_VERIFY_WITH_TIMEOUT(cues.ready(), 10000);
        cues.play(Cue::Drip);
    }

    // Fault guarded: a game run from the build tree that cannot find its module is silent.
    void moduleSitsWhereTheGameLooks()
    {
        const QFileInfo game(QStringLiteral(GAME_PROGRAM));
        const QFileInfo module(QStringLiteral(GAME_SPEAKERS));
        QCOMPARE(module.absolutePath(), game.absolutePath());
        const QStringList paths = SpeakerCues::ModulePaths();
        QCOMPARE(paths.value(0), QCoreApplication::applicationDirPath() + u'/' + module.fileName());
        QVERIFY(QDir::isAbsolutePath(paths.value(1)));
    }
};

QTEST_MAIN(TestSoundModule)
#include "test_soundmodule.moc"
