#pragma once

// A registered global hot key; releasing it unregisters it.
class GlobalHotKey {
public:
    virtual ~GlobalHotKey() = default;
};
