#include "TemplateChunk.h"

namespace corvane {

QString rawValue(TemplateChunk chunk) {
    switch (chunk) {
    case TemplateChunk::Input:
        return QStringLiteral("{input}");
    case TemplateChunk::Title:
        return QStringLiteral("{title}");
    case TemplateChunk::URL:
        return QStringLiteral("{url}");
    case TemplateChunk::URLScheme:
        return QStringLiteral("{url_scheme}");
    case TemplateChunk::URLHost:
        return QStringLiteral("{url_host}");
    case TemplateChunk::URLPath:
        return QStringLiteral("{url_path}");
    case TemplateChunk::URLPort:
        return QStringLiteral("{url_port}");
    case TemplateChunk::URLFragment:
        return QStringLiteral("{url_fragment}");
    case TemplateChunk::URLQueryString:
        return QStringLiteral("{url_query_string}");
    }
    return {};
}

QString bareName(TemplateChunk chunk) {
    const QString raw = rawValue(chunk);
    return raw.mid(1, raw.size() - 2);
}

template <> std::optional<TemplateChunk> fromRawValue<TemplateChunk>(const QString& text) {
    return caseWithRawValue(allTemplateChunks, text);
}

} // namespace corvane
