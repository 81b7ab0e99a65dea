#pragma once

// Powers the computer off when a finished job asked for it. Replaceable, so tests
// never switch anything off.
class ShutdownService {
public:
    virtual ~ShutdownService() = default;
    // True when the request was accepted.
    virtual bool powerOff() = 0;
};

// Asks logind over the system bus; logind checks the user's right to do so.
class LogindShutdownService final : public ShutdownService {
public:
    bool powerOff() override;
};
