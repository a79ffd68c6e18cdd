/*
 * Checks, row by row, the exact wording of three functions that turn game events into one sentence
 * each: the outcome of a submitted word, the start of a game and a change of language. Each test
 * slot is fed by the slot with the same name plus _data, and compares the returned std::string,
 * converted to QString, with the sentence in the row's told column. The rows share no state, so
 * they can run alone or in any order.
 */
#include "announcement.h"

#include <QTest>

using namespace tarnwick;

class TestAnnouncement : public QObject {
    Q_OBJECT

private slots:
    void outcome_data()
    {
        // The verdict travels as an int and is cast back in outcome(), so the enum needs no
        // metatype of its own.
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("told");
        // Points and score differ here, so swapping them in the sentence would fail; the next row,
        // with 30 for both, could not show it.
        QTest::newRow("accepted") << int(Verdict::Accepted) << "CANDOR" << 150 << 1360 << "CANDOR, 150 points, score 1360";
        QTest::newRow("first word") << int(Verdict::Accepted) << "CAT" << 30 << 30 << "CAT, 30 points, score 30";
        // Refused rows still pass a score of 30, which must not turn up in the sentence.
        QTest::newRow("too short") << int(Verdict::TooShort) << "AT" << 0 << 30
                                   << "Only words 3 letters or longer are accepted";
        QTest::newRow("letters not on the grid")
            << int(Verdict::IllegalLetters) << "EYE" << 0 << 30 << "Word Contains Illegal Letters";
        QTest::newRow("not in the list") << int(Verdict::NotInWordList) << "XQZ" << 0 << 30 << "Word not found!";
        QTest::newRow("found before") << int(Verdict::AlreadyFound) << "CAT" << 0 << 30
                                      << "You have already entered that word!";
    }

    // Fault guarded: a refused word told with a score, or an accepted one without its word.
    void outcome()
    {
        QFETCH(int, verdict);
        QFETCH(QString, word);
        QFETCH(int, points);
        QFETCH(int, score);
        QFETCH(QString, told);
        const Submission submission{Verdict(verdict), word.toStdString(), points};
        QCOMPARE(QString::fromStdString(OutcomeAnnouncement(submission, score)), told);
        // A refusal is heard as the status line reads it.
        if (Verdict(verdict) != Verdict::Accepted)
            QCOMPARE(QString::fromStdString(std::string(VerdictText(Verdict(verdict)))), told);
    }

    void start_data()
    {
        QTest::addColumn<bool>("timed");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("practice");
        QTest::addColumn<QString>("told");
        QTest::newRow("timed") << true << 300 << "" << false << "New game, 5 minutes";
        // The 300 seconds are still passed, so this row fails if the length is told without
        // looking at timed.
        QTest::newRow("untimed") << false << 300 << "" << false << "New game, untimed";
        // 61 seconds is 1 minute and 1 second, both in the singular; 300 seconds above leaves no
        // remainder, and the seconds are left out.
        QTest::newRow("one minute and a second") << true << 61 << "" << false << "New game, 1 minute 1 second";
        QTest::newRow("today's grid, counting")
            << true << 300 << "2026-12-18" << false
            << "New game on today's grid, 2026-12-18: this game is your result, 5 minutes";
        QTest::newRow("today's grid, practice")
            << false << 300 << "2026-12-18" << true
            << "New game on today's grid, 2026-12-18: this game is practice, untimed";
    }

    void start()
    {
        QFETCH(bool, timed);
        QFETCH(int, seconds);
        QFETCH(QString, day);
        QFETCH(bool, practice);
        QFETCH(QString, told);
        QCOMPARE(QString::fromStdString(StartAnnouncement(timed, seconds, day.toStdString(), practice)), told);
    }

    void language_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("words");
        QTest::addColumn<QString>("told");
        QTest::newRow("thousands") << "Deutsch (German)" << 353066 << "Deutsch (German): 353,066 words";
        QTest::newRow("millions") << "Svenska (Swedish)" << 1234567 << "Svenska (Swedish): 1,234,567 words";
        QTest::newRow("three digits, no comma") << "English" << 999 << "English: 999 words";
        QTest::newRow("exactly a thousand") << "English" << 1000 << "English: 1,000 words";
        // Only a count of exactly 1 takes the singular "word".
        QTest::newRow("one") << "English" << 1 << "English: 1 word";
    }

    void language()
    {
        QFETCH(QString, name);
        QFETCH(int, words);
        QFETCH(QString, told);
        QCOMPARE(QString::fromStdString(LanguageAnnouncement(name.toStdString(), std::size_t(words))), told);
    }
};

// The guiless main creates no GUI application, so these text checks run without a display.
QTEST_GUILESS_MAIN(TestAnnouncement)
#include "test_announcement.moc"
