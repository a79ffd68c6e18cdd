/*
 * Checks the daily puzzle: its random stream, day numbers, letters by date, and the one-line
 * result text. Random numbers come first, since fixed outputs for known seeds are what make the
 * literal grids below repeatable. The longest test then walks ten years of dates, converting day
 * numbers back to dates and counting letters against an even spread. Most other tests are tables,
 * where a _data slot adds rows and the slot of the same name fetches them by column name. No state
 * is shared between the tests.
 */
#include "daily.h"
#include "grid.h"

#include <QTest>

#include <array>
#include <set>

using namespace tarnwick;

// Test table columns hold their values as QVariant, which needs the type declared here, at global
// scope and before the first addColumn<Date>.
Q_DECLARE_METATYPE(tarnwick::Date)

class TestDaily : public QObject {
    Q_OBJECT

private slots:
    // Published first outputs for seed 1234567: the same stream on every machine.
    void splitMixMatchesItsReference()
    {
        // The calls must be compared in order from a fresh generator, because each Next() moves
        // the stream on; one extra or missing draw fails the values after it.
        SplitMix64 random(1234567);
        for (const std::uint64_t expected : {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
                                             4593380528125082431ull, 16408922859458223821ull})
            QCOMPARE(random.Next(), expected);
    }

    void daysSinceEpoch_data()
    {
        QTest::addColumn<Date>("date");
        // The rows below must stream exactly this type, hence the qint64(...) around plain
        // numbers.
        QTest::addColumn<qint64>("days");
        QTest::newRow("the epoch") << Date{1970, 1, 1} << qint64(0);
        // Dates before the epoch count downwards, so the result has to be signed.
        QTest::newRow("the day before") << Date{1969, 12, 31} << qint64(-1);
        // Worked out: 30 years of 365 days plus 7 leap days is 10957 for 2000-01-01, and 31 + 28
        // more gives 11016.
        QTest::newRow("a leap day") << Date{2000, 2, 29} << qint64(11016);
        QTest::newRow("the day after it") << Date{2000, 3, 1} << qint64(11017);
        // 2100 is divisible by 100 but not by 400. Treating it as a leap year would give 47542.
        QTest::newRow("no leap day in 2100") << Date{2100, 3, 1} << qint64(47541);
        QTest::newRow("a day of play") << Date{2026, 12, 16} << qint64(20803);
    }
    void daysSinceEpoch()
    {
        QFETCH(Date, date);
        QFETCH(qint64, days);
        QCOMPARE(DaysSinceEpoch(date), days);
    }

    // The grids a date gives are fixed for good: a change to them is a new generator version.
    void dailyLettersOfFixedDates_data()
    {
        QTest::addColumn<Date>("date");
        QTest::addColumn<QByteArray>("letters");
        QTest::newRow("1970-01-01") << Date{1970, 1, 1}
                                    << QByteArray("JABMRQXILATSRDRZRCEKRFOWPFQGUWRFSHDLTFDHCWYNWHHXBGVGPZUTVAWNVEDFKFMRI"
                                                  "IIJQCFNAVNOEGGJZPKGTYPHDVLUVDSQQGGOVWYPIXGXTSYZOZUTK");
        // Together with the row above, this covers day numbers 0 and -1, the two sides of the sign
        // change.
        QTest::newRow("1969-12-31") << Date{1969, 12, 31}
                                    << QByteArray("EPTUGNBSKOZLNUDEFYXLPVLGWACLKXESBNGQMPBVRYVRKMEBBYPQANMEZBDSMMZLSCH"
                                                  "JGOHDKMGIHXPFJBPBSTQLBJNLHMEJWJIWOPEEEDKLCRXBYUHUQXYNO");
        QTest::newRow("2000-02-29") << Date{2000, 2, 29}
                                    << QByteArray("AJJXGNTOVWAMWXPMNIIQTTEQZDFUGZNNWRJYSWDKMJRDKUFBSAWDZWDLWETLBHWUYRN"
                                                  "FYGGSNFGLCKWNUFWJRDHJUUUBKCDOXEXLCKVVOZHMLXESHRUTXWZYH");
        QTest::newRow("2026-12-16") << Date{2026, 12, 16}
                                    << QByteArray("OHZWPNWHZHHXAZSVOTUSFATWQHFJWWYKMDRGSRRAUZVCSWUABSAOKARGZYCWFKRWVXZ"
                                                  "HSEWEQCJWWWUHBKBFHUNIIHHIEAMKBTRTYRAEQDYNKXJFKRDVALFAG");
        QTest::newRow("2027-01-01") << Date{2027, 1, 1}
                                    << QByteArray("GYKTSDABAHCDXNCRQMECKCLYQPPDXEFAGIPEYPTWEJTDHEUIPXHSTLOVRCLPTKVAQIWA"
                                                  "ABUWXHEGSECGEFWRYHTZWLFWOMEQHBTBSSVZAHVRLVWQKFZOBUIQI");
    }
    void dailyLettersOfFixedDates()
    {
        QFETCH(Date, date);
        QFETCH(QByteArray, letters);
        // Checked before the letters, so a literal of the wrong length fails on its size rather
        // than on a long text difference.
        QCOMPARE(letters.size(), qsizetype(kCellCount));
        QCOMPARE(QByteArray::fromStdString(DailyLetters(date)), letters);
        // Pinned beside the grids: a new version number fails here even if the letters stay the
        // same.
        QCOMPARE(kDailyGeneratorVersion, 1);
    }

    // A draw in the block cut short at the top of the range is drawn again, not folded onto the low numbers.
    void uniformBelowRefusesTheShortBlock()
    {
        // With n = 2^63 + 1, only one whole block of n values fits in 64 bits. Accepted draws are
        // therefore already below n and must come back unchanged.
        const std::uint64_t n = (std::uint64_t(1) << 63) + 1;  // about half of all draws fall past the last whole block
        SplitMix64 raw(99);
        // Same seed as raw, so both read one stream. They stay in step only if UniformBelow uses
        // one draw for each refusal and one for the accepted value; any other number shifts the
        // later comparisons.
        SplitMix64 random(99);
        int refused = 0;
        for (int i = 0; i < 200; ++i) {
            std::uint64_t expected = raw.Next();
            while (expected >= n) {  // 2^64 - (2^64 mod n) is n itself here
                expected = raw.Next();
                ++refused;
            }
            QCOMPARE(UniformBelow(random, n), expected);
        }
        // About one refusal is expected for each accepted draw, so near 200 here. The loose floor
        // only proves that the redraw path really ran.
        QVERIFY(refused > 50);
    }

    // The letters of a generated grid: the same 26 capitals, each near 1/26 of the time, over ten years of days.
    void dailyLettersHaveGeneratesDistribution()
    {
        std::array<int, 26> counts{};
        const std::int64_t first = DaysSinceEpoch({2026, 1, 1});
        // 2026 to 2035 hold two leap days, 3652 days in all, so the last day visited is
        // 2036-01-01.
        const int days = 3653;
        std::set<char> dailySet;
        for (int d = 0; d < days; ++d) {
            // Walk the calendar by day numbers: every date the game can meet.
            const std::int64_t z = first + d + 719468;
            // Turns a day number back into a date, in years that begin on 1 March so that a leap
            // day comes last. For the first day z is 739922, which gives era 5 and doe 9437.
            const std::int64_t era = z / 146097, doe = z - era * 146097;
            // Position within the 400-year era, with the leap days taken out before dividing:
            // (9437 - 6 + 0 - 0) / 365 gives yoe 25.
            const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
            // Continuing, doy is 9437 - 9131 = 306 and mp is 1532 / 153 = 10, counting months from
            // March as 0.
            const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
            // mp 10 becomes month 1, and 306 - 306 + 1 gives day 1.
            const int day = int(doy - (153 * mp + 2) / 5 + 1), month = int(mp < 10 ? mp + 3 : mp - 9);
            // January and February belong to the March-based year before, so they add one: 25 +
            // 2000 + 1 = 2026.
            const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
            // The round trip guards the arithmetic above; a wrong date would otherwise quietly
            // count some other day's letters.
            QCOMPARE(DaysSinceEpoch({year, month, day}), first + d);
            for (char c : DailyLetters({year, month, day})) {
                // Must come before the count: a failed QVERIFY leaves the test, so the index below
                // stays within 0 to 25.
                QVERIFY(c >= 'A' && c <= 'Z');
                ++counts[c - 'A'];
                dailySet.insert(c);
            }
        }
        RandomEngine random(1);
        std::set<char> generatedSet;
        // 50 grids give 6050 letters, some 230 of each capital, so a letter missing by chance is
        // not a concern.
        for (int i = 0; i < 50; ++i) {
            for (char c : GenerateLetters(random))
                generatedSet.insert(c);
        }
        QVERIFY(dailySet == generatedSet);
        // Chi-square over 26 letters (25 degrees of freedom): 52.6 is its 0.1% point.
        const double expected = days * double(kCellCount) / 26.0;
        // The expected count is 3653 * 121 / 26 = 17000.5. A letter seen 100 times more or less
        // than that adds about 0.59 to the sum.
        double chiSquare = 0;
        for (int count : counts)
            chiSquare += (count - expected) * (count - expected) / expected;
        // The dates are fixed, so the sum is the same on each run and the test cannot fail now and
        // then by chance.
        QVERIFY2(chiSquare < 52.6, QByteArray::number(chiSquare).constData());
    }

    void resultLine_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("words");
        QTest::addColumn<QByteArray>("longest");
        QTest::addColumn<int>("best");
        QTest::addColumn<bool>("practice");
        QTest::addColumn<QByteArray>("line");
        // 1360 / 46930 is 2.898%, shown with one decimal because it is below 10%.
        QTest::newRow("a day's result") << 1360 << 12 << QByteArray("PARAGRAPH") << 46930 << false
                                        << QByteArray("Tarnwick 2026-12-16: 1360 points, 12 words, longest PARAGRAPH (2.9% of 46930)");
        QTest::newRow("practice says so") << 90 << 1 << QByteArray("CAT") << 1000 << true
                                          << QByteArray("Tarnwick 2026-12-16 practice: 90 points, 1 word, longest CAT (9.0% of 1000)");
        // An empty longest word drops its clause, and a true zero reads "0%", without the decimal
        // or the "<0.1" of a small score.
        QTest::newRow("no words, no longest") << 0 << 0 << QByteArray() << 46930 << false
                                              << QByteArray("Tarnwick 2026-12-16: 0 points, no words (0% of 46930)");
        // Fault guarded: a modest result read as nothing, "(0% of 44050)".
        QTest::newRow("modest, one decimal") << 130 << 2 << QByteArray("ABACA") << 44050 << false
                                             << QByteArray("Tarnwick 2026-12-16: 130 points, 2 words, longest ABACA (0.3% of 44050)");
        // 0.03% would round to 0.0, so a score above zero gets "<0.1%" instead.
        QTest::newRow("a sliver is not nothing") << 30 << 1 << QByteArray("CAT") << 100000 << false
                                                 << QByteArray("Tarnwick 2026-12-16: 30 points, 1 word, longest CAT (<0.1% of 100000)");
        QTest::newRow("half a tenth rounds up") << 5 << 1 << QByteArray("ABC") << 10000 << false
                                                << QByteArray("Tarnwick 2026-12-16: 5 points, 1 word, longest ABC (0.1% of 10000)");
        QTest::newRow("just under 10%") << 994 << 9 << QByteArray("ABC") << 10000 << false
                                        << QByteArray("Tarnwick 2026-12-16: 994 points, 9 words, longest ABC (9.9% of 10000)");
        // 9.96% rounds up to 10.0, and the switch to whole percents follows the rounded value;
        // 9.94% above stays at 9.9%.
        QTest::newRow("rounds to 10%: whole") << 996 << 9 << QByteArray("ABC") << 10000 << false
                                              << QByteArray("Tarnwick 2026-12-16: 996 points, 9 words, longest ABC (10% of 10000)");
        QTest::newRow("from 10% whole percents") << 1349 << 9 << QByteArray("ABC") << 10000 << false
                                                 << QByteArray("Tarnwick 2026-12-16: 1349 points, 9 words, longest ABC (13% of 10000)");
        // 99.9% must not round to 100, which is kept for reaching the best score.
        QTest::newRow("near all is not all") << 999 << 9 << QByteArray("ABC") << 1000 << false
                                             << QByteArray("Tarnwick 2026-12-16: 999 points, 9 words, longest ABC (99% of 1000)");
        QTest::newRow("all of it") << 1000 << 9 << QByteArray("ABC") << 1000 << false
                                   << QByteArray("Tarnwick 2026-12-16: 1000 points, 9 words, longest ABC (100% of 1000)");
        // With a best of 0 the whole bracket is left out, so there is nothing to divide by.
        QTest::newRow("no best known") << 30 << 1 << QByteArray("CAT") << 0 << false
                                       << QByteArray("Tarnwick 2026-12-16: 30 points, 1 word, longest CAT");
    }
    void resultLine()
    {
        QFETCH(int, score);
        QFETCH(int, words);
        QFETCH(QByteArray, longest);
        QFETCH(int, best);
        QFETCH(bool, practice);
        QFETCH(QByteArray, line);
        // The date is the same for each row; only the other arguments vary.
        QCOMPARE(QByteArray::fromStdString(DailyResultLine({2026, 12, 16}, score, words, longest.toStdString(), best,
                                                           practice)),
                 line);
    }
};

// Runs with a core application only, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestDaily)
#include "test_daily.moc"
