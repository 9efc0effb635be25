// Property lists, binary and XML: the preferences file and the Safari and
// Orion bookmark files. What reads also writes and reads back.

#include "FuzzInput.h"
#include "platform/PropertyList.h"

using corvane::platform::PropertyList;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = corvane::fuzz::bytesOf(data, size);
    const std::optional<QVariant> value = PropertyList::parse(bytes);
    if (!value)
        return 0;
    PropertyList::parseDictionary(bytes);
    if (const std::optional<QByteArray> binary = PropertyList::toBinary(*value))
        corvane::fuzz::expect(PropertyList::parse(*binary).has_value());
    if (const std::optional<QByteArray> xml = PropertyList::toXml(*value))
        corvane::fuzz::expect(PropertyList::parse(*xml).has_value());
    return 0;
}
