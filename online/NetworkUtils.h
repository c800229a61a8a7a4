#pragma once

#include <cstdint>

#include "framework/String.h"

class VnXMLNode;

// Small helpers of the social-network client.
namespace NetworkUtils {

enum Presence : int32_t { kPresenceUnknown = 0, kPresenceAway = 1, kPresenceActive = 2 };

// The presence of a reply's "user" element: 0 without an "online_presence" text, 2 for
// exactly "active", 1 for any other text.
int32_t ExtractOnlinePresence(const VnXMLNode& user);
// One unit per UTF-8 byte of the text, each UTF-16 unit encoded on its own (1 to 3 bytes).
String EncodeToUTF8(const String& text);
// The ids of a ","-joined list that are made of decimal digits only, joined by "," again;
// empty and other pieces are dropped.
String DigitsOnlyIdList(const String& ids);
// The text when it is all decimal digits (at least one), else empty.
String DigitsOnly(const String& id);
// The first child element of `node` with that name, or null.
VnXMLNode* FindChild(const VnXMLNode* node, const char16_t* name);
// The text of the first child node of `node` (empty when there is none), with its
// character references decoded unless it is a CDATA section (see DecodeCharacterReferences).
String FirstChildText(const VnXMLNode* node);
// The text with XML's five named references (&amp; &lt; &gt; &quot; &apos;) and numeric ones
// (&#N; and &#xN;) replaced by the characters they stand for, in one pass (so "&amp;lt;"
// gives "&lt;"). A reference that is unknown, unterminated, or names no character XML
// allows (0, a surrogate, U+FFFE/U+FFFF, above U+10FFFF, however many digits) is kept as it
// stands. Characters above U+FFFF become a surrogate pair.
String DecodeCharacterReferences(const char16_t* text);
// Runs a command through the game's command handler (nothing while none exists).
void ExecuteCommand(int32_t command);
// Hands a result to the social-network manager's router (nothing while none exists).
void ReportToSocialManager(int32_t command);

} // namespace NetworkUtils
