/*
 * Shows the policy text that the caller passes in, as one selectable label inside an InfoSheet,
 * with a stretch after it so a short text stays at the top.
 */
#include "UI/Settings/PrivacyView.h"

#include "UI/Theme/Typography.h"
#include "UI/Widgets/CopyableLabel.h"

#include <QVBoxLayout>

PrivacyView::PrivacyView(const QString &text, QWidget *parent)
    : InfoSheet(QStringLiteral("隐私政策"), QStringLiteral("hand.raised"), QSize(520, 440), parent)
{
    setObjectName(QStringLiteral("privacy"));
    m_text = new CopyableLabel(Typography::font(Typography::Style::callout, Typography::Design::plain),
                               contentLayout()->parentWidget());
    m_text->setObjectName(QStringLiteral("privacyText"));
    m_text->setText(text);
    contentLayout()->addWidget(m_text);
    contentLayout()->addStretch(1);
}
