/*
 * Maps each placeholder case to its braced text and back through one table that both directions
 * search; the bare name is derived by trimming that text.
 */
#include "TemplateChunk.h"

namespace corvane {

namespace {

constexpr std::array<RawValueCase<TemplateChunk>, 9> kRawValues{{
    {TemplateChunk::Input, "{input}"},
    {TemplateChunk::Title, "{title}"},
    {TemplateChunk::URL, "{url}"},
    {TemplateChunk::URLScheme, "{url_scheme}"},
    {TemplateChunk::URLHost, "{url_host}"},
    {TemplateChunk::URLPath, "{url_path}"},
    {TemplateChunk::URLPort, "{url_port}"},
    {TemplateChunk::URLFragment, "{url_fragment}"},
    {TemplateChunk::URLQueryString, "{url_query_string}"},
}};

} // namespace

QString rawValue(TemplateChunk chunk) {
    return rawValueIn(kRawValues, chunk);
}

QString bareName(TemplateChunk chunk) {
    const QString raw = rawValue(chunk);
    // Each raw value is wrapped in one "{" and one "}", so dropping a unit at each end turns
    // "{url_host}" into "url_host".
    return raw.mid(1, raw.size() - 2);
}

template <> std::optional<TemplateChunk> fromRawValue<TemplateChunk>(const QString& text) {
    return caseIn(kRawValues, text);
}

} // namespace corvane
