#include "dictionary.h"
#include "soundcues.h"
#include "speakers.h"
#include "testsupport.h"

#include <QIcon>
#include <QImage>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QResource>
#include <QTest>
#include <QtEndian>

Q_DECLARE_METATYPE(Cue)

namespace {

int noticesOfNoDevice = 0;

void CountNoDevice(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains(QLatin1String("No audio device detected")))
        ++noticesOfNoDevice;
}

}  // namespace

// What is embedded in the executable, as the game reads it.
class TestResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }

    // Fault guarded: resources compiled into a static library vanish at run time.
    void wordListIsEmbeddedUncompressed()
    {
        const QResource list(QStringLiteral(":/WORDLIST"));
        QVERIFY(list.isValid());
        QCOMPARE(list.compressionAlgorithm(), QResource::NoCompression);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(list.data()), list.size()), WordListFile());
        QVERIFY(WordListFile().endsWith(QByteArray("zymurgy\r\n\0\0\0", 12)));
    }

    // Fault guarded: a list that merged abbreviations and Roman numerals into its words, so the game
    // took BLDG and XCIV and the review counted them as missed.
    void wordsAPlayerWouldCallWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("accepted");
        for (const char* abbreviation : {"BLDG", "BLVD", "HDQRS", "MFG", "WKLY", "ASAP", "SQFT"})
            QTest::addRow("abbreviation %s", abbreviation) << QString::fromLatin1(abbreviation) << false;
        for (const char* numeral : {"XCIV", "LXIV", "XLII", "MCMXC", "CDXL", "XIII"})
            QTest::addRow("Roman numeral %s", numeral) << QString::fromLatin1(numeral) << false;
        for (const char* name : {"LONDON", "TEXAS", "MOZART", "SARAH", "EINSTEIN", "CHICAGO"})
            QTest::addRow("name %s", name) << QString::fromLatin1(name) << false;
        // Real words without vowels, and words made of the letters of Roman numerals.
        for (const char* word : {"NTH", "HMM", "PSST", "CRWTH", "CWM", "SHH", "BRR", "RHYTHM", "LYNX"})
            QTest::addRow("no vowel %s", word) << QString::fromLatin1(word) << true;
        for (const char* word : {"CIVIL", "MIX", "VIVID", "LIVID", "MIMIC", "DIM", "MILD", "CIVIC"})
            QTest::addRow("Roman-looking %s", word) << QString::fromLatin1(word) << true;
        for (const char* word : {"ZYMURGY", "AARDVARK", "HOUSE", "QUIXOTIC", "MOUNTAINS", "ELEPHANT", "CAT"})
            QTest::addRow("word %s", word) << QString::fromLatin1(word) << true;
    }

    void wordsAPlayerWouldCallWords()
    {
        QFETCH(QString, word);
        QFETCH(bool, accepted);
        const QResource list(QStringLiteral(":/WORDLIST"));
        QVERIFY(list.isValid());
        tarnwick::Dictionary d;
        d.LoadInPlace({reinterpret_cast<const char*>(list.data()), std::size_t(list.size())});
        QCOMPARE(d.Contains(word.toLower().toStdString()), accepted);
    }

    void cues_data()
    {
        QTest::addColumn<Cue>("cue");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("dataBytes");
        QTest::newRow("click") << Cue::Click << 11025 << 1295;
        QTest::newRow("drip") << Cue::Drip << 11000 << 756;
        QTest::newRow("horn") << Cue::Horn << 11000 << 9544;
        QTest::newRow("clap") << Cue::Clap << 8000 << 18480;
    }

    // Each cue is a whole RIFF/WAVE file of 8-bit mono PCM with "fmt " and "data" chunks.
    void cues()
    {
        QFETCH(Cue, cue);
        QFETCH(int, rate);
        QFETCH(int, dataBytes);
        const QResource resource(CueResource(cue));
        QVERIFY(resource.isValid());
        const QByteArray wave = resource.uncompressedData();
        QCOMPARE(wave.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(wave.constData() + 4), quint32(wave.size() - 8));
        QCOMPARE(wave.mid(8, 4), QByteArray("WAVE"));
        QCOMPARE(wave.mid(12, 4), QByteArray("fmt "));
        const char* fmt = wave.constData() + 20;
        QCOMPARE(qFromLittleEndian<quint16>(fmt), quint16(1));       // PCM
        QCOMPARE(qFromLittleEndian<quint16>(fmt + 2), quint16(1));   // mono
        QCOMPARE(qFromLittleEndian<quint32>(fmt + 4), quint32(rate));
        QCOMPARE(qFromLittleEndian<quint16>(fmt + 14), quint16(8));  // bits a sample
        QCOMPARE(wave.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(wave.constData() + 40), quint32(dataBytes));
    }

    // With no sound device every cue still returns at once and the game goes on.
    void speakersWithoutADevice()
    {
        EffectCues speakers;
        for (int round = 0; round < 3; ++round) {
            for (Cue cue : {Cue::Click, Cue::Drip, Cue::Horn, Cue::Clap})
                speakers.play(cue);
        }
        QTest::qWait(50);
    }

    // Fault guarded: with no sound device "No audio device detected" came once
    // for every cue's sound, four times in a game.
    void noDeviceSaidOnce()
    {
        if (!QMediaDevices::audioOutputs().isEmpty())
            QSKIP("this machine has a sound device");
        noticesOfNoDevice = 0;
        const QtMessageHandler previous = qInstallMessageHandler(CountNoDevice);
        {
            EffectCues speakers;
            for (int round = 0; round < 2; ++round) {
                for (Cue cue : {Cue::Click, Cue::Drip, Cue::Horn, Cue::Clap}) {
                    speakers.play(cue);
                    QTest::qWait(100);  // each sound loads, as over a game
                }
            }
        }
        qInstallMessageHandler(previous);
        QCOMPARE(noticesOfNoDevice, 1);
    }

    void paddedCue()
    {
        const QByteArray click = QResource(CueResource(Cue::Click)).uncompressedData();
        const QByteArray padded = PaddedWave(click, 50, 200);
        // 11,025 bytes a second: 551 bytes before, 2,205 after, all silence (128).
        const quint32 dataBytes = qFromLittleEndian<quint32>(padded.constData() + 40);
        QCOMPARE(dataBytes, quint32(551 + 1295 + 2205));
        QCOMPARE(qFromLittleEndian<quint32>(padded.constData() + 4), quint32(padded.size() - 8));
        QCOMPARE(padded.mid(44, 551), QByteArray(551, char(0x80)));
        QCOMPARE(padded.mid(44 + 551, 1295), click.mid(44, 1295));
        QCOMPARE(padded.mid(44 + 551 + 1295, 2205), QByteArray(2205, char(0x80)));
        QCOMPARE(padded.mid(20, 16), click.mid(20, 16));
    }

    void paddedCueRefusesOtherFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray click = QResource(CueResource(Cue::Click)).uncompressedData();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not RIFF") << QByteArray("RIFX") + click.mid(4);
        QTest::newRow("cut inside the data") << click.left(100);
        QTest::newRow("no data chunk") << click.left(36);
        QByteArray compressed = click;
        compressed[20] = 2;  // ADPCM, not PCM
        QTest::newRow("not PCM") << compressed;
    }

    void paddedCueRefusesOtherFiles()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(PaddedWave(bytes, 50, 200).isEmpty());
    }

    void icon()
    {
        const QImage image(QStringLiteral(":/MAINICON"));
        QCOMPARE(image.size(), QSize(48, 48));
        QCOMPARE(image.depth(), 32);
        QVERIFY(image.hasAlphaChannel());
        QVERIFY(!QApplication::windowIcon().isNull());
    }
};

QTEST_MAIN(TestResources)
#include "test_resources.moc"
