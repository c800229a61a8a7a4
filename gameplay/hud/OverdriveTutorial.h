#pragma once

class GroupNode;

// The prompt that shows how to spend a full overdrive meter. This form keeps whether it runs;
// it is not drawn yet. Main thread only.
class OverdriveTutorial {
public:
    OverdriveTutorial() = default;
    virtual ~OverdriveTutorial() = default;
    OverdriveTutorial(const OverdriveTutorial&) = delete;
    OverdriveTutorial& operator=(const OverdriveTutorial&) = delete;

    void GetEntryPoints() {}
    void SetParentSceneGraph(GroupNode*) {}
    void Initialize() {}
    void Reset() {}
    void StartOverdriveTutorial() { mInProgress = true; }
    void StopOverdriveTutorial() { mInProgress = false; }
    bool TutorialInProgress() const { return mInProgress; }
    void Unload() { mInProgress = false; }

private:
    bool mInProgress = false;
};
