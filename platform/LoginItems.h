#pragma once

namespace platform {

// Whether Nuvel opens by itself when the user logs in.
class LoginItems {
public:
    enum class Status { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

    virtual ~LoginItems() = default;
    // Each returns false when the change could not be made.
    virtual bool registerApp() = 0;
    virtual bool unregisterApp() = 0;
    virtual Status status() const = 0;
};

} // namespace platform
