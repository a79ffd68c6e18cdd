/*
 * Feeds damaged or extreme input to the game's window by three routes, a high score file, a
 * settings file and a typed player name, and checks what is shown and what ends up on disk. One
 * data table drives badInput(), which branches on the row's Source; the settings and name branches
 * return early, and the rest is the high score path. Dialogs block the click that opens them, so
 * their handlers are armed with WhenModal beforehand and pass results out through captured locals.
 * A second test checks that paths in messages are shown as plain text.
 */
#include "application.h"
#include "highscorefile.h"
#include "highscorestore.h"
#include "uHighscore.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

namespace {

enum class Source { HighscoreFile, Settings, Name };

// The literal is split after the first byte because a hex escape takes every hex digit that
// follows, and the E would become part of it. Both arrays contain zero bytes, so their length is
// taken as sizeof minus the closing zero; a strlen would stop early.
const char kGarbage[] = "\x7f" "ELF\x02\x01\x00\xff\xfe";
const char kNotIni[] = "\x00\x01\x02[[[\n=\n\xff";

QByteArray manyRows(int count)
{
    QList<HighscoreRow> rows;
    // The scores come unsorted and with repeats: rows 0, 1 and 143 get 0, 7 and 1, and row 1000
    // gets 0 again.
    for (int i = 0; i < count; ++i)
        rows.append({QString::number(i * 7 % 1000), QStringLiteral("player %1").arg(i), QStringLiteral("CAT")});
    return HighscoreFormat::Encode(rows);
}

}  // namespace

// Lets Source be used as a test data column; it must stand at global scope and before the first
// addColumn<Source>.
Q_DECLARE_METATYPE(Source)

// What the game meets from outside: a clear message or the design value, and nothing stored lost.
class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }

    void badInput_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("reported");  // a message box says what went wrong
        QTest::addColumn<int>("rows");       // rows the table shows (files), or -1

        const QByteArray head = "Tarnwick high scores 1\n";
        const QByteArray good = HighscoreFormat::Encode({{"250", "Ann", "HOUSE"}, {"30", "Bo", "CAT"}});
        QTest::newRow("file: empty") << Source::HighscoreFile << QByteArray() << true << 0;
        QTest::newRow("file: binary garbage") << Source::HighscoreFile << QByteArray(kGarbage, sizeof kGarbage - 1)
                                              << true << 0;
        // In the layout the hand-written rows below use, the last 12 bytes are the 6 of the end
        // line and 6 of Bo's row, so only Ann's row is still whole and one row is expected.
        QTest::newRow("file: cut mid-row") << Source::HighscoreFile << good.left(good.size() - 12) << true << 1;
        QTest::newRow("file: another version") << Source::HighscoreFile << QByteArray("Tarnwick high scores 9\nend 0\n")
                                               << true << 0;
        // The good row before the damaged one must still be shown, hence one row along with a
        // message.
        QTest::newRow("file: score of the wrong type") << Source::HighscoreFile
                                                       << head + "250\tAnn\tHOUSE\nlots\tBo\tCAT\nend 2\n" << true << 1;
        QTest::newRow("file: too few fields") << Source::HighscoreFile << head + "250\tAnn\nend 1\n" << true << 0;
        QTest::newRow("file: 100,000 rows") << Source::HighscoreFile << manyRows(100000) << false << 100000;
        // Scores are held as text, so one too large for any integer type has to come through
        // without a message.
        QTest::newRow("file: score far beyond 32 bits")
            << Source::HighscoreFile << HighscoreFormat::Encode({{"123456789012345678901234567890", "Big", "WORD"}})
            << false << 1;

        // From here on reported and rows are only fillers, since the settings and name branches
        // return before comparing them.
        QTest::newRow("settings: booleans not booleans")
            << Source::Settings << QByteArray("[General]\nchkSound.Checked=maybe\nchkTimed.Checked=2\n") << false << -1;
        QTest::newRow("settings: position not numbers")
            << Source::Settings << QByteArray("[General]\nWindow.Left=left\nWindow.Top=1e99\n") << false << -1;
        QTest::newRow("settings: position far off screen")
            << Source::Settings << QByteArray("[General]\nWindow.Left=-90000\nWindow.Top=90000\n") << false << -1;
        // A name that is too long is expected to give an empty field, not its first 255
        // characters.
        QTest::newRow("settings: name over 255 characters")
            << Source::Settings << "[General]\ntxtName.Text=" + QByteArray(300, 'n') + "\n" << false << -1;
        QTest::newRow("settings: not an ini file") << Source::Settings << QByteArray(kNotIni, sizeof kNotIni - 1)
                                                   << false << -1;

        QTest::newRow("name: empty") << Source::Name << QByteArray() << false << -1;
        QTest::newRow("name: 255 characters") << Source::Name << QByteArray(255, 'W') << false << -1;
        // Tab and newline separate fields and rows in the file, so the name has to be escaped to
        // come back unchanged. The final backslash and t are two ordinary characters that must not
        // return as a tab.
        QTest::newRow("name: control characters") << Source::Name << QByteArray("a\x01\x07\tb\nc\rd\\t") << false << -1;
        QTest::newRow("name: markup") << Source::Name << QByteArray("<b>x</b><img src=\"y\">&amp;") << false << -1;
        QTest::newRow("name: right to left") << Source::Name << QString::fromUtf8("\u202Eevil \u05E9\u05DC\u05D5\u05DD").toUtf8()
                                             << false << -1;
    }

    void badInput()
    {
        QFETCH(Source, source);
        QFETCH(QByteArray, input);
        QFETCH(bool, reported);
        QFETCH(int, rows);
        WindowFixture f(false);
        const QString highscores = f.store->activePath();

        if (source == Source::Settings) {
            // Written before the window is first shown, so that a window reading its settings then
            // meets this input.
            WriteFile(f.dir.filePath("settings/Pellory/Tarnwick.ini"), input);
            f.window->show();
            QCOMPARE(f.child<QLineEdit>("txtName")->text(), QString());
            QVERIFY(f.child<QCheckBox>("chkSound")->isChecked());
            QVERIFY(f.child<QCheckBox>("chkTimed")->isChecked());
            // The design position is expected in every settings row, whether the stored one is
            // missing, unreadable or far off screen.
            QCOMPARE(f.window->pos(), QPoint(283, 123));
            return;
        }

        f.window->show();
        if (source == Source::Name) {
            const QString name = QString::fromUtf8(input);
            // The earlier row shows that saving a new result keeps what was already in the file.
            WriteFile(highscores, HighscoreFormat::Encode({{"60", "Earlier", "TABLE"}}));
            QString shownName;
            Qt::TextFormat format = Qt::AutoText;
            WhenModal([&](QWidget* prompt) {
                // The table's handler is armed before the prompt is accepted, because accepting
                // leads straight on to the table, inside the same click.
                WhenModal([&](QWidget* table) {
                    auto* label = table->findChild<QLabel*>("lblName");
                    shownName = label->text();
                    format = label->textFormat();
                    qobject_cast<QDialog*>(table)->accept();
                });
                qobject_cast<QInputDialog*>(prompt)->setTextValue(name);
                qobject_cast<QDialog*>(prompt)->accept();
            });
            f.click("Button4");
            QCOMPARE(shownName, QStringLiteral("Name: ") + name);
            // The label's text() returns markup unchanged even when it is drawn as markup, so the
            // format has to be checked as well.
            QCOMPARE(format, Qt::PlainText);
            const HighscoreFormat::Decoded decoded = HighscoreFormat::Decode(ReadFile(highscores));
            QCOMPARE(decoded.error, QString());
            // No word was entered, so the new row has score 0 and an empty word; it comes before
            // the earlier 60.
            QCOMPARE(decoded.rows, (QList<HighscoreRow>{{"0", name, ""}, {"60", "Earlier", "TABLE"}}));
            return;
        }

        WriteFile(highscores, input);
        QString message;
        // Starting at -1 tells a table that never opened from one that opened with no rows.
        int shown = -1;
        auto readTable = [&shown](QWidget* table) {
            shown = table->findChild<QTreeView*>("lvHighscores")->model()->rowCount();
            qobject_cast<QDialog*>(table)->accept();
        };
        // A damaged file brings up a message box before the table, a readable one the table at
        // once; the handler takes either and re-arms itself for the table after a message.
        WhenModal([&](QWidget* first) {
            if (auto* box = qobject_cast<QMessageBox*>(first)) {
                message = box->text();
                WhenModal(readTable);
                box->accept();
            } else {
                readTable(first);
            }
        });
        f.click("Button3");
        QCOMPARE(!message.isEmpty(), reported);
        QCOMPARE(shown, rows);
        // Only looked at, the file stays as it was, damaged or not; the next game's save sets a damaged one aside.
        QCOMPARE(ReadFile(highscores), input);
        QVERIFY(!QFileInfo::exists(highscores + ".bad"));
        // A std::function, because the handler has to name itself to re-arm. It answers prompts
        // and messages in whatever order they come and stops at the first other dialog. It is
        // captured by reference, so it must outlive the click below.
        std::function<void(QWidget*)> answer = [&answer](QWidget* modal) {
            if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
                prompt->setTextValue(QStringLiteral("Bo"));
                WhenModal(answer);
                prompt->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                WhenModal(answer);
                box->accept();
            } else {
                qobject_cast<QDialog*>(modal)->accept();
            }
        };
        WhenModal(answer);
        f.click("Button4");
        const HighscoreFormat::Decoded after = HighscoreFormat::Decode(ReadFile(highscores));
        QCOMPARE(after.error, QString());
        // The rows that could be read are carried into the new file and the finished game adds
        // one: the cut file gives 1 + 1 = 2.
        QCOMPARE(after.rows.size(), rows + 1);
        if (reported) {
            QVERIFY(message.contains(QDir::toNativeSeparators(highscores)));
            QCOMPARE(ReadFile(highscores + ".bad"), input);  // kept as it was
        } else {
            // Checks the row's own expectation against the decoder, so that the table and the file
            // format agree on the count.
            QCOMPARE(HighscoreFormat::Decode(input).rows.size(), rows);
            QVERIFY(!QFileInfo::exists(highscores + ".bad"));
        }
    }

    // Fault guarded: a message naming a folder such as "<i>odd" drew it as markup.
    void messagesShowPathsAsTheyAre_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a failure") << "failure";
        QTest::newRow("a table that cannot be read") << "table";
    }

    void messagesShowPathsAsTheyAre()
    {
        QFETCH(QString, where);
        QTemporaryDir dir;
        const QString path = dir.filePath("<i>odd/tarnwick.high");
        WriteFile(path, "damaged");
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        WhenModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                text = box->text();
                format = box->textFormat();
            }
            modal->close();
        });
        if (where == u"failure") {
            ShowFailure(nullptr, QStringLiteral("The file %1 could not be read.").arg(path));
        } else {
            HighscoreStore store(path, QString());
            // The table is only constructed, never run, so its message has to appear during
            // construction for the handler above to catch it.
            const TfrmHighscore table(store, nullptr);
        }
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
        QCOMPARE(format, Qt::PlainText);
    }
};

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
