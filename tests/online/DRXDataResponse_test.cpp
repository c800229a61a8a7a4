// Game-server replies: the kind of a reply told by its first body field, the header
// fields of a reply, and the method names of the request kinds.
#include "online/DRXDataResponse.h"

#include <gtest/gtest.h>

#include <string>

#include "online/DRXRequest.h"

namespace {

std::u16string U(const String& s) {
    return std::u16string(s.GetData());
}

std::string Ascii(const char16_t* text) {
    const std::u16string units(text);
    return std::string(units.begin(), units.end());
}

TEST(DRXDataResponse, KindIsTheFirstBodyField) {
    struct Case {
        const char16_t* reply;
        bool isVoid;
        bool isError;
        bool isErrorExternal;
    } const cases[] = {
        {u"12|VOID|deleteMsg", true, false, false},
        {u"5|ERROR", false, true, false},
        {u"5|ERROR|anything at all", false, true, false},
        {u"3|ERROR_EXT|7|Name taken", false, true, true},
        // Values that merely contain the words do not change the kind.
        {u"9|STRING|ERROR_EXT is my name|INTEGER|5", false, false, false},
        {u"9|ARRAY|STRING|2|ERROR~10~1|VOID~9~2", false, false, false},
        {u"9|STRING|VOID", false, false, false},
        {u"9|BOOLEAN|true|STRING|ERROR", false, false, false},
        // Without any delimiter (an error page of another server) it is none of them.
        {u"<html>ERROR 502 VOID</html>", false, false, false},
        {u"7|", false, false, false},
        {u"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Ascii(c.reply));
        const DRXDataResponse response{String(c.reply)};
        EXPECT_EQ(response.IsVoid(), c.isVoid);
        EXPECT_EQ(response.IsError(), c.isError);
        EXPECT_EQ(response.IsErrorExternal(), c.isErrorExternal);
    }
}

TEST(DRXDataResponse, HeaderFields) {
    struct Case {
        const char16_t* reply;
        int32_t msgId;
        const char16_t* params;
        const char16_t* methodName;
        int32_t errorId;
        const char16_t* errorMsg;
    } const cases[] = {
        // The integer reading weighs capitals too: "deleteMsg" reads as 22 x 100.
        {u"12|VOID|deleteMsg", 12, u"|VOID|deleteMsg", u"deleteMsg", 2200, u"deleteMsg"},
        {u"3|ERROR_EXT|7|Name taken", 3, u"|ERROR_EXT|7|Name taken", u"7|Name taken", 7,
         u"Name taken"},
        // Without the message the id still reads to the end.
        {u"3|ERROR_EXT|7", 3, u"|ERROR_EXT|7", u"7", 7, u"7"},
        {u"-4|STRING|x", -4, u"|STRING|x", u"x", 0, u"x"},
        // A missing delimiter: read from the start (or to the end), never a failure.
        {u"42", 42, u"", u"42", 42, u"42"},
        {u"", 0, u"", u"", 0, u""},
        {u"8|", 8, u"|", u"8|", 8, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Ascii(c.reply));
        const DRXDataResponse response{String(c.reply)};
        EXPECT_EQ(response.GetMsgId(), c.msgId);
        EXPECT_EQ(U(response.GetParams()), c.params);
        EXPECT_EQ(U(response.GetMethodName()), c.methodName);
        EXPECT_EQ(response.GetErrorId(), c.errorId);
        EXPECT_EQ(U(response.GetErrorMsg()), c.errorMsg);
    }
}

TEST(DRXRequest, MethodNames) {
    struct Case {
        int32_t request;
        const char16_t* name;
    } const cases[] = {
        {0, u"loginFacebook"},
        {1, u"registerFacebook"},
        {2, u"lookupFriends"},
        {3, u"postOpenScoreSocial"},
        {4, u"validateName"},
        {5, u"createPartySocial"},
        {6, u"selectInstrument"},
        {7, u"postPartyScore"},
        {8, u"invalid"},
        {9, u"invalid"},
        {10, u"getMessagesSocial"},
        {11, u"deleteMsg"},
        {12, u"deleteAllMsg"},
        {13, u"inviteReply"},
        {14, u"postSongScore"},
        {15, u"getSocialSongRanking"},
        {16, u"getFriendsSocialSongRanking"},
        {17, u"getSocialFansRanking"},
        {18, u"getFriendsSocialFansRanking"},
        {19, u"filterNames"},
        {20, u"markReadMessagesSocial"},
        {21, u"mtxUpdate"},
        {22, u"mtxUpdate2"},
        {23, u"invalid"},
        {24, u"invalid"},
        {-1, u"invalid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U(DRXRequest::GetMethodNameFromRequest(c.request)), c.name) << c.request;
    }
}

} // namespace
