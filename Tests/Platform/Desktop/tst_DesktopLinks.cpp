#include "Platform/Desktop/DesktopLinks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Opening an address hands it to xdg-open and listens to its answer: where no program of the
// desktop takes it, xdg-open ends with a failure and the caller hears that nothing was shown.
// A stand-in xdg-open on the PATH answers as the real one does.
class TestDesktopLinks : public QObject {
    Q_OBJECT

private slots:
    void unshownFollowsWhatXdgOpenSays_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unshown");
        QTest::newRow("a program took it") << 0 << false;
        QTest::newRow("no program for it") << 3 << true;
        QTest::newRow("the program failed") << 4 << true;
    }
    void unshownFollowsWhatXdgOpenSays()
    {
        QFETCH(int, status);
        QFETCH(bool, unshown);
        QTemporaryDir bin;
        const QString opener = bin.filePath(QStringLiteral("xdg-open"));
        {
            QFile script(opener);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > \"%1/asked\"\nexit %2\n")
                             .arg(bin.path())
                             .arg(status)
                             .toUtf8());
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
        bool told = false;
        DesktopLinks::system().openUrl(QUrl(QStringLiteral("mailto:support@vornalis.example")),
                                       [&told] { told = true; });
        QTRY_VERIFY(QFile::exists(bin.filePath(QStringLiteral("asked"))));
        if (unshown) {
            QTRY_VERIFY(told);
        } else {
            // Time for its end to be heard: a success says nothing.
            QTest::qWait(300);
            QVERIFY(!told);
        }
        QFile asked(bin.filePath(QStringLiteral("asked")));
        QVERIFY(asked.open(QIODevice::ReadOnly));
        QCOMPARE(asked.readAll().trimmed(), QByteArray("mailto:support@vornalis.example"));
        qputenv("PATH", path);
        // The finished opener's process object goes now, not with the process.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestDesktopLinks)
#include "tst_DesktopLinks.moc"
