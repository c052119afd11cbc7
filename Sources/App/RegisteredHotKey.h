#pragma once

#include "App/GlobalHotKey.h"
#include "App/HotKey.h"

#include <memory>

// Holds the registered hot key for the controller; releasing it unregisters the key.
class RegisteredHotKey final : public GlobalHotKey {
public:
    explicit RegisteredHotKey(std::unique_ptr<HotKey> key) : m_key(std::move(key)) {}

private:
    std::unique_ptr<HotKey> m_key;
};
