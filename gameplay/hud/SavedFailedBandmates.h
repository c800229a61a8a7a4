#pragma once

class GroupNode;

// The failed and saved banners of a live band and the prompt to save a failed bandmate.
// This form keeps which of them runs (0 none, 1 failed, 2 saved, 7 the prompt); nothing is
// drawn yet. Main thread only.
class SavedFailedBandmates {
public:
    enum State : int { kIdle = 0, kFailed = 1, kSaved = 2, kDeployToSave = 7 };

    SavedFailedBandmates() = default;
    virtual ~SavedFailedBandmates() = default;
    SavedFailedBandmates(const SavedFailedBandmates&) = delete;
    SavedFailedBandmates& operator=(const SavedFailedBandmates&) = delete;

    void GetEntryPoints() {}
    void SetParentSceneGraph(GroupNode*) {}
    void Initialize() {}
    void Reset() { mState = kIdle; }
    bool IsAnimInProgress() const { return mState != kIdle; }
    void FailedAnim() { mState = kFailed; }
    void SavedAnim() { mState = kSaved; }
    void StartDeployToSaveAnim() { mState = kDeployToSave; }
    void RetractDeployToSaveAnim() {
        if (mState == kDeployToSave) {
            mState = kIdle;
        }
    }
    void Unload() { mState = kIdle; }
    State GetState() const { return mState; }

private:
    State mState = kIdle;
};
