// The catalogue of downloadable templates ("templates.dat") that the maker's
// server publishes, and its application to the per-user templates folder.
#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hresult.h"

namespace studio::document::templates {

struct TemplateFolders;

// The marker that one of the catalogue's first three lines must carry.
inline constexpr std::string_view kCatalogueMarker = "{C476BF3C-A85C-4C00-96A4-6F39C301010F}";
inline constexpr size_t kCatalogueMarkerLines = 3;
// The reader's longest line, without its line end.
inline constexpr size_t kCatalogueMaxLine = 4095;
// The most entries one catalogue may bring: the maker's lists a few hundred
// templates; a catalogue beyond this is damaged or hostile, and its further
// entries are passed over.
inline constexpr size_t kCatalogueMaxEntries = 20000;
// Bounds of a group or title name: it becomes a file name with a suffix of up
// to 20 characters, and file names end at 255 bytes.
inline constexpr size_t kMaxTemplateNameBytes = 200;
inline constexpr size_t kMaxTemplateNameChars = 100;

// True when `name` (UTF-8) may become one component of a path: not empty,
// valid UTF-8, at most the bounds above, no "/" or "\", no control character,
// no leading dot (so neither "." nor ".." nor a hidden file), no ".." anywhere.
bool IsSafeTemplateName(std::string_view name);

struct TemplateCatalogEntry {
  char operation = '+';  // '+' add, '-' remove
  std::string group;     // UTF-8, checked with IsSafeTemplateName
  std::string title;     // UTF-8, checked with IsSafeTemplateName
  std::string remoteName;  // the template's name on the server (any text, no control characters)
};

struct TemplateCatalogue {
  bool hasMarker = false;
  std::vector<TemplateCatalogEntry> entries;
  // Lines that looked like entries but were refused (too long, a hostile name,
  // a broken shape), 1-based, for the log. The first line past
  // kCatalogueMaxEntries is the last one listed; reading stops there.
  std::vector<size_t> refusedLines;
};

// Reads the catalogue's bytes. Line ends are "\n" or "\r\n". The file is read
// as UTF-8 when it is valid UTF-8 throughout and as Windows-1252 otherwise.
// Without the marker in its first three lines the catalogue has no entries.
TemplateCatalogue ParseTemplateCatalogue(std::string_view bytes);

// Reads a catalogue file (a link is not followed; at most 4 MB). Fails with
// the file's error; an empty or marker-less file reads as a catalogue without entries.
HRESULT ReadTemplateCatalogue(const std::string& path, TemplateCatalogue& out);

// What applying a catalogue changed, for the chooser's lists.
struct CatalogueChanges {
  std::vector<std::string> changedGroups;  // gained a placeholder that did not exist before
  std::vector<std::string> newGroups;      // group folders that did not exist in either tree
  struct Added {
    std::string group, title;
  };
  std::vector<Added> addedPlaceholders;  // placeholders created (not merely rewritten)
  std::vector<Added> removedTemplates;   // placeholders deleted by '-'
  size_t failedEntries = 0;              // a folder or placeholder that could not be written
  bool stopped = false;                  // a stop was asked for before the last entry
};

// Hears (entries done, entries in all) now and then while a catalogue is
// applied, on the applying thread, and once at the end.
using CatalogueProgress = std::function<void(size_t done, size_t total)>;

// Applies the entries to the per-user tree: an entry whose title exists as a
// local template (in either tree) is passed over; '+' writes the placeholder
// (creating the group folder), '-' deletes the placeholder and then its picture.
// A stop request ends it before the next entry; what was written stays.
CatalogueChanges ApplyTemplateCatalogue(const TemplateCatalogue& catalogue, const TemplateFolders& folders,
                                        const CatalogueProgress& progress = {}, std::stop_token stop = {});

}  // namespace studio::document::templates
