#pragma once

#include "UI/History/LocalModelProbe.h"

class Settings;

// The translation settings' local server: configured or not, and whether it
// answers its model list within two seconds.
class ServerModelProbe final : public LocalModelProbe {
public:
    explicit ServerModelProbe(const Settings &settings) : m_settings(settings) {}

    QCoro::Task<LocalModelAvailability> check() override;

    static constexpr double probeLimit = 2.0;

private:
    const Settings &m_settings;
};
