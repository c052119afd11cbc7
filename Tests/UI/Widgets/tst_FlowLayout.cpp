// The flow placement by tables, and the layout that places widgets with it.

#include "UI/Widgets/FlowLayout.h"
#include "UI/Widgets/FlowPlacement.h"

#include <QtTest>

#include <limits>

// std::optional<qreal> has to be a declared metatype before it can be a QTest data column.
Q_DECLARE_METATYPE(std::optional<qreal>)

class TestFlowLayout : public QObject {
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<std::optional<qreal>>("width");
        QTest::addColumn<QList<QPointF>>("origins");
        QTest::addColumn<QSizeF>("size");
        const std::optional<qreal> unspecified;
        const QList<QSizeF> three{{40, 20}, {30, 24}, {50, 20}};
        // spacing 5, line spacing 6 throughout
        QTest::newRow("nothing, unspecified") << QList<QSizeF>{} << unspecified << QList<QPointF>{} << QSizeF(0, 0);
        QTest::newRow("nothing, finite") << QList<QSizeF>{} << std::optional<qreal>(200) << QList<QPointF>{}
                                         << QSizeF(200, 0);
        // Origins step by each width plus 5: 0, 40+5=45, 45+30+5=80. The width is 80+50=130, plus
        // a trailing 5 when no width is given, so 135. The height is the tallest item, 24.
        QTest::newRow("unspecified: one row, trailing spacing counted")
            << three << unspecified << QList<QPointF>{{0, 0}, {45, 0}, {80, 0}} << QSizeF(135, 24);
        QTest::newRow("infinite is unspecified")
            << three << std::optional<qreal>(std::numeric_limits<qreal>::infinity())
            << QList<QPointF>{{0, 0}, {45, 0}, {80, 0}} << QSizeF(135, 24);
        // At 130 the third item ends exactly at 80+50=130, so it fits without the trailing
        // spacing.
        QTest::newRow("fits exactly without the trailing spacing")
            << three << std::optional<qreal>(130) << QList<QPointF>{{0, 0}, {45, 0}, {80, 0}} << QSizeF(130, 24);
        // At 100 the third item would end at 130, so it wraps. The second row starts under the
        // tallest item, 24, plus line spacing 6, at 30. The height is 30+20=50.
        QTest::newRow("wraps; rows top-aligned, next row under the tallest")
            << three << std::optional<qreal>(100) << QList<QPointF>{{0, 0}, {45, 0}, {0, 30}} << QSizeF(100, 50);
        // A row always takes its first item. So at width 0 the rows start at 0, 20+6=26 and
        // 26+24+6=56, and the height is 56+20=76.
        QTest::newRow("width 0: every item after the first on its own row")
            << three << std::optional<qreal>(0) << QList<QPointF>{{0, 0}, {0, 26}, {0, 56}} << QSizeF(0, 76);
        // The 500-wide item cannot share a row. It starts row 26, and the next item also wraps
        // because 500+5+20 exceeds 100.
        QTest::newRow("very long word alone in its row, overflowing")
            << QList<QSizeF>{{20, 20}, {500, 20}, {20, 20}} << std::optional<qreal>(100)
            << QList<QPointF>{{0, 0}, {0, 26}, {0, 52}} << QSizeF(100, 72);
        QTest::newRow("very long word first stays first")
            << QList<QSizeF>{{500, 20}, {20, 20}} << std::optional<qreal>(100) << QList<QPointF>{{0, 0}, {0, 26}}
            << QSizeF(100, 46);
        // With a finite width, the reported width is the width given (300), not the 10 the row
        // uses.
        QTest::newRow("finite width reported whole even when rows are narrower")
            << QList<QSizeF>{{10, 10}} << std::optional<qreal>(300) << QList<QPointF>{{0, 0}} << QSizeF(300, 10);
    }
    void placement()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(std::optional<qreal>, width);
        QFETCH(QList<QPointF>, origins);
        QFETCH(QSizeF, size);
        const auto placed = FlowPlacement::place(sizes, width, 5, 6);
        QCOMPARE(placed.origins, origins);
        QCOMPARE(placed.size, size);
    }

    void layoutPlacesWidgetsAndFollowsWidth()
    {
        QWidget holder;
        // Same spacing and line spacing as the tables, so the geometries below follow the same
        // sums.
        auto *flow = new FlowLayout(5, 6, &holder);
        QList<QWidget *> widgets;
        for (int width : {40, 30, 50}) {
            auto *w = new QWidget;
            w->setFixedSize(width, 20);
            flow->addWidget(w);
            widgets << w;
        }
        // Fixed heights of 20 on one row. The width 135 keeps the trailing spacing, as in the
        // unspecified table row.
        QCOMPARE(flow->sizeHint(), QSize(135, 20));
        // At 100 the third widget wraps to 20+6, giving 20+6+20=46.
        QCOMPARE(flow->heightForWidth(100), 46);
        // At 200 all three fit on one row (130 wide), so only one row's height is needed.
        QCOMPARE(flow->heightForWidth(200), 20);
        holder.resize(100, 46);
        holder.show();
        QCoreApplication::processEvents();
        QCOMPARE(widgets[1]->geometry(), QRect(45, 0, 30, 20));
        QCOMPARE(widgets[2]->geometry(), QRect(0, 26, 50, 20));
        // A hidden widget takes no place.
        widgets[1]->hide();
        QCoreApplication::processEvents();
        // With the middle widget gone, the third follows the first at 40+5=45 on the first row.
        QCOMPARE(widgets[2]->pos(), QPoint(45, 0));
    }
};

QTEST_MAIN(TestFlowLayout)
#include "tst_FlowLayout.moc"
