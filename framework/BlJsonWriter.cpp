#include "framework/BlJsonWriter.h"

#include <cmath>
#include <cstdint>

BlJsonWriter::~BlJsonWriter() = default;

void BlJsonWriter::Write(const BlJsonElement* element, BlString& output) {
    mOutput = &output;
    mDepth = 0;
    output.SetLength(0);
    mUsed = 0;
    if (element != nullptr) {
        WriteElement(element);
    }
    Flush();
    mOutput = nullptr;
}

void BlJsonWriter::WriteIndent() {
    static const char16_t kTabs[] = u"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    constexpr int32_t kTabCount = 16;
    for (int32_t left = mDepth; left > 0; left -= kTabCount) {
        Put(kTabs, left < kTabCount ? left : kTabCount);
    }
}

void BlJsonWriter::WriteElement(const BlJsonElement* element) {
    if (element == nullptr) {
        // A member set without a value: written as null so that the text stays JSON.
        Put(u"null");
        return;
    }
    switch (element->GetType()) {
    case BlJsonElement::kNull:
        Put(u"null");
        break;
    case BlJsonElement::kBoolean:
        static_cast<const BlJsonBoolean*>(element)->GetValue() ? Put(u"true") : Put(u"false");
        break;
    case BlJsonElement::kNumber:
        WriteNumber(static_cast<const BlJsonNumber*>(element)->GetValue());
        break;
    case BlJsonElement::kString:
        WriteString(static_cast<const BlJsonString*>(element)->GetValue());
        break;
    case BlJsonElement::kArray: {
        const auto* array = static_cast<const BlJsonArray*>(element);
        const int32_t size = array->GetSize();
        if (size == 0) {
            Put(u"[]");
            break;
        }
        Put(u"[\n");
        ++mDepth;
        for (int32_t i = 0; i < size; ++i) {
            WriteIndent();
            WriteElement(array->GetElementAt(i));
            i + 1 < size ? Put(u",\n") : Put(u"\n");
        }
        --mDepth;
        WriteIndent();
        Put(u']');
        break;
    }
    case BlJsonElement::kObject: {
        const auto* object = static_cast<const BlJsonObject*>(element);
        const int32_t count = object->GetMemberCount();
        if (count == 0) {
            Put(u"{}");
            break;
        }
        Put(u"{\n");
        ++mDepth;
        for (int32_t i = 0; i < count; ++i) {
            WriteIndent();
            WriteString(object->MemberAt(i)->GetName());
            Put(u" : ");
            WriteElement(object->GetMemberElementAt(i));
            i + 1 < count ? Put(u",\n") : Put(u"\n");
        }
        --mDepth;
        WriteIndent();
        Put(u'}');
        break;
    }
    default:
        break;
    }
}

void BlJsonWriter::WriteNumber(double value) {
    // A whole number (the usual one) is written as its digits, as the number text gives it
    // ("0" for -0).
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        auto magnitude = static_cast<int64_t>(std::fabs(value));
        char16_t digits[24];
        int32_t first = 24;
        do {
            digits[--first] = static_cast<char16_t>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) {
            digits[--first] = u'-';
        }
        Put(digits + first, 24 - first);
        return;
    }
    // The number text has no digit before a leading point (".5", "-.5"); JSON needs one.
    char text[BlString::kNumberTextSize];
    const int32_t length = BlString::NumberText(value, text);
    int32_t from = 0;
    if (length > 0 && text[0] == '.') {
        Put(u'0');
    } else if (length > 1 && text[0] == '-' && text[1] == '.') {
        Put(u"-0");
        from = 1;
    }
    char16_t units[BlString::kNumberTextSize];
    for (int32_t i = from; i < length; ++i) {
        units[i - from] = static_cast<char16_t>(text[i]);
    }
    Put(units, length - from);
}

namespace {

// Whether a unit is written escaped: backspace, tab, line feed, form feed, carriage return,
// quotation mark and backslash (every other unit is written as it is).
bool IsEscaped(char16_t unit) {
    return unit <= u'\\' && (unit == u'"' || unit == u'\\' || (unit < 14 && (0x3700 >> unit) & 1));
}

// The escape written for a unit of a string, or null for a unit written as it is.
const char16_t* EscapeOf(char16_t unit) {
    switch (unit) {
    case 8:
        return u"\\b";
    case 9:
        return u"\\t";
    case 10:
        return u"\\n";
    case 12:
        return u"\\f";
    case 13:
        return u"\\r";
    case u'"':
        return u"\\\"";
    case u'\\':
        return u"\\\\";
    default:
        return nullptr;
    }
}

} // namespace

void BlJsonWriter::WriteString(const BlString& value) {
    Put(u'"');
    const int32_t length = value.GetLength();
    if (const char16_t* units = value.GetUnits()) {
        int32_t runStart = 0; // plain units are appended in runs
        for (int32_t i = 0; i < length; ++i) {
            if (IsEscaped(units[i])) {
                Put(units + runStart, i - runStart);
                Put(EscapeOf(units[i]));
                runStart = i + 1;
            }
        }
        Put(units + runStart, length - runStart);
    } else {
        // A buffer of another kind: its units one by one.
        for (int32_t i = 0; i < length; ++i) {
            const char16_t unit = value.GetCharAt(i);
            const char16_t* escape = EscapeOf(unit);
            escape != nullptr ? Put(escape) : Put(unit);
        }
    }
    Put(u'"');
}
