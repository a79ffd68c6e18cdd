#include "soundcues.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>
#include <QTest>

Q_DECLARE_METATYPE(Cue)

namespace {

QList<Cue>& Recorded()
{
    static QList<Cue>* played = [] {
        QLibrary module(QStringLiteral(RECORDING_SPEAKERS));
        return reinterpret_cast<QList<Cue>* (*)()>(module.resolve("recorded_cues"))();
    }();
    return *played;
}

// The game's window with its cues going to a player from @p module, loaded as the game does.
struct GameWithModule {
    explicit GameWithModule(const QString& module)
        : cues(QStringList{module})
        , fixture(false, &cues)
    {
        cues.loadAfterFirstPaint(fixture.window.get());
        fixture.window->show();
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
    void init() { Recorded().clear(); }

    void loadsAfterTheFirstPaint()
    {
        GameWithModule game(QStringLiteral(RECORDING_SPEAKERS));
        QTRY_VERIFY_WITH_TIMEOUT(game.cues.ready(), 10000);
        QVERIFY(Recorded().isEmpty());
        game.pickFirstCell();
        QCOMPARE(Recorded(), QList<Cue>{Cue::Click});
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
        QCOMPARE(Recorded(), QList<Cue>{Cue::Horn});
        cues.play(Cue::Drip);
        QCOMPARE(Recorded(), (QList<Cue>{Cue::Horn, Cue::Drip}));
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
