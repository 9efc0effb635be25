#pragma once

#include "platform/OutputSink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

/// Helpers the fuzz targets share: turning libFuzzer's bytes into the texts a
/// reader takes, and a scratch folder for readers that take a file.
namespace corvane::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

/// The input as `count` texts: the bytes split at their first `count - 1` NUL
/// bytes (missing parts are empty), each read as UTF-8.
inline QList<QString> textParts(const uint8_t* data, size_t size, int count) {
    QList<QString> parts;
    QByteArray rest = bytesOf(data, size);
    for (int i = 0; i + 1 < count; ++i) {
        const qsizetype nul = rest.indexOf('\0');
        parts.append(QString::fromUtf8(nul < 0 ? rest : rest.left(nul)));
        rest = nul < 0 ? QByteArray() : rest.mid(nul + 1);
    }
    parts.append(QString::fromUtf8(rest));
    return parts;
}

/// One application object for the whole run (some Qt types need one).
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "corvane-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}

/// A private folder for the run, removed at exit.
inline const QTemporaryDir& scratchFolder() {
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    return folder;
}

/// Replaces the file `name` of the scratch folder with `bytes`; its path.
inline QString scratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = scratchFolder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

/// An output sink that drops every line: the targets check outcomes, not words.
class DiscardedOutput final : public platform::OutputSink {
public:
    void printLine(const QString&) override {}
    void printErrorLine(const QString&) override {}
};

/// Writes `bytes` as `fileName` in the subfolder `folderName` of the scratch
/// folder, emptied first (files a store moved aside would pile up otherwise);
/// the file's path.
inline QString freshStoreFile(const QString& folderName, const QString& fileName,
                              const QByteArray& bytes) {
    const QDir folder(scratchFolder().filePath(folderName));
    if (!folder.mkpath(QStringLiteral(".")))
        std::abort();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    return scratchFile(folderName + u'/' + fileName, bytes);
}

/// Whether two property-list values are the same tree: same types, same
/// values, NaN equal to NaN (QVariant's own comparison calls NaN unequal to
/// itself and 5 equal to 5.0).
inline bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i]))
                return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (!sameValue(it.value(), y.value(it.key())))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

/// Stops the run when an expectation of the reader does not hold: libFuzzer
/// reports it as a crash with the input that caused it.
inline void expect(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace corvane::fuzz
