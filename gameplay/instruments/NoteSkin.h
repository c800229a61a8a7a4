#pragma once

class GroupNode;

// The look of a gem in one situation: its gem mesh, trail body mesh and trail tip mesh,
// shared package meshes that the skin never owns (null: that part is not drawn). A lane holds
// one skin per SkinId and gives each note the skin of its situation.
class NoteSkin {
public:
    enum SkinId : int {
        kNormal = 0,            // a plain gem enters the highway; a broken phrase's gem
        kHit = 1,               // hit outside a valid overdrive phrase
        kReleasedEarly = 2,     // a held sustain let go before its end
        kMissed = 3,            // passed the play line unplayed
        kOverdrive = 4,         // a gem of an overdrive phrase enters
        kOverdriveHit = 5,      // hit inside a still-valid overdrive phrase
        kHammerOn = 6,          // a hammer-on enters; a broken phrase's hammer-on
        kOverdriveHammerOn = 7, // a hammer-on of an overdrive phrase enters
        kHammerOnReleasedEarly = 8,
    };
    static constexpr int kSkinCount = 9;

    void SetSkins(GroupNode* gem, GroupNode* body, GroupNode* tip) {
        mGem = gem;
        mBody = body;
        mTip = tip;
    }
    GroupNode* GetNoteSkin() const { return mGem; }
    GroupNode* GetTrailBodySkin() const { return mBody; }
    GroupNode* GetTrailTipSkin() const { return mTip; }

private:
    GroupNode* mGem = nullptr;
    GroupNode* mBody = nullptr;
    GroupNode* mTip = nullptr;
};
