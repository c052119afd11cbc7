/*
 * Builds the first onboarding page as one centred column: the mascot, the name, a tagline, a
 * fixed-width description, a row of three fact chips, and a line about the next steps. A final
 * stretch pushes everything to the top. The page keeps no state and does nothing after
 * construction.
 */
#include "UI/Onboarding/WelcomePage.h"

#include "UI/Main/MascotView.h"
#include "UI/Onboarding/FactChip.h"
#include "UI/Onboarding/OnboardingText.h"
#include "UI/Theme/Typography.h"
#include "UI/Widgets/RoleLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using Typography::Style;

WelcomePage::WelcomePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 18, 0, 0);
    layout->setSpacing(18);
    // The mascot is shown in the idle session state.
    auto *mascot = new MascotView(SessionState::idle, -90.0f, false, 120, this);
    mascot->setObjectName(QStringLiteral("mascot"));
    // A fixed size stops the layout from stretching or shrinking the mascot.
    mascot->setFixedSize(120, 120);
    layout->addWidget(mascot, 0, Qt::AlignHCenter);

    auto *name =
        new RoleLabel(QStringLiteral("闻澜"), Typography::font(30, Typography::Design::rounded, QFont::DemiBold),
                      Palette::Role::ink, this);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(new RoleLabel(QStringLiteral("英文说完，中文就出现。"), Typography::font(Style::title3),
                                    Palette::Role::ink, this),
                      0, Qt::AlignHCenter);
    auto *about = RoleLabel::wrapped(
        QStringLiteral("会议、网课、视频里的英文，实时变成中英双语字幕。识别和翻译全部在这台电脑上完成，"
                       "声音和文字不上传任何地方。说过的每一句都会留下来，随时回看、复习。"),
        Typography::font(Style::body), Palette::Role::muted, this);
    about->setObjectName(QStringLiteral("about"));
    about->setAlignment(Qt::AlignHCenter);
    // A fixed width makes the text wrap at the same 440 px used for the height below.
    about->setFixedWidth(440);
    // Centred in the column, the label gets no height for its width from the layout: give it its own.
    about->setMinimumHeight(about->heightForWidth(440));
    layout->addWidget(about, 0, Qt::AlignHCenter);

    auto *facts = new QHBoxLayout;
    facts->setSpacing(18);
    facts->setContentsMargins(0, 6, 0, 0);
    // Stretches on both sides centre the three chips in the row.
    facts->addStretch(1);
    facts->addWidget(new FactChip(QStringLiteral("lock.shield"), QStringLiteral("100% 本地"), this));
    facts->addWidget(new FactChip(QStringLiteral("wifi.slash"), QStringLiteral("不联网"), this));
    facts->addWidget(new FactChip(QStringLiteral("dollarsign.circle"), QStringLiteral("免费"), this));
    facts->addStretch(1);
    layout->addLayout(facts);

    auto *next = new RoleLabel(QStringLiteral("接下来两步：授权 → 确认就绪，大约一分钟。"),
                               Typography::font(Style::caption), Palette::Role::muted, this);
    // The top margin adds 10 px above this line, on top of the column's spacing of 18.
    next->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(next, 0, Qt::AlignHCenter);
    // The trailing stretch takes the spare height, so the column stays at the top of the page.
    layout->addStretch(1);
}
