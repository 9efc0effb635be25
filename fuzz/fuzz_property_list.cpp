// Property lists, binary and XML: the preferences file and the Safari and
// Orion bookmark files. What reads also writes, and what is written reads back
// whole; a written XML form (whole seconds for dates) is written again alike
// and holds only what XML 1.0 allows.

#include "FuzzInput.h"
#include "platform/PropertyList.h"

using corvane::platform::PropertyList;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = corvane::fuzz::bytesOf(data, size);
    const std::optional<QVariant> value = PropertyList::parse(bytes);
    if (!value)
        return 0;
    PropertyList::parseDictionary(bytes);
    if (const std::optional<QByteArray> binary = PropertyList::toBinary(*value)) {
        const std::optional<QVariant> back = PropertyList::parse(*binary);
        corvane::fuzz::expect(back && corvane::fuzz::sameValue(*back, *value));
    }
    if (const std::optional<QByteArray> xml = PropertyList::toXml(*value)) {
        // Only characters XML 1.0 allows: no control character but tab and
        // line feed (a carriage return goes as a reference), no U+FFFE/U+FFFF.
        for (const char c : *xml)
            corvane::fuzz::expect(uchar(c) >= 0x20 || c == '\t' || c == '\n');
        corvane::fuzz::expect(!xml->contains("\xEF\xBF\xBE") && !xml->contains("\xEF\xBF\xBF"));
        const std::optional<QVariant> back = PropertyList::parse(*xml);
        corvane::fuzz::expect(back.has_value());
        const std::optional<QByteArray> again = PropertyList::toXml(*back);
        corvane::fuzz::expect(again && *again == *xml);
    }
    return 0;
}
