// Whether a name is there, one function per meaning. Paths are UTF-8.
#pragma once

#include <string>

namespace platform {

// A regular file to read: true when `path` names one, through links.
bool IsRegularFile(const std::string& path);
// A regular file under the name itself, not a link to one: a file of a
// private folder, where a link someone planted is no file of ours.
bool IsRegularFileItself(const std::string& path);
// Anything under the name, through links (a dangling link is nothing): where a
// name is only looked for and whatever is found is opened, and reported, by
// the code that goes on. When false, errno says why (ENOENT, EACCES...).
bool Exists(const std::string& path);
// Any entry under the name itself, links not followed (a dangling link counts):
// the check before a name is replaced or removed, where a link must not pass
// for nothing.
bool EntryExists(const std::string& path);
// A folder, through links: where a folder is only listed or read.
bool IsFolder(const std::string& path);
// A folder under the name itself, not a link to one: the check before
// something is written into it or removed from it.
bool IsFolderItself(const std::string& path);

// What stands under `path` (through links) when it is there but is not a
// regular file: "a folder", "a pipe", "a device" or "a socket"; null for a
// regular file or nothing. For the words of a refusal.
const char* NonFileKind(const std::string& path);

// Opens a regular file to read (O_RDONLY | O_CLOEXEC | extraFlags) without
// ever waiting: a pipe, device, socket or folder in its place is refused at
// once, with errno EINVAL (EISDIR for a folder), where opening a pipe would
// wait for a writer for ever. -1 with errno on failure.
int OpenFileToRead(const std::string& path, int extraFlags = 0);

}  // namespace platform
