#include "App/SessionController.h"

#include "App/StorageNotices.h"

// What the user is told of the data folder itself, beside the failures of single saves.

void SessionController::watchStorage()
{
    if (const std::optional<QString> problem = StorageNotices::unusableFolder(*m_history))
        setAlert(AppAlert{*problem, std::nullopt});
    const auto tellUnreadable = [this] {
        const std::optional<QString> notice = StorageNotices::unreadableFiles(*m_history, *m_services.settings);
        // A banner already up (the folder, a failed save) says more; this waits for the next launch.
        if (!notice || m_alert)
            return;
        setAlert(AppAlert{*notice, std::nullopt});
        StorageNotices::told(*m_history, *m_services.settings);
    };
    if (m_history->isLoaded())
        tellUnreadable();
    else
        connect(m_history.get(), &HistoryStore::loaded, this, tellUnreadable);
    connect(m_history.get(), &HistoryStore::tooLargeToSave, this, [this](const QUuid &id) {
        if (m_toldTooLarge.contains(id))
            return;
        m_toldTooLarge.insert(id);
        setAlert(AppAlert{StorageNotices::tooLargeToSave(), std::nullopt});
    });
}
