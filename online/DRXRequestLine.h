#pragma once

#include <cstdint>

#include "framework/String.h"

// The request line of the game server and the URI that carries it:
//   counter "|" application code "|" hardware id "|" class code "|" method name "|" params
// The three codes come from the configuration; a "|" inside one of them is removed so
// that the fields keep their places (the parameters are built safe by DRXParams). The URI
// is the servlet URI followed by the line percent-encoded in the strict mode: the line's
// UTF-8 bytes stay as they are only when they are ASCII letters, digits or ! ' ( ) * - . _
// and are otherwise written "%" and two lower-case hexadecimal digits ("|" is %7c).
class DRXRequestLine {
public:
    static String Build(int32_t counter, const String& applicationCode, const String& hardwareId,
                        const String& classCode, int32_t request, const String& params);
    static String MakeURI(const String& servletURI, const String& line);
};
