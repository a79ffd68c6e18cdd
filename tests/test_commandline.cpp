#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/resource.h>

// The game's executable answers --help and --version on its own, with no display at all.
class TestCommandLine : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        bool crashed = false;
        QString out;
        QString err;
    };

    // Runs the game with no display of any kind in its environment.
    static Run RunGame(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            environment.remove(QString::fromLatin1(name));
        QProcess game;
        game.setProcessEnvironment(environment);
        // A game that aborts for want of a display leaves no core file behind.
        game.setChildProcessModifier([] {
            const rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
        });
        game.start(QStringLiteral(TARNWICK_EXECUTABLE), arguments);
        if (!game.waitForFinished(60000)) {
            game.kill();
            game.waitForFinished();
            qWarning("the game did not end");
        }
        return {game.exitCode(), game.exitStatus() == QProcess::CrashExit,
                QString::fromLocal8Bit(game.readAllStandardOutput()),
                QString::fromLocal8Bit(game.readAllStandardError())};
    }

private slots:
    void version_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")};
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")};
        QTest::newRow("among Qt's own options")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--version")};
    }

    void version()
    {
        QFETCH(QStringList, arguments);
        const Run run = RunGame(arguments);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Tarnwick 1.0.0.22\n"));
        QCOMPARE(run.err, QString());
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")};
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")};
        QTest::newRow("before --version") << QStringList{QStringLiteral("--help"), QStringLiteral("--version")};
    }

    void help()
    {
        QFETCH(QStringList, arguments);
        const Run run = RunGame(arguments);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QVERIFY2(run.out.startsWith(QStringLiteral("Usage: ")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("word-finding game")), qPrintable(run.out));
        // Two options and nothing else (no --help-all, no Qt options).
        QStringList options;
        const QRegularExpression option(QStringLiteral("^\\s+(-\\S.*?)\\s{2,}"), QRegularExpression::MultilineOption);
        for (auto match = option.globalMatch(run.out); match.hasNext();)
            options << match.next().captured(1);
        QCOMPARE(options, (QStringList{QStringLiteral("-h, --help"), QStringLiteral("-v, --version")}));
    }

    // Any other command line goes on to open the window, which here fails for want of a
    // display: proof that the answers above came without one.
    void otherArgumentsStartTheGame_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose")};
        QTest::newRow("a word") << QStringList{QStringLiteral("hello")};
        // Regression: read as -r -e -v -e -r -s -e, Qt's -reverse printed the version.
        QTest::newRow("Qt's -reverse") << QStringList{QStringLiteral("-reverse")};
    }

    void otherArgumentsStartTheGame()
    {
        QFETCH(QStringList, arguments);
        const Run run = RunGame(arguments);
        QVERIFY(run.crashed || run.exitCode != 0);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(QStringLiteral("platform plugin")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)

#include "test_commandline.moc"
