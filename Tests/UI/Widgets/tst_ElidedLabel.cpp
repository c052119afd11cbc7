#include "UI/Theme/Typography.h"
#include "UI/Widgets/ElidedLabel.h"

#include <QtTest>

// The toolbar's status: wrapped onto its lines before it is cut, parted at " · " where that fits,
// and the whole text as tool tip only while something is cut.
class TestElidedLabel : public QObject {
    Q_OBJECT

private slots:
    void linesBeforeTheCut()
    {
        ElidedLabel label(Typography::font(Typography::Style::caption), Palette::Role::muted);
        label.show(); // resized while shown, as in the toolbar
        label.setMaximumLines(2);
        const QString text = QStringLiteral("已结束 · 说话人已标注");
        label.setText(text);
        const QFontMetrics metrics = label.fontMetrics();
        const int second = metrics.horizontalAdvance(QStringLiteral("说话人已标注"));
        label.resize(second + 2, 2 * metrics.height());
        QCOMPARE(label.shownText(), QStringLiteral("已结束 ·\n说话人已标注"));
        QVERIFY(label.toolTip().isEmpty());

        // Narrower than any part: wrapped anywhere, the second line cut, the whole as tool tip.
        label.resize(metrics.horizontalAdvance(QStringLiteral("已结束")), 2 * metrics.height());
        QCOMPARE(label.shownText().count(QLatin1Char('\n')), 1);
        QVERIFY(label.shownText().endsWith(QChar(0x2026)));
        QCOMPARE(label.toolTip(), text);

        // Three parts on three lines, each whole.
        label.setMaximumLines(3);
        label.setText(QStringLiteral("已结束 · 说话人已标注 · 正在整理摘要"));
        label.resize(metrics.horizontalAdvance(QStringLiteral("说话人已标注 ·")) + 1, 3 * metrics.height());
        QCOMPARE(label.shownText(), QStringLiteral("已结束 ·\n说话人已标注 ·\n正在整理摘要"));
        QVERIFY(label.toolTip().isEmpty());

        // One line allowed: cut at once.
        label.setMaximumLines(1);
        label.resize(second + 2, metrics.height());
        QVERIFY(!label.shownText().contains(QLatin1Char('\n')));
        QVERIFY(label.shownText().endsWith(QChar(0x2026)));
    }
};

QTEST_MAIN(TestElidedLabel)
#include "tst_ElidedLabel.moc"
