#pragma once

#include <cstdint>

#include "gameplay/instruments/NoteGraph.h"
#include "gameplay/instruments/NoteSkin.h"

class GroupNode;
class InstrumentGemEvent;
class SustainedNoteNode;
class SustainedNoteNodeGenerator;

// One gem of the chart on the instrument highway with its sustain trail: a pooled object
// that its lane initialises when the gem comes within reach, moves, judges and gives back
// when it has left the highway.
//
// Motion: the note has its own clock in animation units (1000 per beat of the chart; the
// lane advances it at the chart's tempo). Its gem starts `distance travelled` units down the
// highway and moves 2.5 units per beat over 10 units (four beats) plus its trail length
// (1.25 per eighth note), reaching the play line at the gem's start time; it is done when
// its clock is past 4000 + 500 n (n: the trail in whole eighth notes). Times are kept in 32
// bits, so a trail of any length ends where it should (no 16-bit key time to wrap).
//
// A sustain of n >= 2 eighths takes ceil((n - 1) / 4) + 1 segments from the trail pool,
// shown while it is held; an exhausted pool leaves the chain shorter (the stretched body
// still shows the trail). Main thread only.
class Note {
public:
    static constexpr float kEighthLength = 1.25f;
    static constexpr float kTravel = 10.0f;
    static constexpr float kShortTipScale = 0.8000030517578125f;
    static constexpr int32_t kBaseEndTime = 4000;
    static constexpr int32_t kEndTimePerEighth = 500;

    struct TrailMeshes {
        GroupNode* const* heldTips;          // 4: held tip by first segment length - 1
        GroupNode* const* segments;          // 4: segment meshes 1 to 4 eighths long
        GroupNode* const* overdriveHeldTips; // 4
        GroupNode* const* overdriveSegments; // 4
    };

    Note() = default;
    virtual ~Note() = default;
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;

    // layers: trail layer, held-trail layer, note layer.
    void Initialize(const InstrumentGemEvent* gem, GroupNode* const layers[3], int32_t eighthMs,
                    float distanceTravelled, bool hammerOn, const TrailMeshes& meshes,
                    SustainedNoteNodeGenerator* nodes);
    // The clock starts at `start` animation units.
    void Register(int32_t start);
    // The clock moves by a number of animation units (the lane's tempo applied).
    void Advance(double units);
    void SetMeshes(GroupNode* gem, GroupNode* body, GroupNode* tip, NoteSkin::SkinId skin);
    void SetSkin(const NoteSkin& skin, NoteSkin::SkinId id) {
        SetMeshes(skin.GetNoteSkin(), skin.GetTrailBodySkin(), skin.GetTrailTipSkin(), id);
    }
    void Hit(float position);
    void Miss();
    // The held note's trail shrinks as it passes the play line.
    void Update();
    void FreeSustainedNodes(SustainedNoteNodeGenerator* nodes);
    void Unload();

    bool IsDone() const { return mClock > mEndTime; }
    bool IsPlayable() const { return !mJudged; }
    bool IsPlayableHammerOn() const { return mHammerOn; }
    bool IsSustainNote() const { return mSustain; }
    bool IsPlayedSuccessfully() const {
        return !mGraph.IsNoteVisible() && !mGraph.IsTrailBodyVisible() &&
               !mGraph.IsTrailTipVisible();
    }
    const InstrumentGemEvent* GetGemEvent() const { return mGem; }
    int32_t GetEndTime() const { return mEndTime; }
    double GetClock() const { return mClock; }
    NoteSkin::SkinId GetSkin() const { return mSkin; }
    SustainedNoteNode* GetFirstTrailNode() const { return mFirstTrailNode; }
    int32_t CountTrailNodes() const;
    GroupNode* GetHeldTip() const { return mHeldTip; }
    GroupNode* GetHeldOverdriveTip() const { return mHeldOverdriveTip; }
    NoteGraph& GetGraph() { return mGraph; }
    const NoteGraph& GetGraph() const { return mGraph; }

private:
    void Place();

    const InstrumentGemEvent* mGem = nullptr;
    int32_t mEndTime = kBaseEndTime;
    bool mJudged = false;
    float mHitPosition = 0.0f;
    float mTrailLength = 0.0f;
    double mClock = 0.0;
    float mZStart = 0.0f;
    float mZEnd = kTravel;
    NoteGraph mGraph;
    bool mHammerOn = false;
    bool mSustain = false;
    NoteSkin::SkinId mSkin = NoteSkin::kNormal;
    SustainedNoteNode* mFirstTrailNode = nullptr;
    GroupNode* mHeldTip = nullptr;
    GroupNode* mHeldOverdriveTip = nullptr;
};
