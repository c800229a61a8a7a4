/*
 * Sets up a pooled gem for its place on the highway, moves it by its own clock and tracks how its
 * sustain trail looks as it is held, released, hit or missed. Initialize resets every field and
 * builds the trail from the trail-mesh tables and a chain of pooled segments. Register and Advance
 * move the clock, and each clock change calls Place to set the roots' depth. SetMeshes, Hit, Miss
 * and Update then change what the NoteGraph shows, and FreeSustainedNodes and Unload give back the
 * chain and the layers before the note returns to its pool.
 */
#include "gameplay/instruments/Note.h"

#include "gameplay/instruments/SustainedNoteNode.h"
#include "gameplay/instruments/SustainedNoteNodeGenerator.h"
#include "songs/Event.h"

void Note::Initialize(const InstrumentGemEvent* gem, GroupNode* const layers[3], int32_t eighthMs,
                      float distanceTravelled, bool hammerOn, const TrailMeshes& meshes,
                      SustainedNoteNodeGenerator* nodes) {
    mGem = gem;
    mJudged = false;
    mHitPosition = 0.0f;
    mSkin = NoteSkin::kNormal;
    mGraph.SetLayerRootNodes(layers[0], layers[1], layers[2]);
    mGraph.SetNoteVisible(true);
    mGraph.SetTrailTipVisible(false);
    mGraph.SetTrailBodyVisible(false);
    mGraph.ResetTrailBody();

    // n is the sustain in whole eighths, rounded down; a null gem, a zero length or a non-positive
    // eighth gives 0 and no trail. Example: length 1000 with eighthMs 250 gives n = 4 and a trail
    // of 5.0 units.
    const int32_t length = gem != nullptr ? gem->GetLength() : 0;
    const int32_t n = eighthMs > 0 && length > 0 ? length / eighthMs : 0;
    mHammerOn = hammerOn;
    mSustain = false;
    mTrailLength = kEighthLength * static_cast<float>(n);
    mFirstTrailNode = nullptr;
    mHeldTip = nullptr;
    mHeldOverdriveTip = nullptr;
    if (n > 0) {
        mSustain = true;
        mGraph.SetTrailTipVisible(true);
        // The trail offset sits one trail length behind the root, and the held tips start as the
        // four-eighth entries.
        mGraph.SetTrailPosition(-mTrailLength);
        mHeldTip = meshes.heldTips[3];
        mHeldOverdriveTip = meshes.overdriveHeldTips[3];
        // A one-eighth sustain gets no body and no chain, only a shortened tip.
        if (n == 1) {
            mGraph.ScaleTip(kShortTipScale);
        } else {
            mGraph.ScaleTip(1.0f);
            // The chain covers the n - 1 eighths after the first. When n - 1 is not a multiple of
            // four, a leading segment of r eighths comes first, then k + 1 four-eighth segments
            // follow. For n = 4: m = 3, r = 3 and k = 0, so one 3-eighth segment (meshes and held
            // tips at index 2) and then one 4-eighth segment.
            const int32_t m = n - 1;
            const int32_t r = m % 4;
            const int32_t k = m / 4;
            SustainedNoteNode* last = nullptr;
            if (r > 0) {
                // When the leading segment exists, the held tips follow its length instead of the
                // four-eighth default.
                if (SustainedNoteNode* node = nodes != nullptr ? nodes->Generate() : nullptr) {
                    node->SetNodeNodePosition(kEighthLength * static_cast<float>(r));
                    node->SetMeshes(meshes.segments[r - 1], meshes.overdriveSegments[r - 1]);
                    mFirstTrailNode = node;
                    last = node;
                    mHeldTip = meshes.heldTips[r - 1];
                    mHeldOverdriveTip = meshes.overdriveHeldTips[r - 1];
                }
            }
            for (int32_t i = 0; i < k + 1; ++i) {
                SustainedNoteNode* node = nodes != nullptr ? nodes->Generate() : nullptr;
                if (node == nullptr) {
                    break; // pool exhausted: a shorter chain, the body still shows the trail
                }
                node->SetNodeNodePosition(4.0f * kEighthLength);
                node->SetMeshes(meshes.segments[3], meshes.overdriveSegments[3]);
                if (last == nullptr) {
                    mFirstTrailNode = node;
                } else {
                    last->AddChildNode(node);
                }
                last = node;
            }
            mGraph.SetTrailBodyVisible(true);
            // The stretched body starts one eighth in, and for n = 4 it is scaled to (4 - 2) + 0.8
            // = 2.8.
            mGraph.SetTrailBodyPosition(kEighthLength);
            mGraph.ScaleBody(static_cast<float>(n - 2) + kShortTipScale);
        }
    }
    // The start depth is truncated toward zero to a multiple of 1/65536; for example, 0.3 becomes
    // 19660/65536.
    mZStart = static_cast<float>(static_cast<int64_t>(distanceTravelled * 65536.0f)) / 65536.0f;
    // With n = 4: mZEnd = mZStart + 15 and mEndTime = 6000.
    mZEnd = mZStart + kTravel + mTrailLength;
    mEndTime = kBaseEndTime + kEndTimePerEighth * n;
    mClock = 0.0;
    Place();
}

void Note::Register(int32_t start) {
    mClock = start;
    Place();
}

void Note::Advance(double units) {
    mClock += units;
    Place();
}

void Note::Place() {
    // Clamping holds the note at its start depth before its clock starts and at its end depth once
    // it is done. mEndTime is at least 4000, so the division never divides by zero. Example: clock
    // 3000 of 6000 puts the roots 7.5 units past mZStart.
    const double t = mClock < 0 ? 0.0 : (mClock > mEndTime ? mEndTime : mClock);
    mGraph.SetRootPosition(mZStart + static_cast<float>((mZEnd - mZStart) * t / mEndTime));
}

void Note::SetMeshes(GroupNode* gem, GroupNode* body, GroupNode* tip, NoteSkin::SkinId skin) {
    mSkin = skin;
    mGraph.SetMeshes(gem, body, tip);
    // A note without a sustain only swaps meshes.
    if (!mSustain) {
        return;
    }
    // A hit sustain moves to the held-trail layer with its chain as the body and the held tip of
    // the matching look. The chain's own visibility flags pick the plain or overdrive trail.
    if (skin == NoteSkin::kHit || skin == NoteSkin::kOverdriveHit) {
        const bool overdrive = skin == NoteSkin::kOverdriveHit;
        if (mFirstTrailNode != nullptr) {
            mFirstTrailNode->SetTrailVisible(!overdrive);
            mFirstTrailNode->SetTrailOverdriveVisible(overdrive);
        }
        mGraph.MoveToLayer0A(mFirstTrailNode, overdrive ? mHeldOverdriveTip : mHeldTip);
    } else if (skin == NoteSkin::kReleasedEarly || skin == NoteSkin::kHammerOnReleasedEarly) {
        // A release before the end sends the trail back to the trail layer with the stretched
        // body.
        mGraph.MoveToLayer0();
    }
}

void Note::Hit(float position) {
    // The hit depth is the reference from which Update measures the distance passed.
    mJudged = true;
    mHitPosition = position;
    mGraph.SetNoteVisible(false);
}

void Note::Miss() {
    // A missed note shows its full tip at the root, whatever scale or offset the trail had.
    mGraph.SetTrailTipVisible(true);
    mGraph.SetTrailPosition(0.0f);
    mGraph.ScaleTip(1.0f);
    mJudged = true;
}

void Note::Update() {
    // passed is how far the root has gone since the hit. The body shrinks first and ends one
    // eighth before the trail does: with a trail of 5.0 and passed 2.5, b = (3.75 - 2.5) / 1.25 =
    // 1.0. Once b reaches 0 the body is hidden, and the tip then scales by what is left until that
    // is a quarter eighth (0.3125) or less.
    const float passed = mGraph.GetRootPosition() - mHitPosition;
    if (mGraph.IsTrailBodyVisible()) {
        const float b = ((mTrailLength - kEighthLength) - passed) / kEighthLength;
        if (b > 0.0f) {
            mGraph.ScaleBody(b);
        } else {
            mGraph.SetTrailBodyVisible(false);
        }
    }
    if (!mGraph.IsTrailBodyVisible() && mGraph.IsTrailTipVisible()) {
        const float t = mTrailLength - passed;
        if (t > 0.3125f) {
            mGraph.ScaleTip(t / kEighthLength);
        } else {
            mGraph.SetTrailTipVisible(false);
        }
    }
}

void Note::FreeSustainedNodes(SustainedNoteNodeGenerator* nodes) {
    // Only the chain's head goes to the generator; afterwards the body scaling is the body again.
    if (mFirstTrailNode != nullptr && nodes != nullptr) {
        nodes->Free(mFirstTrailNode);
    }
    mFirstTrailNode = nullptr;
    mGraph.ResetTrailBody();
}

void Note::Unload() {
    // Detaches both roots from their layers. The chain pointer is only forgotten here;
    // FreeSustainedNodes is what hands the chain back.
    mGraph.SetLayerRootNodes(nullptr, nullptr, nullptr);
    mSustain = false;
    mFirstTrailNode = nullptr;
    mHeldTip = nullptr;
    mHeldOverdriveTip = nullptr;
}

int32_t Note::CountTrailNodes() const {
    // Follows the child links from the chain's head and returns 0 when there is no chain.
    int32_t count = 0;
    for (const SustainedNoteNode* node = mFirstTrailNode; node != nullptr;
         node = node->GetChildNode()) {
        ++count;
    }
    return count;
}
