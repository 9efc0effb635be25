#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace corvane {

/// Parses JSON text as `nlohmann::ordered_json::parse` does, except that a
/// number written as a whole number is always read as one.
///
/// The library tells a whole number by `errno` after `strtoull`. A signal
/// handler that changes `errno` between the two (the script engine's collector
/// suspends every thread that ever ran script with such a signal) makes it
/// read "1152" as the float 1152.0, so a record's whole-number member would
/// fail to read now and then, under load. Here the number's own text decides.
///
/// With `allowExceptions` a syntax error throws the library's parse error;
/// without, the result is a discarded value.
nlohmann::ordered_json parseJsonText(std::string_view text, bool allowExceptions = true);

} // namespace corvane
