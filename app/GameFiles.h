// The files the game keeps in its writable path. Names that servers or lists
// give are never allowed to reach them, and the temporary files that a killed
// write leaves beside them are removed at the next start.
#pragma once

#include <string>
#include <vector>

namespace GameFiles {

// Save file, settings, device id, download list, game-service token.
const std::vector<std::string>& names();
// `name` is one of names() or a temporary of one ("<name>.tmpXXXXXX").
bool isGameFile(const std::string& name);
// Deletes the temporaries of names() in the writable path; returns how many.
int removeStaleTemporaries();

} // namespace GameFiles
