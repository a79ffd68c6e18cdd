#include "application.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <stdexcept>

// The application object as the game makes it: names, and what happens to a failing handler.
class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void names()
    {
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Pellory"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tarnwick"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Tarnwick"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0.22"));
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
};

int main(int argc, char** argv)
{
    TarnwickApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
