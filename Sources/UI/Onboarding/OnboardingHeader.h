#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class RoleLabel;

// The onboarding's step header: the step names with short rules between them, the current one
// semibold in `ink`, the others in `muted`, and the counter ("2 / 3") at the right.
class OnboardingHeader : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingHeader(const QStringList &pages, QWidget *parent = nullptr);

    void setPage(int page);
    RoleLabel *step(int index) const { return m_steps.at(size_t(index)); }
    RoleLabel *counter() const { return m_counter; }

private:
    std::vector<RoleLabel *> m_steps;
    RoleLabel *m_counter;
};
