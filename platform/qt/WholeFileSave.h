#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces the file at `path` with `contents`, whole or not at all: a private temporary
// file in the same folder is written, flushed and synced with every step checked, then
// renamed over the old one, and the folder is synced. A short write, a full disk or any
// other error leaves the old file byte for byte as it was and no temporary file behind;
// then the answer is false. The folder must exist. A symbolic link is followed, so the
// file it points to is replaced. The new file keeps the old one's permissions (a new
// one gets those the umask allows).
bool saveWholeFile(const QString &path, const QByteArray &contents);

} // namespace platform
