/*
 * Keeps one friend's profile picture. LoadProfilePicture starts at most one download and marks the
 * picture wanted, and the embedded listener routes that download's callbacks back here.
 * AnswerReceivedBinary then decodes the JPEG into a shared bitmap and reports 249 to the
 * social-network manager. Every end of a download (bytes, text answer, failure or application
 * error) releases the request, so the next load can start a fresh one. A file-wide counter tracks
 * decoded bitmaps until their last reference goes.
 */
#include "online/FacebookFriendImpl.h"

#include <vector>

#include "game/FacebookManager.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegDecoder.h"
#include "online/HTTPMessage.h"

namespace {

constexpr int32_t kProfilePictureLoaded = 249;

int32_t gLivePictures = 0;

// Only the text's letters are lower-cased, so the prefix must be written in lower case. A shorter
// text stops at its terminating zero, which never equals a prefix character, so the loop never
// reads past the text.
bool StartsWith(const String& text, const char16_t* prefix) {
    const char16_t* t = text.GetData();
    for (; *prefix != 0; ++prefix, ++t) {
        char16_t c = *t;
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + 32);
        }
        if (c != *prefix) {
            return false;
        }
    }
    return true;
}

} // namespace

FacebookFriendImpl::FacebookFriendImpl(const String& appId, const String& name, bool online,
                                       bool gameInstalled, const String& pictureAddress)
    : FacebookFriend(appId, name, online, gameInstalled,
                     IsDownloadableAddress(pictureAddress) ? pictureAddress : String()),
      mListener(*this) {}

FacebookFriendImpl::~FacebookFriendImpl() = default;

bool FacebookFriendImpl::IsDownloadableAddress(const String& address) {
    const int32_t length = address.GetLength();
    if (StartsWith(address, u"https://")) {
        return length > 8;
    }
    return StartsWith(address, u"http://") && length > 7;
}

int32_t FacebookFriendImpl::GetLivePictureCount() {
    return gLivePictures;
}

void FacebookFriendImpl::LoadProfilePicture() {
    if (!mPictureAddress.IsEmpty() && mPictureRequest == nullptr) {
        mPictureRequest =
            std::make_unique<HTTPMessage>(&mListener, HTTPMessage::kProfilePicture, mPictureAddress,
                                          false, false, true, true, false, false);
        mPictureRequest->SetMaxBodySize(kMaxPictureBytes);
    }
    // Set even when the address is empty or a download is already running, so the bytes of a
    // running download are kept when they arrive.
    mPictureWanted = true;
}

void FacebookFriendImpl::UnloadProfilePicture() {
    mPictureWanted = false;
    mPicture.reset();
}

void FacebookFriendImpl::ReleaseRequest() {
    // The request may be the caller of this callback: it touches nothing after it returns.
    mPictureRequest.reset();
}

void FacebookFriendImpl::AnswerReceivedBinary(HTTPMessage*, const Array<signed char>* bytes) {
    // Any earlier picture goes first, so bytes that fail to decode or arrive unwanted leave no
    // picture.
    mPicture.reset();
    if (mPictureWanted && bytes != nullptr) {
        // The decoder reads its own copy; the trailing zero byte is not part of the picture.
        const int32_t length = bytes->GetCount() > 0 ? bytes->GetCount() - 1 : 0;
        // A count of 1001 decodes 1000 bytes. A count of 0 or 1 gives no bytes and no decode, yet
        // 249 is still reported when the picture is wanted.
        std::vector<signed char> copy(bytes->GetData(), bytes->GetData() + length);
        BitmapImplementor* bitmap =
            copy.empty() ? nullptr : CreateImageFromJPGData(copy.data(), length);
        if (bitmap != nullptr) {
            ++gLivePictures;
            // The deleter runs when the last holder, record or row, lets go, which keeps the live
            // count in step with the bitmaps still alive.
            mPicture = std::shared_ptr<Bitmap>(bitmap, [](Bitmap* b) {
                --gLivePictures;
                delete b;
            });
        }
        ReleaseRequest();
        if (FacebookManager* social = FacebookManager::Get()) {
            social->OnResponseReceived(kProfilePictureLoaded);
        }
        return;
    }
    ReleaseRequest();
}

void FacebookFriendImpl::AnswerReceived(HTTPMessage*, const String&) {
    mPictureWanted = false;
    ReleaseRequest();
}

void FacebookFriendImpl::RequestFailed(HTTPMessage*, HTTPRequestListener::HTTPErrorType) {
    mPictureWanted = false;
    ReleaseRequest();
}

void FacebookFriendImpl::ApplicationRequestError() {
    mPictureWanted = false;
    ReleaseRequest();
}
