/*
 * Builds the step header as one row: a caption label per page name, a short hairline between
 * neighbouring names, a stretch, then the counter at the far right. setPage restyles every step
 * label and rewrites the counter text. The constructor calls it with 0, so page 0 shows as current
 * before any caller sets a page.
 */
#include "UI/Onboarding/OnboardingHeader.h"

#include "UI/Onboarding/OnboardingRules.h"
#include "UI/Onboarding/OnboardingText.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// The 18 × 1 rule between two step names.
class StepRule : public QWidget {
public:
    explicit StepRule(QWidget *parent) : QWidget(parent) { setFixedSize(18, 1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::color(Palette::Role::hairline));
    }
};

} // namespace

OnboardingHeader::OnboardingHeader(const QStringList &pages, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("header"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(32, 22, 32, 14);
    layout->setSpacing(8);
    for (int i = 0; i < pages.size(); ++i) {
        auto *step = new RoleLabel(pages[i], Typography::font(Typography::Style::caption), Palette::Role::muted, this);
        // Labels are named step0, step1 and so on by index, so each can be found by object name.
        step->setObjectName(QStringLiteral("step%1").arg(i));
        m_steps.push_back(step);
        layout->addWidget(step, 0, Qt::AlignVCenter);
        // Rules go only between names: three pages give two rules and none after the last name.
        if (i + 1 < pages.size())
            layout->addWidget(new StepRule(this), 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    m_counter = new RoleLabel(QString(), Typography::font(Typography::Style::caption2), Palette::Role::muted, this);
    m_counter->setObjectName(QStringLiteral("counter"));
    layout->addWidget(m_counter, 0, Qt::AlignVCenter);
    setPage(0);
}

void OnboardingHeader::setPage(int page)
{
    for (int i = 0; i < int(m_steps.size()); ++i) {
        // A page outside the step range matches no label, so every step shows as muted while the
        // counter still prints page + 1.
        const bool current = i == page;
        QFont font = Typography::font(Typography::Style::caption);
        font.setWeight(current ? QFont::DemiBold : QFont::Normal);
        m_steps[size_t(i)]->setFont(font);
        m_steps[size_t(i)]->setRole(current ? Palette::Role::ink : Palette::Role::muted);
    }
    m_counter->setText(OnboardingRules::counterText(page));
}
