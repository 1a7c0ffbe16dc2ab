// Path helpers of the player: where a moved playlist's documents now lie, and
// the folder part of a path. Stored paths may come from Windows ("D:\Shows\a.pmdli")
// or from here ("/home/u/a.pmdli"): both separators count as separators.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace player::app {

// The folder of `to` relative to the folder of `from` ("./intro/", "../docs/"),
// always ending with '/'. The folders are compared without regard to ASCII case
// and with either separator, but the result keeps the case of `to`, since file
// systems here tell case apart. Nothing when `to` has no folder or the two
// share no leading folder.
std::optional<std::u16string> RelativeFolderPath(std::u16string_view from, std::u16string_view to);

// The path up to and including its last separator; empty when it has none.
std::u16string FolderOfPath(std::u16string_view path);
// The text after the last separator (the whole path when it has none).
std::u16string FileNameOfPath(std::u16string_view path);

}  // namespace player::app
