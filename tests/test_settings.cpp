/*
 * Runs the real main window against settings prepared in a temporary folder, and checks what it
 * restores, what it writes back and what it refuses to touch. A typical test stores values, shows
 * a window through run, then reads its child widgets by object name. Values must be stored before
 * run, because the first show is what restores them. The settings file is shared by all tests
 * here, so each one sets or removes it before use. The about box is tested on its own, by its
 * texts and styling.
 */
#include "formstorage.h"
#include "testsupport.h"
#include "uAbout.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Settings stored by an earlier run, and the about box.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir;

    // Clears first, so that nothing from an earlier test or row remains, and syncs so that the
    // values are in the file before a window looks for them.
    void store(const QMap<QString, QVariant>& values)
    {
        QSettings settings;
        settings.clear();
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
    }

    // A run's window, shown so that the stored values are restored.
    std::unique_ptr<TfrmTarnwick> run(RecordingCues& cues, HighscoreStore& highscores)
    {
        // The window gets plain pointers to the cues and the store, so the caller must declare
        // both before the window and so destroy them after it.
        auto window = std::make_unique<TfrmTarnwick>(
            TfrmTarnwick::Services{QStringLiteral(":/WORDLIST"), &cues, &highscores});
        window->show();
        return window;
    }

private slots:
    void initTestCase()
    {
        // Settings must be redirected before any test runs, since the tests clear, replace and
        // delete the file at that path.
        SetUpWindowTests();
        UseSettingsIn(settingsDir.path());
    }

    void restore_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QPoint>("position");
        // Where the window appears when no usable position is stored; rows with a refused position
        // expect it.
        const QPoint design(283, 123);
        QTest::newRow("first run") << QVariantMap{} << "" << true << true << design;
        QTest::newRow("stored values")
            << QVariantMap{{"txtName.Text", "Ann"}, {"chkSound.Checked", false}, {"chkTimed.Checked", false},
                           {"Window.Left", 40}, {"Window.Top", 50}}
            << "Ann" << false << false << QPoint(40, 50);
        // An INI file holds booleans as text, so "false" and "0" have to be understood as well as
        // a real bool.
        QTest::newRow("booleans written as text")
            << QVariantMap{{"chkSound.Checked", "false"}, {"chkTimed.Checked", "0"}} << "" << false << false
            << design;
        QTest::newRow("malformed booleans keep the design")
            << QVariantMap{{"chkSound.Checked", "banana"}, {"chkTimed.Checked", ""}} << "" << true << true << design;
        // The valid Top is dropped along with the bad Left: a position is taken as a pair or not
        // at all.
        QTest::newRow("malformed position keeps the design")
            << QVariantMap{{"Window.Left", "left"}, {"Window.Top", 50}} << "" << true << true << design;
        QTest::newRow("only one coordinate") << QVariantMap{{"Window.Left", 40}} << "" << true << true << design;
        QTest::newRow("off every screen") << QVariantMap{{"Window.Left", 30000}, {"Window.Top", 30000}} << ""
                                          << true << true << design;
        // Left alone would be on the screen, but with Top at -500 the title bar could not be
        // reached, so the pair is refused.
        QTest::newRow("above the screen") << QVariantMap{{"Window.Left", 10}, {"Window.Top", -500}} << "" << true
                                          << true << design;
        QTest::newRow("name too long for the prompt")
            << QVariantMap{{"txtName.Text", QString(300, u'x')}} << "" << true << true << design;
        // Fault guarded: an off-by-one in the bound refuses the longest name the prompt allows.
        QTest::newRow("name as long as the prompt allows")
            << QVariantMap{{"txtName.Text", QString(255, u'x')}} << QString(255, u'x') << true << true << design;
        // Each of these letters takes two bytes in UTF-8, 510 in total, so the row fails if the
        // bound of 255 counts bytes instead of characters.
        QTest::newRow("255 accented letters") << QVariantMap{{"txtName.Text", QString(255, u'ë')}}
                                              << QString(255, u'ë') << true << true << design;
        // The name is dropped whole, not cut to 255 characters.
        QTest::newRow("name one longer than the prompt allows")
            << QVariantMap{{"txtName.Text", QString(256, u'x')}} << "" << true << true << design;
        // Tags and the tab must come back unchanged: the name is plain text to the settings,
        // neither interpreted nor filtered.
        QTest::newRow("name with markup and controls")
            << QVariantMap{{"txtName.Text", "<b>A\tB</b>"}} << "<b>A\tB</b>" << true << true << design;
        // A list of two strings has no single text form, so the name stays empty.
        QTest::newRow("name not text") << QVariantMap{{"txtName.Text", QStringList{"a", "b"}}} << "" << true << true
                                       << design;
    }

    void restore()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, name);
        QFETCH(bool, sound);
        QFETCH(bool, timed);
        QFETCH(QPoint, position);
        store(stored);
        QTemporaryDir dir;
        RecordingCues cues;
        HighscoreStore highscores(dir.filePath("t.high"), QString());
        const auto window = run(cues, highscores);
        QCOMPARE(window->findChild<QLineEdit*>("txtName")->text(), name);
        QCOMPARE(window->findChild<QCheckBox*>("chkSound")->isChecked(), sound);
        QCOMPARE(window->findChild<QCheckBox*>("chkTimed")->isChecked(), timed);
        // Compared after show, because the stored position is applied then and not in the
        // constructor.
        QCOMPARE(window->pos(), position);
    }

    void savedOnCloseAndRestoredNextRun()
    {
        store({});
        QTemporaryDir dir;
        RecordingCues cues;
        HighscoreStore highscores(dir.filePath("t.high"), QString());
        {
            // The inner scope destroys the first window before the next one starts, as between two
            // runs of the program.
            const auto window = run(cues, highscores);
            window->findChild<QCheckBox*>("chkSound")->setChecked(false);
            window->findChild<QCheckBox*>("chkTimed")->setChecked(false);
            window->findChild<QLineEdit*>("txtName")->setText(QStringLiteral("Bo"));
            window->move(60, 70);
            // A missing key reads as an invalid QVariant, so this shows that changing the widgets
            // and moving the window wrote nothing. The write comes with close below.
            QCOMPARE(QSettings().value("chkSound.Checked"), QVariant());  // nothing during play
            window->close();
        }
        const auto next = run(cues, highscores);
        QVERIFY(!next->findChild<QCheckBox*>("chkSound")->isChecked());
        QVERIFY(!next->findChild<QCheckBox*>("chkTimed")->isChecked());
        QCOMPARE(next->findChild<QLineEdit*>("txtName")->text(), QStringLiteral("Bo"));
        QCOMPARE(next->pos(), QPoint(60, 70));
    }

    void restoredOnlyOnFirstShow()
    {
        store({{"chkSound.Checked", false}});
        QTemporaryDir dir;
        RecordingCues cues;
        HighscoreStore highscores(dir.filePath("t.high"), QString());
        const auto window = run(cues, highscores);
        // Set to the opposite of the stored value, so a second restore on the next show would turn
        // it off again and fail the check.
        window->findChild<QCheckBox*>("chkSound")->setChecked(true);
        window->hide();
        window->show();
        QVERIFY(window->findChild<QCheckBox*>("chkSound")->isChecked());
    }

    // Where QSettings keeps them, without reading anything to find out.
    void filePathIsQSettingsOwn()
    {
        // Other tests plant a FIFO, a folder or a link at FilePath; if it differed from the path
        // QSettings uses, they would be testing the wrong place.
        store({{"txtName.Text", "Ann"}});
        QCOMPARE(FormStorage::FilePath(), QSettings().fileName());
    }

    // Fault guarded: closing turned a device behind a link into a file of settings, a FIFO
    // there froze the start, and a huge file was read whole and copied at every close.
    void notSettingsKeptAsTheyAre_data()
    {
        // The told column is the part of save's message that names what was found at the path, so
        // a change to that wording must be made here too.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        QTest::newRow("FIFO") << "fifo" << "a named pipe (FIFO)";
        QTest::newRow("link to a character device") << "device" << "a device";
        QTest::newRow("folder") << "folder" << "a folder";
        QTest::newRow("link to nothing") << "dangling" << "a symbolic link to nothing";
        QTest::newRow("file over 1 MiB") << "oversized" << "far more than settings take";
    }

    void notSettingsKeptAsTheyAre()
    {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        const QString path = FormStorage::FilePath();
        QFile::remove(path);
        // exists follows links and is false for a link to nothing, so isSymLink is needed to prove
        // that the path is really free.
        QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QTemporaryDir dir;
        const QByteArray native = QFile::encodeName(path);
        // Runs on early returns too, as after QSKIP or a failed check, so the next row finds the
        // path free. QFile::remove doesn't delete a folder, hence the second call. Being declared
        // before the window, the guard acts after the window is gone.
        const auto removeIt = qScopeGuard([&path] {
            if (!QFile::remove(path))
                QDir(path).removeRecursively();
        });
        QByteArray oversized;
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == u"device") {
            // A private copy of /dev/null, never the system's own.
            const QString device = dir.filePath("null");
            // The user is checked first, so mknod isn't tried without root. It can be refused even
            // to root, as in some containers, and then the row is skipped as well.
            if (::geteuid() != 0 || ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("making a device needs root");
            QVERIFY(QFile::link(device, path));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"dangling") {
            QVERIFY(QFile::link(dir.filePath("gone"), path));
        } else {
            // Opens with a valid setting that turns the sound off, then passes the limit with one
            // long comment line. Had the file been read, the sound box would come up unchecked,
            // which the check after run would catch.
            oversized = "[General]\nchkSound.Checked=false\n;" + QByteArray(FormStorage::kLargestFile, 'x') + '\n';
            WriteFile(path, oversized);
        }
        struct stat before {};
        // lstat describes the entry at the path itself, so for the two link rows it records the
        // link and not what it points to.
        QCOMPARE(::lstat(native.constData(), &before), 0);

        RecordingCues cues;
        HighscoreStore highscores(dir.filePath("t.high"), QString());
        // Opening a FIFO for reading blocks until a writer comes, and here none does; for that
        // row, returning from run is already part of the test.
        auto window = run(cues, highscores);
        QVERIFY(window->findChild<QCheckBox*>("chkSound")->isChecked());
        // Moves the box away from its design value, so that save has a change it would have to
        // write.
        window->findChild<QCheckBox*>("chkSound")->setChecked(false);
        // save returns an empty string on success and otherwise a message for the player, which
        // must name the path, what is there and that it was left alone.
        const QString problem = window->findChild<FormStorage*>("sysStor")->save();
        QVERIFY2(problem.contains(path) && problem.contains(told) && problem.contains("left as it is"),
                 qPrintable(problem));

        struct stat after {};
        QCOMPARE(::lstat(native.constData(), &after), 0);
        // The mode includes the file type, so a FIFO or link turned into a regular file shows
        // here. The inode shows an entry replaced by a new one of the same type.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        if (kind == u"device") {
            // Unlike lstat, stat follows the link, so this looks at the device itself: it must
            // still be a character device and not a file of settings.
            QCOMPARE(::stat(native.constData(), &after), 0);
            QVERIFY(S_ISCHR(after.st_mode));
        } else if (kind == u"dangling") {
            // Writing through a dangling link would create its target, so the target must still be
            // absent.
            QVERIFY(!QFileInfo::exists(dir.filePath("gone")));
        } else if (kind == u"oversized") {
            QCOMPARE(ReadFile(path), oversized);
        }
    }

    // A link to a file is the player's choice of where the settings live: it stays a link.
    void linkToFileWrittenThrough()
    {
        const QString path = FormStorage::FilePath();
        QFile::remove(path);
        QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Removes the link and not its target, which goes with the temporary folder. Without this,
        // later tests would write to a path that leads nowhere.
        const auto removeIt = qScopeGuard([&path] { QFile::remove(path); });
        QTemporaryDir dir;
        const QString target = dir.filePath("kept/Tarnwick.conf");
        WriteFile(target, "[General]\nchkSound.Checked=false\n");
        QVERIFY(QFile::link(target, path));

        RecordingCues cues;
        HighscoreStore highscores(dir.filePath("t.high"), QString());
        auto window = run(cues, highscores);
        // The sound is on by design, so an unchecked box proves that the value was read through
        // the link.
        QVERIFY(!window->findChild<QCheckBox*>("chkSound")->isChecked());
        window->findChild<QLineEdit*>("txtName")->setText(QStringLiteral("Cy"));
        QCOMPARE(window->findChild<FormStorage*>("sysStor")->save(), QString());
        // Saving by renaming a new file onto the path would replace the link with a regular file
        // and leave the target with its old content.
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        // Opens the target by its own name, not through the link, to show that the new name landed
        // there and the sound setting kept its value.
        const QSettings kept(target, QSettings::IniFormat);
        QCOMPARE(kept.value("txtName.Text").toString(), QStringLiteral("Cy"));
        QCOMPARE(kept.value("chkSound.Checked").toString(), QStringLiteral("false"));
    }

    void aboutDialog()
    {
        TfrmAbout about(nullptr);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Tarnwick"));
        // This literal has to change with the application version; versionComesFromTheBuild below
        // checks that the two are tied.
        QCOMPARE(about.findChild<QLabel*>("lblVersion")->text(), QStringLiteral("Version 1.0.0.22"));
        QCOMPARE(about.findChild<QLabel*>("Label1")->text(), QStringLiteral("Tarnwick"));
        // pixelSize gives -1 for a font set in points, so this also requires the size to be set in
        // pixels.
        QCOMPARE(about.findChild<QLabel*>("Label1")->font().pixelSize(), 29);
        QVERIFY(about.findChild<QLabel*>("Label1")->font().bold());
        QCOMPARE(about.findChild<QLabel*>("imgAbout")->pixmap().size(), QSize(48, 48));
        auto* tabs = about.findChild<QTabWidget*>("PageControl1");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("About"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Rules"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("About Pellory"));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(about.findChild<QPushButton*>("btnOK")->text(), QStringLiteral("&OK"));
        const QString notice = about.findChild<QLabel*>("JvHTLabel1")->text();
        // The fragments include their tags, so a change in the bold or the line breaks fails as
        // well as a change in the words.
        for (const char* line : {"<b>This is a very simple word finding game, it has a quite<br>",
                                 "large dictionary but it's not totally complete, so watch out for<br>",
                                 "those unusual words.  Names are not supported for the most part.</b>"})
            QVERIFY2(notice.contains(QLatin1String(line)), line);
        QVERIFY(about.findChild<QLabel*>("JvHTLabel3")->text().contains(QStringLiteral("About Pellory")));
    }

    // The rules as the player reads them: every line, in order, with its styling.
    void rulesLines()
    {
        TfrmAbout about(nullptr);
        const QString html = about.findChild<QLabel*>("JvHTLabel2")->text();
        // The rates must agree with WordPoints, which test_scoring.cpp checks: 5 letters at 20
        // points make 100. Empty entries stand for two breaks in a row.
        const QStringList expected = {
            "<span style=\"font-size:x-large; color:navy\"><b><u>Rules of the game</u></b></span>",
            "",
            "The rules are quite simple, you must make as many words as you can out of the randomly",
            "generated 11x11 grid within the <b>five minute</b> deadline",
            "",
            "The characters must be within touching distance of each other i.e. within",
            "a <b>3x3</b> character grid with the most recently selected character being the",
            "center of the grid.",
            "",
            "<u>Longer words are scored higher.</u>",
            "3 letter word = 10 points per letter",
            "4 letter word = 15 points per letter",
            "5 letter word = 20 points per letter",
            "6 letter word = 25 points per letter",
            "7 letter word = 30 points per letter",
            "8 letter word = 35 points per letter",
            "9 or more are scored at 40 points per letter",
        };
        // Splitting at the breaks and trimming makes line ends and indentation around them in the
        // HTML irrelevant. Comparing whole lists also catches a missing, extra or moved line.
        QStringList lines = html.split(QStringLiteral("<br>"));
        for (QString& line : lines)
            line = line.trimmed();
        QCOMPARE(lines, expected);
        // Rich text must be set outright, not left to the label's automatic detection.
        QCOMPARE(about.findChild<QLabel*>("JvHTLabel2")->textFormat(), Qt::RichText);
    }

    void versionComesFromTheBuild()
    {
        QCOMPARE(TfrmAbout::VersionText(), QStringLiteral("Version ") + QCoreApplication::applicationVersion());
    }

    void booleansAsAPersonWritesThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checked");
        QTest::newRow("capitals") << "FALSE" << false;
        QTest::newRow("capital first, blanks round") << " False " << false;
        QTest::newRow("digit, blank after") << "0 " << false;
        // A word that is neither true nor false counts as malformed, so the box keeps its design
        // value, checked. The same text goes to both boxes.
        QTest::newRow("neither") << "no" << true;
    }

    // Fault guarded: only the exact "false" was read, so a file edited by hand kept the sound on.
    void booleansAsAPersonWritesThem()
    {
        QFETCH(QString, text);
        QFETCH(bool, checked);
        store({{"chkSound.Checked", text}, {"chkTimed.Checked", text}});
        QTemporaryDir dir;
        RecordingCues cues;
        HighscoreStore highscores(dir.filePath("t.high"), QString());
        const auto window = run(cues, highscores);
        QCOMPARE(window->findChild<QCheckBox*>("chkSound")->isChecked(), checked);
        QCOMPARE(window->findChild<QCheckBox*>("chkTimed")->isChecked(), checked);
    }

    // Fault guarded: a window closed while minimized came back as a normal one, or was saved
    // at a position that was not its own.
    void minimizedComesBackMinimized()
    {
        store({{"Window.Left", 40}, {"Window.Top", 50}, {"Window.State", "minimized"}});
        QTemporaryDir dir;
        RecordingCues cues;
        HighscoreStore highscores(dir.filePath("t.high"), QString());
        {
            const auto window = run(cues, highscores);
            QVERIFY(window->isMinimized());
            // Even while minimized, the window must report the stored position, since closing it
            // in this state saves that position again.
            QCOMPARE(window->pos(), QPoint(40, 50));
            window->close();
        }
        QCOMPARE(QSettings().value("Window.State").toString(), QStringLiteral("minimized"));
        QCOMPARE(QSettings().value("Window.Left").toInt(), 40);
        QCOMPARE(QSettings().value("Window.Top").toInt(), 50);
        {
            const auto window = run(cues, highscores);
            QVERIFY(window->isMinimized());
            // Leaves the minimized state before closing, so this close has to overwrite the stored
            // state with "normal".
            window->setWindowState(Qt::WindowNoState);
            window->close();
        }
        QCOMPARE(QSettings().value("Window.State").toString(), QStringLiteral("normal"));
        // A third run, to show that the state saved last is the one that counts.
        const auto window = run(cues, highscores);
        QVERIFY(!window->isMinimized());
    }
};

// Widgets need a QApplication, which this macro creates, so these tests need a display or an
// offscreen platform plugin.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
