#pragma once

#include "model/RawValue.h"

#include <QString>
#include <array>
#include <optional>

namespace corvane {

/// The placeholders of a search command's template. Every case but `Input` is
/// a page placeholder; page placeholders are filled in this order.
enum class TemplateChunk {
    Input,          ///< "{input}": the typed input
    Title,          ///< "{title}": the page title
    URL,            ///< "{url}": the page URL text, unchanged
    URLScheme,      ///< "{url_scheme}"
    URLHost,        ///< "{url_host}"
    URLPath,        ///< "{url_path}": percent-decoded
    URLPort,        ///< "{url_port}": in decimal
    URLFragment,    ///< "{url_fragment}"
    URLQueryString, ///< "{url_query_string}": percent-encoded, as in the URL
};

/// The placeholder text, braces included ("{url_host}").
QString rawValue(TemplateChunk chunk);

/// The raw value without its braces ("url_host").
QString bareName(TemplateChunk chunk);

/// The case whose raw value equals `text` exactly, else none.
template <> std::optional<TemplateChunk> fromRawValue<TemplateChunk>(const QString& text);

/// All nine cases in order.
inline constexpr std::array<TemplateChunk, 9> allTemplateChunks{
    TemplateChunk::Input,     TemplateChunk::Title,       TemplateChunk::URL,
    TemplateChunk::URLScheme, TemplateChunk::URLHost,     TemplateChunk::URLPath,
    TemplateChunk::URLPort,   TemplateChunk::URLFragment, TemplateChunk::URLQueryString};

} // namespace corvane
