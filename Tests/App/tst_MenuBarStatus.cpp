/*
 * Checks, row by row, the menu bar symbol name and the status line that MenuBarStatus derives from
 * a session state and a standby flag. Every row passes the same source text and a count of 12, so
 * the rows differ only in how each state shows them.
 */
#include "App/MenuBarStatus.h"

#include <QtTest>

class TestMenuBarStatus : public QObject {
    Q_OBJECT

private slots:
    void iconAndStatusLine_data()
    {
        QTest::addColumn<SessionState>("state");
        QTest::addColumn<bool>("standby");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("line");
        // 12 finished lines and the status text "正在听电脑的声音" in every row.
        QTest::newRow("idle") << SessionState::idle << false << "waveform"
                              << "空闲 · Super+Alt+L 开始";
        QTest::newRow("preparing") << SessionState::preparing << false << "hourglass.circle"
                                   << "准备中…";
        QTest::newRow("listening") << SessionState::listening << false << "waveform.circle.fill"
                                   << "正在听电脑的声音 · 12 句";
        // Standby while listening keeps the count but switches to the unfilled symbol and a
        // standby line.
        QTest::newRow("standby") << SessionState::listening << true << "waveform.circle"
                                 << "低功耗待命 · 已记 12 句";
        QTest::newRow("paused") << SessionState::paused << false << "pause.circle.fill"
                                << "已暂停 · Super+Alt+L 继续";
        // Standby only counts while listening.
        QTest::newRow("paused, standby") << SessionState::paused << true << "pause.circle.fill"
                                         << "已暂停 · Super+Alt+L 继续";
    }
    void iconAndStatusLine()
    {
        QFETCH(SessionState, state);
        QFETCH(bool, standby);
        QFETCH(QString, symbol);
        QFETCH(QString, line);
        // Only the listening line without standby shows the source text; idle and paused point to
        // the shortcut instead.
        QCOMPARE(MenuBarStatus::symbol(state, standby), symbol);
        QCOMPARE(MenuBarStatus::statusLine(state, standby, QStringLiteral("正在听电脑的声音"), 12), line);
    }
};

QTEST_GUILESS_MAIN(TestMenuBarStatus)
#include "tst_MenuBarStatus.moc"
