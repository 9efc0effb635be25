#include "model/JsonText.h"

#include <charconv>
#include <cstdint>

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

/// The library's own tree builder, with floats that were written as whole
/// numbers turned back into whole numbers from their text.
class WholeNumberTreeBuilder final : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    using Base::Base;

    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        if (text.find_first_of(".eE") == Json::string_t::npos) {
            const char* first = text.data();
            const char* last = first + text.size();
            if (!text.empty() && text.front() == '-') {
                std::int64_t whole = 0;
                const auto [end, error] = std::from_chars(first, last, whole);
                if (error == std::errc() && end == last)
                    return Base::number_integer(whole);
            } else {
                std::uint64_t whole = 0;
                const auto [end, error] = std::from_chars(first, last, whole);
                if (error == std::errc() && end == last)
                    return Base::number_unsigned(whole);
            }
            // Too large for 64 bits: a float, as the library means it to be.
        }
        return Base::number_float(value, text);
    }
};

} // namespace

nlohmann::ordered_json parseJsonText(std::string_view text, bool allowExceptions) {
    Json result;
    WholeNumberTreeBuilder builder(result, allowExceptions);
    if (!Json::sax_parse(text.begin(), text.end(), &builder) || builder.is_errored())
        return Json(Json::value_t::discarded);
    return result;
}

} // namespace corvane
