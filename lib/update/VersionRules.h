#pragma once

#include "update/UpdateClient.h"

#include <picojson.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vela::ui::update
{

/** The comparable number of a version "YYYY.MM.B" (four-digit year, two-digit month, one or
    more build digits): year * 100000000 + month * 1000000 + build. Any other form, or a
    build too large to represent, gives -1. */
std::int64_t parseVersionNumber (const std::string& version);

/** The versions of an update-service answer that are newer than currentVersion, highest
    first. A malformed answer (text after the JSON value included), "success" other than true,
    or an invalid currentVersion gives an empty list. */
std::vector<VersionInfo> decodeResponse (const std::string& body, const std::string& currentVersion);

namespace detail
{

/** One VersionInfo from one JSON value; a non-object gives all fields empty. */
VersionInfo readVersionInfo (const picojson::value& value);

/** The member's text when it is a string, else the empty string. */
std::string stringField (const picojson::object& object, const std::string& key);

} // namespace detail
} // namespace vela::ui::update
