#include "framework/BlJsonWriter.h"

BlJsonWriter::~BlJsonWriter() = default;

void BlJsonWriter::Write(const BlJsonElement* element, BlString& output) {
    mOutput = &output;
    mDepth = 0;
    output.SetLength(0);
    if (element != nullptr) {
        WriteElement(element);
    }
    mOutput = nullptr;
}

void BlJsonWriter::WriteIndent() {
    static const char16_t kTabs[] = u"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    constexpr int32_t kTabCount = 16;
    for (int32_t left = mDepth; left > 0; left -= kTabCount) {
        mOutput->Append(kTabs, left < kTabCount ? left : kTabCount);
    }
}

void BlJsonWriter::WriteElement(const BlJsonElement* element) {
    if (element == nullptr) {
        // A member set without a value: written as null so that the text stays JSON.
        mOutput->Append(u"null");
        return;
    }
    switch (element->GetType()) {
    case BlJsonElement::kNull:
        mOutput->Append(u"null");
        break;
    case BlJsonElement::kBoolean:
        mOutput->Append(static_cast<const BlJsonBoolean*>(element)->GetValue() ? u"true"
                                                                               : u"false");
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
            mOutput->Append(u"[]");
            break;
        }
        mOutput->Append(u"[\n");
        ++mDepth;
        for (int32_t i = 0; i < size; ++i) {
            WriteIndent();
            WriteElement(array->GetElementAt(i));
            mOutput->Append(i + 1 < size ? u",\n" : u"\n");
        }
        --mDepth;
        WriteIndent();
        mOutput->Append(u']');
        break;
    }
    case BlJsonElement::kObject: {
        const auto* object = static_cast<const BlJsonObject*>(element);
        const int32_t count = object->GetMemberCount();
        if (count == 0) {
            mOutput->Append(u"{}");
            break;
        }
        mOutput->Append(u"{\n");
        ++mDepth;
        for (int32_t i = 0; i < count; ++i) {
            WriteIndent();
            WriteString(object->GetMemberNameAt(i));
            mOutput->Append(u" : ");
            WriteElement(object->GetMemberElementAt(i));
            mOutput->Append(i + 1 < count ? u",\n" : u"\n");
        }
        --mDepth;
        WriteIndent();
        mOutput->Append(u'}');
        break;
    }
    default:
        break;
    }
}

void BlJsonWriter::WriteNumber(double value) {
    // The number text has no digit before a leading point (".5", "-.5"); JSON needs one.
    BlString& text = mNumber;
    text.SetLength(0);
    text.Append(value);
    const int32_t length = text.GetLength();
    if (length > 0 && text.GetCharAt(0) == u'.') {
        mOutput->Append(u'0');
    } else if (length > 1 && text.GetCharAt(0) == u'-' && text.GetCharAt(1) == u'.') {
        mOutput->Append(u"-0");
        mOutput->Append(text.GetUnits() + 1, length - 1);
        return;
    }
    mOutput->Append(text);
}

void BlJsonWriter::WriteString(const BlString& value) {
    mOutput->Append(u'"');
    const int32_t length = value.GetLength();
    const char16_t* units = value.GetUnits();
    BlUtf16Array copy(nullptr, 0);
    if (units == nullptr && length > 0) {
        copy = value.ToUtf16(); // a buffer of another kind: work on a copy of its units
        units = copy.GetData();
    }
    int32_t runStart = 0; // plain units are appended in runs
    for (int32_t i = 0; i < length; ++i) {
        const char16_t* escape = nullptr;
        switch (units[i]) {
        case 8:
            escape = u"\\b";
            break;
        case 9:
            escape = u"\\t";
            break;
        case 10:
            escape = u"\\n";
            break;
        case 12:
            escape = u"\\f";
            break;
        case 13:
            escape = u"\\r";
            break;
        case u'"':
            escape = u"\\\"";
            break;
        case u'\\':
            escape = u"\\\\";
            break;
        default:
            continue;
        }
        mOutput->Append(units + runStart, i - runStart);
        mOutput->Append(escape);
        runStart = i + 1;
    }
    mOutput->Append(units + runStart, length - runStart);
    mOutput->Append(u'"');
}
