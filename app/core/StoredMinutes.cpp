#include "app/core/StoredMinutes.h"

#include "platform/PreferenceStore.h"

#include <algorithm>
#include <utility>

StoredMinutes::StoredMinutes(QString key, std::span<const int> offered, int defaultMinutes)
    : key_(std::move(key))
    , offered_(offered)
    , default_(defaultMinutes)
{
}

bool StoredMinutes::isOffered(int minutes) const
{
    return std::ranges::find(offered_, minutes) != offered_.end();
}

int StoredMinutes::stored(const platform::PreferenceStore &store) const
{
    const auto minutes = store.intValue(key_);
    if (!minutes)
        return default_;
    // Compared as stored, so a huge number cannot wrap onto an offered one.
    const auto at =
        std::ranges::find_if(offered_, [&](int offered) { return offered == *minutes; });
    return at != offered_.end() ? *at : default_;
}

bool StoredMinutes::store(platform::PreferenceStore &store, int minutes) const
{
    if (minutes == default_)
        return store.remove(key_);
    return store.setInt(key_, minutes);
}
