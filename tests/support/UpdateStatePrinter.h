#pragma once

#include "app/update/UpdateCenter.h"

#include <ostream>

// Lets GoogleTest show update states by name in its failure messages.
inline void PrintTo(const UpdateState &state, std::ostream *out)
{
    *out << toString(state).toStdString();
}
