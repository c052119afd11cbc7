#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <array>

class DesktopLinks;
class RoleLabel;
class PermissionCenter;
class PermissionRow;

// The onboarding's second page: the microphone, speech recognition and the computer's audio as
// the permission centre reads them on this computer, each with the action its status calls for.
// A row's "授权" starts no second request while its first still runs.
class PermissionPage : public QWidget {
    Q_OBJECT

public:
    enum Row { microphone, speech, computerAudio };

    PermissionPage(PermissionCenter &centre, DesktopLinks &desktop, QWidget *parent = nullptr);

    PermissionRow *row(Row row) const { return m_rows[row]; }
    RoleLabel *hint() const { return m_hint; }
    // Says which program is missing once the sound settings could not be opened for a row, until
    // that row is ready.
    RoleLabel *settingsMissing() const { return m_settingsMissing; }
    // Whether a request of the row runs now.
    bool requesting(Row row) const;

private:
    void update();
    void request(Row row);
    QCoro::Task<> runRequest(Row row);
    void openSettings(Row row);
    void showSettingsMissing(Row row);

    PermissionCenter &m_centre;
    DesktopLinks &m_desktop;
    std::array<PermissionRow *, 3> m_rows{};
    std::array<bool, 2> m_running{}; // the microphone's and speech's requests
    std::array<bool, 3> m_settingsMissingFor{};
    RoleLabel *m_hint;
    RoleLabel *m_settingsMissing;
};
