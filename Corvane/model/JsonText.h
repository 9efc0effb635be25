#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace corvane {

/// Parses JSON text as `nlohmann::ordered_json::parse` does, except that a
/// number written as a whole number is always read as one, and in time that
/// grows with the text alone, however many members an object has.
///
/// The library tells a whole number by `errno` after `strtoull`. A signal
/// handler that changes `errno` between the two (the script engine's collector
/// suspends every thread that ever ran script with such a signal) makes it
/// read "1152" as the float 1152.0, so a record's whole-number member would
/// fail to read now and then, under load. Here the number's own text decides.
///
/// The tree is the library's own, member order and repeated names included
/// (a repeated name keeps its first place and takes its last value); only the
/// library's search through an object's earlier members for each new one is
/// replaced by an index.
///
/// With `allowExceptions` a syntax error throws the library's parse error;
/// without, the result is a discarded value.
nlohmann::ordered_json parseJsonText(std::string_view text, bool allowExceptions = true);

/// How far `readJsonText` goes.
struct JsonTextBounds {
    /// The most arrays and objects a value may stand in, counting itself: the
    /// top-level array is at 1, an object in it at 2. The bracket that would
    /// open a value deeper than this ends the parse before anything inside it
    /// is built.
    std::size_t deepestNesting = std::numeric_limits<std::size_t>::max();
    /// Asked every few thousand values, when given; once it answers true the
    /// parse ends.
    std::function<bool()> stopRequested;
};

/// What `readJsonText` made of a text.
struct JsonTextRead {
    enum class Outcome {
        Read,    ///< `value` is the text's value
        Invalid, ///< the text is no JSON: `problem` is the library's message
        TooDeep, ///< nested past the bound: `line` (from 1) holds the bracket
        Stopped, ///< `stopRequested` answered true
    };
    Outcome outcome = Outcome::Read;
    nlohmann::ordered_json value;
    std::string problem;
    std::size_t line = 0;
};

/// Parses `text` as `parseJsonText` does, within `bounds`; a syntax error is
/// an outcome, never thrown.
JsonTextRead readJsonText(std::string_view text, const JsonTextBounds& bounds);

} // namespace corvane
