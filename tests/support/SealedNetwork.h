#pragma once

// Where every test sends requests for hosts other than this machine: a proxy address on
// loopback where nothing listens (the discard port), so they fail at once.
inline constexpr const char *sealedProxy = "http://127.0.0.1:9";
