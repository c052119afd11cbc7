#include "UI/Widgets/TextLayouts.h"

#include <QtTest>

class TestTextLayouts : public QObject {
    Q_OBJECT

private slots:
    // A text in view is asked for on every paint while partial lines pass by the hundred: it
    // stays laid out, however many others come and go.
    void textsInUseStayLaidOut()
    {
        TextLayouts layouts;
        const QFont font;
        const QString shown = QStringLiteral("A line that stays in view.");
        const qreal width = 300;
        layouts.laidOut(0, font, shown, width);
        QCOMPARE(layouts.layoutsMade(), 1);
        for (int i = 0; i < 2000; ++i) {
            layouts.laidOut(1, font, QStringLiteral("partial %1").arg(i), width);
            if (i % 50 == 0)
                layouts.laidOut(0, font, shown, width);
        }
        QCOMPARE(layouts.layoutsMade(), 2001);

        // The same text in another slot or at another width is another layout.
        layouts.laidOut(1, font, shown, width);
        layouts.laidOut(0, font, shown, width + 1);
        QCOMPARE(layouts.layoutsMade(), 2003);
    }
};

QTEST_MAIN(TestTextLayouts)
#include "tst_TextLayouts.moc"
