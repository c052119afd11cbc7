#pragma once

#include "Support/HelperProcess.h"

#include <QProcess>
#include <QTest>

// openbox on an X display (this process's own when `display` is empty), ended by its process id
// when the object goes. It keeps the above and every-workspace hints and gives the focus.
class WindowManager {
public:
    bool start(const QString &display = {}, const QString &home = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        if (!home.isEmpty())
            environment.insert(QStringLiteral("HOME"), home);
        if (!m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, environment))
            return false;
        // Ready once it announces itself on the root window.
        for (int i = 0; i < 100; ++i) {
            QProcess xprop;
            xprop.setProcessEnvironment(environment);
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            if (xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id"))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

private:
    HelperProcess m_process;
};
