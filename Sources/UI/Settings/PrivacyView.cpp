#include "UI/Settings/PrivacyView.h"

#include "UI/Theme/Typography.h"

#include <QLabel>
#include <QVBoxLayout>

PrivacyView::PrivacyView(const QString &text, QWidget *parent)
    : InfoSheet(QStringLiteral("隐私政策"), QStringLiteral("hand.raised"), QSize(520, 440), parent)
{
    setObjectName(QStringLiteral("privacy"));
    m_text = new QLabel(contentLayout()->parentWidget());
    m_text->setObjectName(QStringLiteral("privacyText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(text);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setFont(Typography::font(Typography::Style::callout, Typography::Design::plain));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    contentLayout()->addWidget(m_text);
    contentLayout()->addStretch(1);
}
