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
// A folder, through links: where a folder is only listed or read.
bool IsFolder(const std::string& path);
// A folder under the name itself, not a link to one: the check before
// something is written into it or removed from it.
bool IsFolderItself(const std::string& path);

}  // namespace platform
