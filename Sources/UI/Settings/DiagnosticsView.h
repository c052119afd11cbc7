#pragma once

#include "UI/Settings/InfoSheet.h"

class CopyableLabel;
class LevelMeter;
class QLabel;
class SessionController;

// The "运行状况" sheet (560 × 460): the live input level with its meter, and a snapshot of the
// controller's diagnostics report, taken when the sheet is shown and again on "刷新", that can
// be exported ("导出报告…") or selected and copied.
class DiagnosticsView : public InfoSheet {
    Q_OBJECT

public:
    DiagnosticsView(SessionController &controller, QWidget *parent);

    // The level row's text: the dBFS value rounded to a whole number, "-90 dB".
    static QString levelText(float levelDB);

    QString report() const { return m_report; }
    LevelMeter *meter() const { return m_meter; }
    QLabel *levelLabel() const { return m_level; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void levelChanged();

    SessionController &m_controller;
    QString m_report;
    bool m_taken = false;
    LevelMeter *m_meter;
    QLabel *m_level;
    CopyableLabel *m_reportLabel;
};
