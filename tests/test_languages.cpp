/*
 * Plays the game through the main window's menu actions, buttons and word box to check that a
 * choice of language reaches the letters dealt, the words accepted, the caption, the high-score
 * file, the history and the stored setting. Each test builds its own WindowFixture, picks a
 * language by its action, and where it plays a game goes on through btnGenerate to stopAndRecord.
 * The helpers read the grid back as ISO-8859-1 bytes and solve it against the language's own list,
 * so that a test has a word it can type. Order matters: a language action takes effect only while
 * no game is running.
 */
#include "daily.h"
#include "formstorage.h"
#include "language.h"
#include "testsupport.h"
#include "text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

#include <map>

using namespace tarnwick;

namespace {

// Looks the action up by object name among the window's descendants. A missing name ends the whole
// run through qFatal, so callers use the result without a null check.
QAction* Action(const WindowFixture& f, const QString& name)
{
    auto* action = f.window->findChild<QAction*>(name);
    if (!action)
        qFatal("no action %s", qPrintable(name));
    return action;
}

// The object name is built from the language id: "de" looks for actLanguage_de. An id with no menu
// entry stops the run in Action.
QAction* LanguageAction(const WindowFixture& f, const char* id)
{
    return Action(f, QStringLiteral("actLanguage_") + QLatin1String(id));
}

// The letters shown, as the game keeps them (ISO-8859-1).
std::string Cells(const WindowFixture& f)
{
    // The first index is i / kGridSize and the second i % kGridSize, so the second runs through
    // its range before the first moves on. The solver, CellIndex and the recorded layouts are used
    // with this same order. A grid without letters gives an empty string.
    std::string cells;
    for (int i = 0; i < kCellCount; ++i)
        cells += f.letter({i / kGridSize, i % kGridSize}).toLatin1().toStdString();
    return cells;
}

const Dictionary& ListOf(const char* id)
{
    // Each list is kept for the whole run once it is loaded. A std::map never moves its elements,
    // so a reference handed out earlier stays valid when another language is added. A file that
    // cannot be opened leaves an empty list, and the next call for that id tries again.
    static std::map<std::string, Dictionary> lists;
    Dictionary& list = lists[id];
    if (list.Count() == 0) {
        // The macro is a string literal joined to the path at compile time, so the source tree
        // must still be in that place when the tests run.
        QFile file(QStringLiteral(TARNWICK_SOURCE_DIR "/resources/languages/") + QLatin1String(id)
                   + QStringLiteral(".txt"));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            list.Load({bytes.constData(), std::size_t(bytes.size())});
        }
    }
    return list;
}

// The longest word on the grid shown with a letter outside A to Z, else the longest.
QString WordToType(const WindowFixture& f, const char* id)
{
    // Solves the grid now on screen, so the word returned can be traced on it. When the grid holds
    // no word of the list the result is empty, which the callers check before they type.
    const Solver solver(ListOf(id));
    const std::string cells = Cells(f);
    const std::vector<GridWord> words = solver.Solve(cells, cells).words;
    if (words.empty())
        return {};
    // The first match wins, so it is the longest only as long as Solve lists longer words first.
    // The fallback to words.front() leans on the same order.
    for (const GridWord& w : words) {
        if (std::any_of(w.word.begin(), w.word.end(), [](char c) { return IsLatin1Capital(c); }))
            return QString::fromLatin1(w.word);
    }
    return QString::fromLatin1(words.front().word);
}

// A key as a keyboard layout with the letter on it gives it: small, with its text.
void TypeLetter(QWidget* to, QChar letter)
{
    // Key_unknown leaves the receiver nothing but the event's text to go by. sendEvent delivers
    // before it returns, so the event can live on the stack and the box can be checked right
    // afterwards.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter.toLower()));
    QApplication::sendEvent(to, &press);
}

void Submit(QWidget* to)
{
    QTest::keyClick(to, Qt::Key_Return);
}

}  // namespace

// Qt Test runs the private slots as tests, apart from initTestCase and the _data slots. A _data
// slot fills the table for the test of the same name, which then runs once per row and reads its
// values with QFETCH.
class TestLanguages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }

    // A player who never picks a language: English checked, the caption of the English list, no setting stored.
    void englishByDefaultStoresNothing()
    {
        WindowFixture f;
        QVERIFY(LanguageAction(f, "en")->isChecked());
        // Addresses are compared, not contents: the window has to refer to the very object that
        // English() returns.
        QCOMPARE(&f.window->language(), &English());
        QVERIFY(f.window->windowTitle().startsWith(QStringLiteral("Tarnwick (")));
        f.window->close();
        QSettings settings;
        // The stored name proves that settings were written by the time the window closed, so the
        // missing language key below cannot be put down to nothing having been saved.
        QVERIFY(settings.contains(QLatin1String(FormStorage::kName)));
        QVERIFY(!settings.contains(QLatin1String(FormStorage::kLanguage)));
        // English keeps the plain name tarnwick.high, so no table with an -en suffix may turn up.
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("tarnwick-en.high"))));
    }

    void captionFollowsTheList_data()
    {
        QTest::addColumn<QString>("id");
        // newRow reads its tag up to a terminating zero, so the text behind each id has to end in
        // one. The column's value goes by the id's own size instead.
        for (const Language& language : Languages())
            QTest::newRow(language.id.data()) << QString::fromLatin1(language.id.data(), int(language.id.size()));
    }

    void captionFollowsTheList()
    {
        QFETCH(QString, id);
        WindowFixture f;
        const QString english = f.window->windowTitle();
        LanguageAction(f, qPrintable(id))->trigger();
        // The window starts in English, so choosing it again must leave the caption as it was. The
        // other rows go on to the word count of their own list.
        if (id == u"en") {
            QCOMPARE(f.window->windowTitle(), english);
            return;
        }
        const std::size_t count = ListOf(qPrintable(id)).Count();
        QCOMPARE(f.window->windowTitle(), QString::fromStdString(DictionaryCaption(count)));
        QVERIFY(f.window->windowTitle() != english);
    }

    // A German game: its letters only, words typed with umlauts accepted, its own table and history row.
    void germanGame()
    {
        WindowFixture f;
        LanguageAction(f, "de")->trigger();
        f.click("btnGenerate");
        const Language& german = *FindLanguage("de");
        const std::string cells = Cells(f);
        QCOMPARE(cells.size(), std::size_t(kCellCount));
        // all_of is true for an empty string, so it is the size check before it that proves a full
        // grid was dealt.
        QVERIFY(std::all_of(cells.begin(), cells.end(), [&](char c) { return HasLetter(german, c); }));

        const QString word = WordToType(f, "de");
        QVERIFY(!word.isEmpty());
        auto* box = f.child<QLineEdit>("txtWord");
        for (const QChar letter : word)
            TypeLetter(box, letter);
        // Small letters went in, and the box must show them as the list writes them, in capitals.
        QCOMPARE(box->text(), word);
        Submit(box);
        auto* list = f.child<QListWidget>("ListBox1");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), word);
        // word is a QString, so an umlaut counts as one letter. Counting its two UTF-8 bytes would
        // give the points of a longer word.
        QCOMPARE(f.text("lblScore"), QStringLiteral("Score: %1").arg(WordPoints(word.size())));

        f.stopAndRecord(QStringLiteral("Jörg"));
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("tarnwick-de.high"))));
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("tarnwick.high"))));
        const QByteArray table = ReadFile(f.dir.filePath(QStringLiteral("tarnwick-de.high")));
        // Either encoding passes: the check is that the word is in the file, not how the table
        // stores it.
        QVERIFY(table.contains(word.toUtf8()) || table.contains(word.toLatin1()));

        const std::vector<history::GameRecord> games = f.history->Games();
        // QCOMPARE leaves the test on a mismatch, so games[0] is not reached with an empty
        // history.
        QCOMPARE(games.size(), std::size_t(1));
        QCOMPARE(games[0].language, QStringLiteral("de"));
        QCOMPARE(games[0].words.at(0).word, word);
        QCOMPARE(games[0].layouts.at(0), QString::fromLatin1(cells));
        QVERIFY(games[0].bestScore >= games[0].score);
    }

    void playsTheLargerLists_data()
    {
        QTest::addColumn<QString>("id");
        // An id whose list file cannot be read gives an empty dictionary and so no word, and its
        // row fails at the isEmpty check instead of passing unnoticed.
        for (const char* id : {"ca", "fo", "gl", "nb", "nn", "pt"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }

    // A game in each: its letters only, a word of its list found on the grid typed and accepted.
    void playsTheLargerLists()
    {
        QFETCH(QString, id);
        WindowFixture f;
        LanguageAction(f, qPrintable(id))->trigger();
        f.click("btnGenerate");
        const Language& language = *FindLanguage(id.toStdString());
        const std::string cells = Cells(f);
        QVERIFY(std::all_of(cells.begin(), cells.end(), [&](char c) { return HasLetter(language, c); }));
        const QString word = WordToType(f, qPrintable(id));
        QVERIFY(!word.isEmpty());
        auto* box = f.child<QLineEdit>("txtWord");
        for (const QChar letter : word)
            TypeLetter(box, letter);
        Submit(box);
        auto* list = f.child<QListWidget>("ListBox1");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), word);
    }

    // The menu names every language in its own tongue, English first.
    void menuListsEveryLanguage()
    {
        WindowFixture f;
        QStringList names;
        // actions() keeps the menu's order, so comparing the whole lists checks each name's place
        // as well as its spelling.
        for (const QAction* action : f.window->findChild<QMenu*>(QStringLiteral("mnuLanguage"))->actions())
            names << action->text();
        // After English the names run alphabetically with accents ignored, as in Gaelg, Gàidhlig,
        // Galego. A language added to the menu needs its entry here, at the same place.
        const QStringList expected{
            QStringLiteral("English"), QStringLiteral("Catal\u00e0 (Catalan)"), QStringLiteral("Dansk (Danish)"),
            QStringLiteral("Deutsch (German)"), QStringLiteral("Espa\u00f1ol (Spanish)"),
            QStringLiteral("F\u00f8royskt (Faroese)"), QStringLiteral("Fran\u00e7ais (French)"),
            QStringLiteral("Gaelg (Manx)"), QStringLiteral("G\u00e0idhlig (Scottish Gaelic)"),
            QStringLiteral("Galego (Galician)"), QStringLiteral("Italiano (Italian)"),
            QStringLiteral("Nederlands (Dutch)"), QStringLiteral("Norsk bokm\u00e5l (Norwegian Bokm\u00e5l)"),
            QStringLiteral("Norsk nynorsk (Norwegian Nynorsk)"), QStringLiteral("Portugu\u00eas (Portuguese)"),
            QStringLiteral("Svenska (Swedish)")};
        QCOMPARE(names, expected);
    }

    // Guards a high-score dialog that showed the English table during a game of another language.
    void scoresShowTheLanguagesTable()
    {
        WindowFixture f;
        f.click("btnGenerate");
        f.stopAndRecord(QStringLiteral("Ann"));
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("tarnwick.high"))));
        // The English game has been stopped and recorded by now; with it still running, this
        // choice would be refused and the second game would be English too.
        LanguageAction(f, "sv")->trigger();
        f.click("btnGenerate");
        f.stopAndRecord(QStringLiteral("Britt"));
        const QByteArray english = ReadFile(f.dir.filePath(QStringLiteral("tarnwick.high")));
        const QByteArray swedish = ReadFile(f.dir.filePath(QStringLiteral("tarnwick-sv.high")));
        // Both names are looked for in both tables, so a game written to the wrong file fails, and
        // so does one written to each of them.
        QVERIFY(english.contains("Ann") && !english.contains("Britt"));
        QVERIFY(swedish.contains("Britt") && !swedish.contains("Ann"));
        const std::vector<history::GameRecord> games = f.history->Games();
        QCOMPARE(games.size(), std::size_t(2));
        // Games() is expected to give the oldest game first. todaysGridNamesTheLanguage relies on
        // the same order when it takes back() for the latest.
        QCOMPARE(games[0].language, QStringLiteral("en"));
        QCOMPARE(games[1].language, QStringLiteral("sv"));
    }

    void typingComposedLetters_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("key text") << "key";
        QTest::newRow("dead key then letter") << "dead";
        QTest::newRow("input method commit") << "im";
    }

    // Every way a keyboard gives a letter outside A to Z reaches the word.
    void typingComposedLetters()
    {
        QFETCH(QString, how);
        WindowFixture f;
        LanguageAction(f, "sv")->trigger();
        // Generated until the grid holds each of the letters beyond A to Z.
        const Language& swedish = *FindLanguage("sv");
        // Stops at the first grid with all three letters, which are Å, Ä and Ö in ISO-8859-1. The
        // limit of 50 keeps an unlucky run finite.
        for (int i = 0; i < 50; ++i) {
            f.click("btnGenerate");
            const std::string cells = Cells(f);
            if (cells.find('\xC5') != std::string::npos && cells.find('\xC4') != std::string::npos
                && cells.find('\xD6') != std::string::npos)
                break;
        }
        auto* box = f.child<QLineEdit>("txtWord");
        // The alphabet begins with the 26 letters A to Z, so what follows position 26 is what the
        // language adds to them.
        for (const char code : swedish.letters.substr(26)) {
            // The cast keeps the code within 0 to 255, where ISO-8859-1 and Unicode agree: '\xC5'
            // becomes U+00C5.
            const QChar letter(static_cast<unsigned char>(code));
            // Each letter must start from an empty word, because the comparison at the end of the
            // round expects that one letter and nothing before it.
            box->clear();
            QTest::keyClick(box, Qt::Key_Escape);
            if (how == u"key") {
                TypeLetter(box, letter);
            } else if (how == u"dead") {
                // The dead key comes as a press of its own with no text and must add nothing to
                // the word. The composed letter follows as the text of the next press. Å takes the
                // ring, Ä and Ö the diaeresis.
                QKeyEvent dead(QEvent::KeyPress, code == '\xC5' ? Qt::Key_Dead_Abovering : Qt::Key_Dead_Diaeresis,
                               Qt::NoModifier, QString());
                QApplication::sendEvent(box, &dead);
                TypeLetter(box, letter);
            } else {
                // An input method hands over finished text in a commit string, with no key press
                // for the letter, so code that watches key presses alone would miss it.
                QInputMethodEvent event;
                event.setCommitString(QString(letter.toLower()));
                QApplication::sendEvent(box, &event);
            }
            QCOMPARE(box->text(), QString(letter));
        }
        // An accent Swedish ignores is left off: an e acute types E wherever the grid has one.
        QTest::keyClick(box, Qt::Key_Escape);
        // An E is not certain to be dealt, so without this condition the test would fail on some
        // grids for no fault of the typing.
        if (Cells(f).find('E') != std::string::npos) {
            TypeLetter(box, QChar(0xE9));
            QCOMPARE(box->text(), QStringLiteral("E"));
        }
    }

    // German players write a sharp s as SS: one key, two letters.
    void sharpSTypesTwoLetters()
    {
        WindowFixture f;
        LanguageAction(f, "de")->trigger();
        // SS needs two S cells that touch, so grids are dealt until one has such a pair, at most
        // 200 times.
        for (int i = 0; i < 200; ++i) {
            f.click("btnGenerate");
            const std::string cells = Cells(f);
            // Two neighbouring S cells.
            bool found = false;
            // Every loop header tests found, so one hit ends all four loops. The two inner ones
            // step through the cell's neighbours, diagonals included.
            for (int c = 0; c < kGridSize && !found; ++c)
                for (int r = 0; r < kGridSize && !found; ++r)
                    for (int dc = -1; dc <= 1 && !found; ++dc)
                        for (int dr = -1; dr <= 1 && !found; ++dr) {
                            const Cell a{c, r};
                            const Cell b{c + dc, r + dr};
                            // The test on dc and dr rules out the cell itself, or a lone S would
                            // count as a pair. IsOnGrid has to come before CellIndex: from {0, 0}
                            // the first step leads to {-1, -1}, which must not become an index
                            // into cells.
                            found = (dc || dr) && IsOnGrid(b) && cells[CellIndex(a)] == 'S' && cells[CellIndex(b)] == 'S';
                        }
            if (found)
                break;
        }
        auto* box = f.child<QLineEdit>("txtWord");
        TypeLetter(box, QChar(0xDF));
        QCOMPARE(box->text(), QStringLiteral("SS"));
    }

    // The language changes only between games; during one the choice is refused and the status line says why.
    void switchingOnlyBetweenGames()
    {
        WindowFixture f;
        LanguageAction(f, "de")->trigger();
        f.click("btnGenerate");
        const std::string german = Cells(f);
        // Triggering a checkable action changes its check mark before the window can refuse, so
        // the window has to put the mark back on German. The two isChecked lines below test that.
        LanguageAction(f, "es")->trigger();
        QCOMPARE(&f.window->language(), FindLanguage("de"));
        QVERIFY(LanguageAction(f, "de")->isChecked());
        QVERIFY(!LanguageAction(f, "es")->isChecked());
        QCOMPARE(f.text("lblStatus"), QStringLiteral("The language can change only between games: press Stop first"));
        QCOMPARE(Cells(f), german);  // the game goes on untouched

        f.stopAndRecord(QStringLiteral("Ann"));
        LanguageAction(f, "es")->trigger();
        QCOMPARE(&f.window->language(), FindLanguage("es"));
        QVERIFY(LanguageAction(f, "es")->isChecked());
        // The German grid goes: its words were never the Spanish list's to show.
        QVERIFY(Cells(f).empty());
        QVERIFY(!Action(f, "actGridWords")->isEnabled());
        f.click("btnGenerate");
        const std::string spanish = Cells(f);
        QVERIFY(std::all_of(spanish.begin(), spanish.end(), [](char c) { return HasLetter(*FindLanguage("es"), c); }));
        f.stopAndRecord(QStringLiteral("Ann"));
        LanguageAction(f, "en")->trigger();
        f.click("btnGenerate");
        const std::string english = Cells(f);
        QVERIFY(std::all_of(english.begin(), english.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    }

    // The choice is a setting: the next run starts in it.
    void choiceIsRemembered()
    {
        WindowFixture f;
        LanguageAction(f, "fr")->trigger();
        const QString caption = f.window->windowTitle();
        f.window->close();
        QCOMPARE(QSettings().value(QLatin1String(FormStorage::kLanguage)).toString(), QStringLiteral("fr"));
        // Stands in for the next run: a second window on the same services. Nothing here tells it
        // the language, so it has to find that in the settings.
        TfrmTarnwick::Services services;
        services.sounds = &f.cues;
        services.highscores = f.store.get();
        services.history = f.history.get();
        // The new window is built before the assignment destroys the closed one, so for a moment
        // both exist and share the services.
        f.window = std::make_unique<TfrmTarnwick>(services);
        f.window->show();
        QCOMPARE(&f.window->language(), FindLanguage("fr"));
        QVERIFY(LanguageAction(f, "fr")->isChecked());
        QCOMPARE(f.window->windowTitle(), caption);
    }

    // The day's grid of a language: the same date seed, the language's letters; the shared line names it.
    void todaysGridNamesTheLanguage()
    {
        WindowFixture f;
        LanguageAction(f, "it")->trigger();
        Action(f, "actTodaysGrid")->trigger();
        const QDate today = QDate::currentDate();
        // The expected letters are worked out from the date and the Italian alphabet alone, and in
        // the same cell order as Cells, so the whole strings can be compared.
        QCOMPARE(Cells(f), DailyLetters({today.year(), today.month(), today.day()}, FindLanguage("it")->letters));
        f.stopAndRecord(QStringLiteral("Ann"));
        // Cleared first, so that text already on the clipboard cannot pass for the result copied
        // next.
        QApplication::clipboard()->clear();
        Action(f, "actCopyResult")->trigger();
        QVERIFY2(QApplication::clipboard()->text().startsWith(QStringLiteral("Tarnwick Italiano ")),
                 qPrintable(QApplication::clipboard()->text()));
        const std::vector<history::GameRecord> games = f.history->Games();
        QCOMPARE(games.back().daily, history::GameRecord::Daily::Result);

        // English's result of the same day is a result too, not practice.
        LanguageAction(f, "en")->trigger();
        // Fault guarded: the day's title was built on the Italian caption, its count of words included.
        const QString caption = f.window->windowTitle();
        Action(f, "actTodaysGrid")->trigger();
        QVERIFY2(f.window->windowTitle().startsWith(caption + QStringLiteral(" \u2013 Today's grid")),
                 qPrintable(f.window->windowTitle()));
        f.stopAndRecord(QStringLiteral("Ann"));
        QCOMPARE(f.window->windowTitle(), caption);
        QCOMPARE(f.history->Games().back().daily, history::GameRecord::Daily::Result);
        Action(f, "actCopyResult")->trigger();
        // English is not named in the line: the date follows directly. The Italian line left on
        // the clipboard would not match, so it need not be cleared this time.
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Tarnwick %1").arg(today.toString(Qt::ISODate))));
    }

    // The Keys window lists the Language menu.
    void keysWindowListsLanguage()
    {
        WindowFixture f;
        bool listed = false;
        // The callback is set up before the action is triggered, because listed is read straight
        // after trigger() returns. Closing the window from inside the callback lets the test go
        // on.
        WhenModal([&listed](QWidget* keys) {
            // Searches the second column and, with MatchRecursive, the child items too.
            // MatchContains finds the word anywhere in the text, so startsWith then keeps only
            // entries that begin with the menu's name.
            for (QTreeWidgetItem* item : keys->findChildren<QTreeWidget*>().value(0)->findItems(
                     QStringLiteral("Language"), Qt::MatchContains | Qt::MatchRecursive, 1))
                listed = listed || item->text(1).startsWith(QStringLiteral("Language: "));
            keys->close();
        });
        Action(f, "actKeys")->trigger();
        QVERIFY(listed);
    }
};

// Supplies main() with a QApplication. The class is declared in this source, so its moc output has
// to be included after it.
QTEST_MAIN(TestLanguages)
#include "test_languages.moc"
