#pragma once

#include "platform/HttpsHelper.h"
#include "platform/ProcessHttpsClient.h"

// The built `nuvel` as the helper that makes HTTPS requests, as the program runs it.
inline platform::ProcessHttpsClient::Helper nuvelHttpsHelper()
{
    return {QStringLiteral(NUVEL_BINARY), {QString::fromLatin1(platform::httpsHelper::argument)}};
}
