// Cross-checks of an expanded description: everything a member or grant names exists, no
// identifier is both a permission and a set, and no set contains itself.
#pragma once

#include "description.h"

namespace permgen {

// Throws DescriptionError on the first fault found.
void validate(const Description& description);

}  // namespace permgen
