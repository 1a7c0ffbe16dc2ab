// Reading the dates of news feeds.
#pragma once

#include <cstdint>

namespace player::runtime {

// A feed date as seconds since 1970: the RFC 822 form of RSS ("Tue, 10 Jun 2003
// 04:00:00 EST") or the ISO 8601 form of Atom ("2024-01-15T10:30:00+02:00").
// The fields are taken as local time before the zone is applied. False (time 0,
// or untouched for a null text) for a text of neither form or a date outside
// 1970-3000.
bool ParseFeedDate(const char16_t* text, int64_t* time);

}  // namespace player::runtime
