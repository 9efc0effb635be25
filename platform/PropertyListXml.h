#pragma once

#include "PropertyList.h"

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace corvane::platform {

/// The XML form of property lists, read and written in one pass over the text,
/// so a file of a million keys costs time in proportion to its size (libplist's
/// own XML reader looks up every dictionary key among the keys read before it,
/// and its dictionary builder does the same on writing). `PropertyList` is the
/// interface; these are its XML halves.
///
/// The reader is our own rather than Qt's QXmlStreamReader or expat: both
/// refuse the control characters libplist and Apple's writer put into these
/// files as they are, and the references to them earlier versions of this
/// writer gave, and a file one reader refuses would reset the preferences.
namespace propertyListXml {

/// The value of an XML property list: a `plist` element holding one value (an
/// empty one holds an empty dictionary) or a bare value element, with the
/// prolog, doctype, comments and processing instructions around it skipped.
/// The bytes are UTF-8 unless a byte-order mark (UTF-8, UTF-16) or the XML
/// declaration names another encoding. Besides XML itself it takes what
/// common writers of property lists give: control characters raw and as
/// references, hex integers, reals beyond a double's range (rounded to the
/// infinity or zero), base64 with missing or extra padding, years of fewer
/// than four digits. None for anything else: an unknown element or encoding,
/// a dictionary value without its key, text that is no number, date or
/// base64 where one is expected, an unknown entity, a reference to U+0000 or
/// a surrogate, an integer beyond 64 bits, nesting deeper than
/// `PropertyList::maxDepth`, more than `valueLimit` values (keys included),
/// or a key or string holding U+0000.
std::optional<QVariant> read(const QByteArray& bytes, qint64 valueLimit);

/// The entries of a document whose root is a dictionary, each top-level entry
/// read as `read` reads it and, when it does not read, skipped to its end and
/// listed (see `PropertyList::parseDictionaryEntries`). None for a document
/// `read` refuses for any other reason than the contents of an entry.
std::optional<PropertyList::DictionaryEntries> readDictionaryEntries(const QByteArray& bytes,
                                                                     qint64 valueLimit);

/// The XML form of `value`, which must be in normal form
/// (`PropertyList::normalized`), with the standard header and doctype; dates
/// are written with the whole second they fall in, a carriage return as
/// "&#13;", and nothing XML 1.0 refuses. `*valueCount` receives the
/// number of values written, keys included.
QByteArray write(const QVariant& value, qint64* valueCount);

} // namespace propertyListXml

} // namespace corvane::platform
