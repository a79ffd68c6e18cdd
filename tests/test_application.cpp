#include "application.h"
#include "dictionary.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include <pwd.h>
#include <unistd.h>

// The application object as the game makes it: names, and what happens to a failing handler.
class TestApplication : public QObject {
    Q_OBJECT

private slots:
    // Fault guarded: the icon read before the window showed loaded every image
    // plugin and JPEG's library on the way to the first paint. It comes after it.
    void iconAfterTheFirstPaint()
    {
        QVERIFY(QApplication::windowIcon().isNull());
        QWidget window;
        SetIconAfterFirstPaint(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!QApplication::windowIcon().isNull());
        QVERIFY(!window.windowIcon().isNull());
        QCOMPARE(QApplication::windowIcon().availableSizes().size(), 2);
        // Fault guarded: a reader left to detect the format loaded every image plugin to ask it.
        for (const QSize& size : QApplication::windowIcon().availableSizes())
            QVERIFY(!QApplication::windowIcon().pixmap(size).isNull());
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (maps.open(QIODevice::ReadOnly))
            QVERIFY2(!maps.readAll().contains("/imageformats/"), "an image plugin was loaded for the icon");
    }

    // The icon reads its images when asked (it keeps none): each size from the
    // smallest image that covers it, scaled down, never up.
    void iconAtEachSize_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("given");
        QTest::addColumn<QString>("from");
        QTest::newRow("16, from 48") << 16 << 16 << QStringLiteral(":/MAINICON");
        QTest::newRow("48 itself") << 48 << 48 << QStringLiteral(":/MAINICON");
        QTest::newRow("64, from 256") << 64 << 64 << QStringLiteral(":/MAINICON256");
        QTest::newRow("256 itself") << 256 << 256 << QStringLiteral(":/MAINICON256");
        QTest::newRow("512, the largest as it is") << 512 << 256 << QStringLiteral(":/MAINICON256");
    }

    void iconAtEachSize()
    {
        QFETCH(int, asked);
        QFETCH(int, given);
        QFETCH(QString, from);
        QTRY_VERIFY(!QApplication::windowIcon().isNull());
        // Compared premultiplied, as a pixmap holds it: taking the alpha back out
        // rounds differently with the processor's vector instructions.
        const QImage image = QApplication::windowIcon().pixmap(QSize(asked, asked)).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(image.size(), QSize(given, given));
        const QImage source = QImage(from).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image, source.scaled(given, given, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void names()
    {
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Pellory"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tarnwick"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Tarnwick"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0.22"));
    }

    // Fault guarded: started with no HOME, the game kept its scores and settings under "/".
    void noHomeUsesTheAccountsHome_data()
    {
        QTest::addColumn<bool>("unset");
        QTest::newRow("unset") << true;
        QTest::newRow("empty") << false;
    }

    void noHomeUsesTheAccountsHome()
    {
        QFETCH(bool, unset);
        const passwd* account = ::getpwuid(::getuid());
        if (!account || !account->pw_dir || !*account->pw_dir)
            QSKIP("this account has no home folder");
        const QByteArray home = qgetenv("HOME");
        const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
        if (unset)
            qunsetenv("HOME");
        else
            qputenv("HOME", "");
        UseAccountHomeWhenUnset();
        QCOMPARE(QDir::homePath(), QDir::cleanPath(QFile::decodeName(account->pw_dir)));

        // A HOME that is set is the player's choice, and kept.
        qputenv("HOME", home);
        UseAccountHomeWhenUnset();
        QCOMPARE(qgetenv("HOME"), home);
    }

    // An exception out of a handler is shown in a message box, and the next event is handled.
    void failingHandlerIsReportedAndPlayGoesOn()
    {
        QString shown;
        WhenModal([&shown](QWidget* box) {
            shown = qobject_cast<QMessageBox*>(box)->text();
            box->close();
        });
        QTimer::singleShot(0, this, [] { throw std::runtime_error("the handler failed"); });
        bool later = false;
        QTimer::singleShot(20, this, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(shown, QStringLiteral("the handler failed"));
    }

    // The built-in list is counted when it is built and indexed on the first
    // lookup: the caption at start and the answers are those of the list read whole.
    void wordListReadOnFirstLookup()
    {
        const QByteArray bytes = WordListFile();
        tarnwick::Dictionary whole;
        whole.Load({bytes.constData(), std::size_t(bytes.size())});
        WindowFixture game;
        QCOMPARE(game.window->windowTitle(), QString::fromStdString(tarnwick::DictionaryCaption(whole)));
        game.click("btnGenerate");
        const QList<QPoint> path = game.findWordPath();
        QVERIFY(!path.isEmpty());
        for (const QPoint cell : path)
            game.clickCell(cell);
        const QString word = game.text("txtWord");
        game.click("Button1");
        const auto* list = game.child<QListWidget>("ListBox1");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), word);
    }
};

int main(int argc, char** argv)
{
    TarnwickApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
