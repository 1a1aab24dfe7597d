// Writes the expanded description as the C++ tables behind `compiled_catalog()` and
// `compiled_grants()` (src/access/catalog.h).
#pragma once

#include <ostream>

#include "description.h"

namespace permgen {

void emit_tables(const Description& description, std::ostream& out);

}  // namespace permgen
