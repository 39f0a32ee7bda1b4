#pragma once

#include <QString>
#include <span>

namespace platform {
class PreferenceStore;
}

// A number of minutes picked from a short list (a breath's length, the reminder's interval),
// kept under one key only while it differs from its default.
class StoredMinutes {
public:
    StoredMinutes(QString key, std::span<const int> offered, int defaultMinutes);

    bool isOffered(int minutes) const;
    // Read afresh; the default when absent or not one of the offered values (which stays in
    // the file).
    int stored(const platform::PreferenceStore &store) const;
    // False when it could not be saved (the stored value is then unchanged). The default
    // removes the key.
    bool store(platform::PreferenceStore &store, int minutes) const;

private:
    QString key_;
    std::span<const int> offered_;
    int default_;
};
