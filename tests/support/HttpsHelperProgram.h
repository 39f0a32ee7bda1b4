#pragma once

#include "platform/https/ProcessHttpsClient.h"

// The built helper that makes HTTPS requests, as the program runs it.
inline platform::ProcessHttpsClient::Helper nuvelHttpsHelper()
{
    return {QStringLiteral(NUVEL_HTTPS_HELPER), {}};
}
