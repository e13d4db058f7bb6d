#pragma once

#include <iosfwd>
#include <string>

// pocketpool-sim replay FILE: strikes a saved match again headless and says
// per shot whether the table ended exactly as recorded. Exit status: 0 every
// shot identical, 1 the record was refused, 3 some shot differs.
int runSimReplay(const std::string& path, std::ostream& out, std::ostream& err);
