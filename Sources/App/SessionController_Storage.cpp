#include "App/SessionController.h"

#include "App/StorageNotices.h"
#include "Platform/Core/DataRoot.h"

// What the user is told of the data folder itself, beside the failures of single saves.

void SessionController::watchStorage()
{
    if (const std::optional<QString> problem = StorageNotices::unusableFolder(*m_history))
        setAlert(AppAlert{*problem, std::nullopt});
    const auto tellUnreadable = [this] {
        const std::optional<QString> notice = StorageNotices::unreadableFiles(*m_history, *m_services.settings);
        if (!notice)
            return;
        // Told once it has been read and closed; until then it comes again at the next launch.
        tell(AppAlert{*notice, std::nullopt}, [this] { StorageNotices::told(*m_history, *m_services.settings); });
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

void SessionController::noteDataFolderLock(bool locked)
{
    const QString folder = DataRoot::path();
    Settings &settings = *m_services.settings;
    if (const std::optional<QString> notice = StorageNotices::unlockableFolder(folder, locked, settings))
        tell(AppAlert{*notice, std::nullopt},
             [folder, &settings] { StorageNotices::toldUnlockable(folder, settings); });
}
