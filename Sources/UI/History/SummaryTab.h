#pragma once

#include "Model/SessionRecord.h"
#include "UI/History/LocalModelProbe.h"

#include <QWidget>

#include <optional>

class CapsuleButton;
class Spinner;
class RoleLabel;
class QLabel;

// The summary tab of a conversation: a heading, what a summary will hold, a
// card that says whether a local model is there to write it (asked when the tab
// is built and on "重新检测"), and a note on privacy. It generates nothing and
// sends no prompt.
class SummaryTab : public QWidget {
    Q_OBJECT

public:
    // Without a probe, the card stays at "not enabled".
    SummaryTab(const SessionRecord &record, LocalModelProbe *probe, QWidget *parent = nullptr);
    ~SummaryTab() override;

    // The last answer; nothing while the first check runs.
    std::optional<LocalModelAvailability> availability() const { return m_availability; }
    bool checking() const { return m_checking; }
    // Asks again ("重新检测").
    void recheck();

signals:
    void availabilityChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showAvailability();

    SessionRecord m_record;
    LocalModelProbe *m_probe = nullptr;
    std::optional<LocalModelAvailability> m_availability;
    bool m_checking = false;
    int m_generation = 0;

    QWidget *m_card = nullptr;
    QLabel *m_icon = nullptr;
    RoleLabel *m_headline = nullptr;
    RoleLabel *m_explanation = nullptr;
    Spinner *m_spinner = nullptr;
    CapsuleButton *m_recheck = nullptr;
};
