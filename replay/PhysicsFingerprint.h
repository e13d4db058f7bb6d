#pragma once

#include <string>

// Sixteen hex digits that name how this build's table moves: two reference
// breaks are struck on fresh tables and every resulting position, flag and
// step count is hashed bit for bit. Builds whose physics agree to the last
// bit share it; a change to the solver, its constants or the compiler's
// arithmetic shows as another value. Computed once per process.
namespace PhysicsFingerprint {
const std::string& current();
}
