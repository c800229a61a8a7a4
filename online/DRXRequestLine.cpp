/*
 * Assembles the request line from a counter, three configuration codes, the method name and
 * prebuilt parameters, then appends the encoded line to the servlet URI.
 */
#include "online/DRXRequestLine.h"

#include "framework/StringUtils.h"
#include "game/DRXDecoder.h"
#include "online/DRXParams.h"
#include "online/DRXRequest.h"

String DRXRequestLine::Build(int32_t counter, const String& applicationCode,
                             const String& hardwareId, const String& classCode, int32_t request,
                             const String& params) {
    String line(static_cast<int>(counter));
    // Only the three codes are cleaned here. The method name comes from the fixed table, and
    // params is appended as given, so params must already have been built by DRXParams.
    for (const String* field : {&applicationCode, &hardwareId, &classCode}) {
        DRX::AddPrimitiveDelimiter(line);
        line += DRXParams::CleanField(*field);
    }
    DRX::AddPrimitiveDelimiter(line);
    line += DRXRequest::GetMethodNameFromRequest(request);
    DRX::AddPrimitiveDelimiter(line);
    line += params;
    return line;
}

String DRXRequestLine::MakeURI(const String& servletURI, const String& line) {
    // The true argument selects the strict encoding, so every "|" in the line, separators
    // included, reaches the URI encoded.
    return servletURI + StringUtils::EncodeURL(line, true);
}
