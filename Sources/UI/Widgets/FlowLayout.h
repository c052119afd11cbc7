#pragma once

#include <QLayout>
#include <QList>

// A layout that wraps its widgets like running text (see FlowPlacement): `spacing` after each
// widget within a row, `lineSpacing` between rows. Its height follows its width.
class FlowLayout : public QLayout {
    Q_OBJECT

public:
    FlowLayout(qreal spacing, qreal lineSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    QList<QLayoutItem *> visibleItems() const;

    qreal m_spacing;
    qreal m_lineSpacing;
    QList<QLayoutItem *> m_items;
    // Layouts ask the same width many times in one pass; forgotten whenever the items change.
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
