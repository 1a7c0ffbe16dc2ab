// Whether a name is there, one function per meaning. Paths are UTF-8.
#pragma once

#include <string>

namespace platform {

// A regular file to read: true when `path` names one, through links.
bool IsRegularFile(const std::string& path);
// Any entry under the name itself, links not followed (a dangling link counts):
// the check before a name is replaced or removed, where a link must not pass
// for nothing.
bool EntryExists(const std::string& path);

}  // namespace platform
