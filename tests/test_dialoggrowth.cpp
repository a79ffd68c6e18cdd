#include "testsupport.h"
#include "uTarnwick.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTreeView>

namespace {

// Every object the application holds, by class: the windows' and those made without a parent.
QMap<QString, int> Objects()
{
    QMap<QString, int> count;
    const auto add = [&count](const QObject* object) {
        const QString name = QString::fromLatin1(object->metaObject()->className());
        // The test's own: the timers that wait for each dialog, and their loops.
        if (name != u"QTimer" && name != u"QSingleShotTimer" && name != u"QTestEventLoop")
            ++count[name];
    };
    for (QWidget* widget : QApplication::allWidgets()) {
        add(widget);
        for (const QObject* child : widget->findChildren<QObject*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWidgetType())
                add(child);
        }
    }
    for (const QObject* object : qApp->findChildren<QObject*>())
        add(object);
    return count;
}

}  // namespace

// A window opened and closed again and again leaves nothing behind.
class TestDialogGrowth : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void eachDialogLeavesNothing_data()
    {
        QTest::addColumn<QString>("open");
        QTest::newRow("About") << "Button2";
        QTest::newRow("Scores") << "Button3";
        QTest::newRow("Statistics") << "F4";
        QTest::newRow("Keys") << "F1";
    }

    void eachDialogLeavesNothing()
    {
        QFETCH(QString, open);
        WindowFixture f;
        f.click("btnGenerate");
        f.stopAndRecord(QStringLiteral("Ann"));  // a game in the history, so Statistics shows its figures
        const auto once = [&] {
            WhenModal([](QWidget* dialog) { dialog->close(); });
            if (open.startsWith(u'F'))
                QTest::keyClick(f.window.get(), open == u"F4" ? Qt::Key_F4 : Qt::Key_F1);
            else
                f.click(qPrintable(open));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // The first openings load what stays for the process (modules, fonts, caches).
        for (int i = 0; i < 3; ++i)
            once();
        const QMap<QString, int> before = Objects();
        for (int i = 0; i < 20; ++i)
            once();
        QCOMPARE(Objects(), before);
    }

};

QTEST_MAIN(TestDialogGrowth)
#include "test_dialoggrowth.moc"
