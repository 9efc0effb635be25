/*
 * Reads the Qt resource ":/resources/<name>.<type>" and decodes it as strict UTF-8. It returns
 * none for an empty name, a file that cannot be opened or read, or bytes that are not valid UTF-8.
 */
#include "BundledText.h"

#include <QFile>
#include <QStringDecoder>

namespace corvane {

std::optional<QString> loadBundledText(const QString& name, const QString& type) {
    if (name.isEmpty())
        return std::nullopt;
    QFile file(QStringLiteral(":/resources/%1.%2").arg(name, type));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace corvane
